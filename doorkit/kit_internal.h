#pragma once
// The kit's state and the services its operations share. Not for doors.

#include <memory>
#include <string>
#include <string_view>

#include "doorkit/connection.h"
#include "doorkit/kit_host.h"
#include "doorkit/kit_options.h"
#include "doorkit/local_mirror.h"
#include "doorkit/shadow_screen.h"
#include "doorkit/terminal_input.h"
#include "doorkit/terminal_mode.h"
#include "doorkit/terminal_output.h"

// The statuses of the kit's own ends of a call.
constexpr int kStatusCarrierLost = 2;
constexpr int kStatusTimeLimit = 3;
constexpr int kStatusInactivity = 4;
constexpr int kStatusSysopHangUp = 5;

struct KitState {
  KitHost* host = &MachineHost();

  bool initialised = false;
  bool exiting = false;
  bool ending = false;   // one of the kit's ends is under way
  bool failing = false;  // KitExitAfterFailure is under way
  int exitStatus = 0;
  bool inChat = false;

  KitOptions options;
  bool localMode = false;
  bool logSeparatorWritten = false;  // in this run's log file

  std::unique_ptr<Connection> connection;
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

  KitTime callStart;
  KitTime lastKey;
  long long timeLimitMs = 0;
  bool inactivityWasOff = false;
};

KitState& State();

// The call's clock (the host's).
KitTime Now();
// Ends the program through the host.
[[noreturn]] void EndProgram(int status);
long long ElapsedMs(KitTime since);

// Start-up and exit (kit_start.cpp).

// Runs KitInit when it has not run.
void EnsureInit();
// The terminal layer for the caller in Kit().Caller.
void SetUpTerminal(bool remote);
// The call's clock starts: time limit and inactivity count from now.
void StartClock();
// The end of a call for one of the kit's reasons: logs the reason and exits.
[[noreturn]] void EndCall(int status, const char* reason, const char* message);

// The input/output pump (kit_pump.cpp).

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
// output held back is sent first unless flushFirst is false. forKey says that the wait is one
// slice of a wait for a key without a time limit of its own.
void WaitForEvent(int timeoutMs, bool flushFirst = true, bool forKey = false);
// Writes all of bytes to a local terminal, giving up when it fails.
void WriteLocal(int fd, std::string_view bytes);
// Draws cell at row, column if the caller's screen shows something else there.
void DrawCell(int row, int column, ShadowScreen::Cell cell);

// The kit's configuration keywords (kit_config.cpp).

// Reads the configuration file of Kit() (also without its directory part); false when it is
// missing or cannot be read whole, and then *why (when given) says what is wrong with a file
// that is there ("Quillbrd.Cfg is a folder"), empty for a missing one. True when reading is
// switched off.
bool LoadConfiguration(std::string* why = nullptr);
// Kit keywords of the configuration file; true when keyword was one.
bool ApplyKitKeyword(const char* keyword, const char* value);

// The sysop's chat (kit_chat.cpp).
void RunSysopChat();

// Log line written straight away, also before KitInit (kit_log.cpp).
void WriteLog(const std::string& text);
