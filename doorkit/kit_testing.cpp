#include "doorkit/kit_testing.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "doorkit/kit_internal.h"
#include "doorkit/memory_connection.h"

namespace {

// Carries KitExit's status from deep inside the code under test back to KitTestRun; thrown
// and caught only by this file.
struct TestExit {
  int status;
};

// The test's surroundings of the kit: a clock that moves only by the time the kit waits (or
// the machine's, with real sleeps), the log kept in memory, and an end that leaves the body
// of KitTestRun.
class TestHost : public KitHost {
 public:
  explicit TestHost(bool realTime)
      : m_RealTime(realTime), m_Now(std::chrono::steady_clock::now()) {}

  KitTime Now() override { return m_RealTime ? std::chrono::steady_clock::now() : m_Now; }
  void LogLine(const std::string& line) override { logLines.push_back(line); }
  [[noreturn]] void EndProgram(int status) override {
    if (!running)
      std::exit(status);
    throw TestExit{status};
  }

  void PassTime(int milliseconds) {
    if (m_RealTime)
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
      m_Now += std::chrono::milliseconds(milliseconds);
  }

  bool running = false;  // inside KitTestRun
  std::vector<std::string> logLines;

 private:
  bool m_RealTime;
  KitTime m_Now;
};

struct TestSession {
  std::unique_ptr<TestHost> host;
  MemoryConnection* connection = nullptr;  // owned by the kit's state
};

TestSession& Session() {
  static TestSession session;
  return session;
}

}  // namespace

bool KitTestStart(const KitTestOptions& options) {
  TestSession& session = Session();
  KitState& s = State();
  s = KitState();
  session.host = std::make_unique<TestHost>(options.realSleep);
  s.host = session.host.get();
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
  TestHost* host = session.host.get();
  auto connection = std::make_unique<MemoryConnection>(
      [host](int milliseconds) { host->PassTime(milliseconds); });
  session.connection = connection.get();
  s.connection = std::move(connection);
  SetUpTerminal(true);
  if (options.localViewFd >= 0) {
    s.mirror = std::make_unique<LocalMirror>();
    s.mirrorFd = options.localViewFd;
  }
  StartClock();
  s.initialised = true;
  return true;
}

int KitTestRun(const std::function<void()>& body) {
  TestHost* host = Session().host.get();
  if (!host)
    return -1;
  host->running = true;
  int status = -1;
  try {
    body();
  } catch (const TestExit& exit) {
    status = exit.status;
  }
  host->running = false;
  return status;
}

void KitTestType(std::string_view keys) {
  if (Session().connection)
    Session().connection->QueueInput(keys);
}

void KitTestAnswer(std::string_view keys) {
  if (Session().connection)
    Session().connection->QueueAnswer(keys);
}

std::string KitTestTakeOutput() {
  if (!Session().connection)
    return {};
  if (!State().exiting)
    Flush();
  return Session().connection->TakeOutput();
}

int KitTestWriteCount() {
  return Session().connection ? Session().connection->writes() : 0;
}

const ShadowScreen& KitTestScreen() {
  return State().screen;
}

const std::vector<std::string>& KitTestLogLines() {
  static const std::vector<std::string> none;
  return Session().host ? Session().host->logLines : none;
}

void KitTestSetTimeLeftMs(long long milliseconds) {
  KitState& s = State();
  s.timeLimitMs = milliseconds + ElapsedMs(s.callStart);
}

void KitTestPassTime(int milliseconds) {
  if (Session().host && milliseconds > 0)
    Session().host->PassTime(milliseconds);
}

void KitTestStop() {
  State() = KitState();
  Kit() = KitControl();
  Session() = TestSession();
}
