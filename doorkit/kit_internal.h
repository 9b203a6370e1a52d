#pragma once
// The kit's state and the services its operations share. Not for doors.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/connection.h"
#include "doorkit/kit_options.h"
#include "doorkit/local_mirror.h"
#include "doorkit/memory_connection.h"
#include "doorkit/shadow_screen.h"
#include "doorkit/terminal_input.h"
#include "doorkit/terminal_mode.h"
#include "doorkit/terminal_output.h"

using KitClock = std::chrono::steady_clock;

struct KitState {
  bool initialised = false;
  bool exiting = false;
  bool ending = false;  // one of the kit's ends is under way
  int exitStatus = 0;
  bool inChat = false;

  KitOptions options;
  bool localMode = false;

  std::unique_ptr<Connection> connection;
  MemoryConnection* memory = nullptr;  // the connection, in tests
  bool memoryHangUpWhenEmpty = true;
  std::unique_ptr<TerminalOutput> output;
  std::unique_ptr<TerminalInput> input;
  ShadowScreen screen;
  std::string wire;  // sent, not yet written
  std::string keys;  // received, not yet taken
  std::size_t keyPos = 0;
  bool carrierLost = false;

  // The sysop's keyboard when it is not the caller's (a remote call with a local terminal).
  int sysopKeyboardFd = -1;
  std::string sysopKeys;  // typed there during a chat
  TerminalMode sysopKeyboardMode;
  // The local view of a remote call.
  std::unique_ptr<LocalMirror> mirror;
  int mirrorFd = -1;

  KitClock::time_point callStart;
  KitClock::time_point lastKey;
  long long timeLimitMs = 0;
  bool inactivityWasOff = false;

  // Tests.
  bool testMode = false;
  bool realSleep = true;
  std::vector<std::string> testLog;
  std::function<void(int status)> testExitHook;
};

KitState& State();

// Runs KitInit when it has not run.
void EnsureInit();
// Door output: through the terminal encoder to the shadow screen and (remote) the caller.
void Send(std::string_view bytes);
// Writes what is waiting to the caller and updates the local view.
void Flush();
// Signals, carrier, time limit; may end the call.
void Service();
// Waits up to timeoutMs (negative: as long as it takes) for a key; the key, or -1 when none
// came in time. Ends the call on carrier loss, time limit and inactivity.
int WaitKey(int timeoutMs);
// Takes what has arrived without waiting.
void PollInput();
// Waits up to timeoutMs for input from the caller, the sysop or a signal, and takes it. The
// output held back is sent first unless flushFirst is false.
void WaitForEvent(int timeoutMs, bool flushFirst = true);

// SIGHUP or SIGTERM when one has arrived and the kit has not ended the call for it yet, else 0.
int PendingSignal();
// A descriptor that poll() shows readable once such a signal has arrived; -1 when none.
int SignalFd();

// The end of a call for one of the kit's reasons: logs the reason and exits.
[[noreturn]] void EndCall(int status, const char* reason, const char* message);

// Reads the configuration file of Kit() (also without its directory part); false when it
// cannot be opened. True when reading is switched off.
bool LoadConfiguration();
// The terminal layer for the caller in Kit().Caller.
void SetUpTerminal(bool remote);
// The call's clock starts: time limit and inactivity count from now.
void StartClock();

// Kit keywords of the configuration file; true when keyword was one.
bool ApplyKitKeyword(const char* keyword, const char* value);

// Draws cell at row, column if the caller's screen shows something else there.
void DrawCell(int row, int column, ShadowScreen::Cell cell);

// The sysop's chat (kit_chat.cpp).
void RunSysopChat();

// Log line written straight away, also before KitInit.
void WriteLog(const std::string& text);
