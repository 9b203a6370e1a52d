#include "doorkit/kit_testing.h"

#include <unistd.h>

#include "doorkit/kit_internal.h"

namespace {

// Carries KitExit's status from deep inside the code under test back to KitTestRun; thrown
// and caught only by this file.
struct TestExit {
  int status;
};

}  // namespace

bool KitTestStart(const KitTestOptions& options) {
  KitState& s = State();
  s = KitState();
  s.testMode = true;
  s.realSleep = options.realSleep;
  s.options.utf8 = options.utf8;
  Kit().Caller = options.caller;
  if (Kit().Caller.TimeLeft <= 0)
    Kit().Caller.TimeLeft = 60;
  if (Kit().Caller.BbsDirectory.empty()) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer))
      Kit().Caller.BbsDirectory = std::string(buffer) + "/";
  }
  if (options.readConfig && !LoadConfiguration())
    return false;
  auto connection = std::make_unique<MemoryConnection>();
  s.memory = connection.get();
  s.connection = std::move(connection);
  SetUpTerminal(true);
  StartClock();
  s.initialised = true;
  return true;
}

int KitTestRun(const std::function<void()>& body) {
  KitState& s = State();
  s.testExitHook = [](int status) { throw TestExit{status}; };
  int status = -1;
  try {
    body();
  } catch (const TestExit& exit) {
    status = exit.status;
  }
  s.testExitHook = nullptr;
  return status;
}

void KitTestType(std::string_view keys) {
  if (State().memory)
    State().memory->QueueInput(keys);
}

void KitTestAnswer(std::string_view keys) {
  if (State().memory)
    State().memory->QueueAnswer(keys);
}

std::string KitTestTakeOutput() {
  KitState& s = State();
  if (!s.memory)
    return {};
  if (!s.exiting)
    Flush();
  return s.memory->TakeOutput();
}

const ShadowScreen& KitTestScreen() {
  return State().screen;
}

const std::vector<std::string>& KitTestLogLines() {
  return State().testLog;
}

void KitTestSetTimeLeftMs(long long milliseconds) {
  KitState& s = State();
  s.timeLimitMs =
      milliseconds +
      std::chrono::duration_cast<std::chrono::milliseconds>(KitClock::now() - s.callStart).count();
}

void KitTestStop() {
  State() = KitState();
  Kit() = KitControl();
}
