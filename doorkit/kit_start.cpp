// The start of a call (options, configuration, drop file, connection) and its end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/whole_file.h"
#include "doorkit/drop_file.h"
#include "doorkit/fd_connection.h"
#include "doorkit/kit.h"
#include "doorkit/kit_caller.h"
#include "doorkit/kit_internal.h"
#include "doorkit/kit_signals.h"
#include "doorkit/shadow_screen.h"

namespace {

// Before the connection exists the local console is standard output.
void LocalConsoleMessage(const std::string& text) {
  std::string line = text + "\r\n";
  ssize_t ignored = write(STDOUT_FILENO, line.data(), line.size());
  (void)ignored;
}

[[noreturn]] void FailStart(const std::string& message) {
  LocalConsoleMessage(message);
  WriteLog(message);
  EndProgram(0);
}

std::string CurrentDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer))
    return "./";
  std::string directory = buffer;
  if (directory.empty() || directory.back() != '/')
    directory += '/';
  return directory;
}

// The configuration file as a full path, so that the message says where the door looked.
std::string ConfigFilePath() {
  const std::string& name = Kit().ConfigFileName;
  return !name.empty() && name.front() == '/' ? name : CurrentDirectory() + name;
}

void ReadConfiguration() {
  std::string why;
  if (!LoadConfiguration(&why)) {
    if (!why.empty())
      WriteLog("Error: " + why);
    FailStart("Unable to access configuration file " + ConfigFilePath() + ".");
  }
}

DropFileInfo ReadDropFile(const KitOptions& options) {
  std::string path;
  DropFileKind kind;
  unsigned node = options.node.value_or(1);
  if (!FindDropFile(options.dropFile.value_or(""), node, path, kind))
    FailStart("Unable to find a drop file (" + path + ").");
  std::string text;
  std::string why;
  if (ReadWholeFile(path, text, &why) != WholeFileRead::kRead)
    FailStart("Unable to read the drop file " + path + (why.empty() ? "" : ": it " + why) + ".");
  if (!DropFileKindFromName(path))
    kind = GuessDropFileKind(text);
  DropFileInfo drop;
  std::string problem;
  if (!ParseDropFile(kind, text, drop, problem))
    FailStart("Unable to read the drop file " + path + ": " + problem + ".");
  return drop;
}

// Standard error may reach the caller's screen under some BBSes: nothing goes there.
void SilenceStandardError() {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

void OpenConnection(const DropFileInfo* drop) {
  KitState& s = State();
  const KitOptions& options = s.options;
  std::unique_ptr<FdConnection> connection;
  bool socket = false;
  if (s.localMode) {
    connection = std::make_unique<FdConnection>(FdConnection::Kind::kLocal, 0, 1);
  } else if (options.socketFd) {
    int fd = *options.socketFd;
    if (fd < 0 || fcntl(fd, F_GETFD) < 0)
      FailStart("Socket handle " + std::to_string(fd) + " is not open.");
    socket = FdConnection::IsSocket(fd);
    connection = std::make_unique<FdConnection>(
        socket ? FdConnection::Kind::kSocket : FdConnection::Kind::kStdio, fd, fd);
  } else if (drop && drop->commType == 2 && drop->handle > 2 &&
             FdConnection::IsSocket(drop->handle)) {
    socket = true;
    connection =
        std::make_unique<FdConnection>(FdConnection::Kind::kSocket, drop->handle, drop->handle);
  } else {
    connection = std::make_unique<FdConnection>(FdConnection::Kind::kStdio, 0, 1);
  }
  connection->Open();
  s.connection = std::move(connection);

  if (socket && !options.silent) {
    if (isatty(STDIN_FILENO) && s.sysopKeyboardMode.MakeRaw(STDIN_FILENO))
      s.sysopKeyboardFd = STDIN_FILENO;
    if (isatty(STDOUT_FILENO)) {
      s.mirror = std::make_unique<LocalMirror>();
      s.mirrorFd = STDOUT_FILENO;
    }
  }
}

// A remote caller's terminal goes back to the BBS in plain colours with the cursor on a fresh
// line below the door's screen, so the BBS's next text neither takes the door's last colour nor
// lands inside its screen. Only the wire sees it: the shadow screen keeps the door's last screen.
void LeaveCallersTerminal() {
  KitState& s = State();
  if (s.localMode || s.carrierLost || !s.output)
    return;
  std::string codes = s.output->Attribute(s.screen.Attribute(), 7, true) +
                      s.output->CursorTo(ShadowScreen::kRows, 1) + "\r\n";
  std::string wire, screen;
  s.output->Encode(codes, wire, screen);
  s.wire += wire;
}

// Gives the terminals back, and clears the local screen unless asked not to. A screen that
// stays is left with the cursor on a fresh line below it, so the shell's next lines do not
// land in the middle of the door's last screen.
void ReleaseTerminals(bool hangUp) {
  KitState& s = State();
  const std::string end = Kit().NoLocalClearAtExit
                              ? "\x1b[0m\x1b[" + std::to_string(ShadowScreen::kRows) + ";1H\r\n"
                              : "\x1b[0m\x1b[2J\x1b[H";
  if (s.connection) {
    if (s.localMode && !s.carrierLost) {
      s.wire += end;
      Flush();
    }
    if (hangUp)
      s.connection->HangUp();
    s.connection->Release();
  }
  if (s.mirror && s.mirrorFd >= 0)
    WriteLocal(s.mirrorFd, end);
  s.sysopKeyboardMode.Restore();
}

}  // namespace

void EndProgram(int status) {
  State().host->EndProgram(status);
  std::abort();  // a host's end never returns
}

KitState& State() {
  static KitState state;
  return state;
}

KitControl& Kit() {
  static KitControl control;
  return control;
}

void KitParseCommandLine(int argc, char** argv) {
  KitState& s = State();
  std::string problem;
  switch (ParseKitOptions(argc, argv, s.options, problem)) {
    case OptionsResult::kOk:
      if (s.options.configFile)
        Kit().ConfigFileName = *s.options.configFile;  // until the door names its own
      break;
    case OptionsResult::kHelp:
      LocalConsoleMessage(KitOptionSummary());
      EndProgram(1);
    case OptionsResult::kMissingValue:
      LocalConsoleMessage("The option " + problem + " needs a value.");
      LocalConsoleMessage(KitOptionSummary());
      EndProgram(1);
  }
}

void SetUpTerminal(bool remote) {
  KitState& s = State();
  const KitCaller& caller = Kit().Caller;
  Emulation emulation = caller.Avatar ? Emulation::kAvatar
                        : caller.Ansi ? Emulation::kAnsi
                                      : Emulation::kPlain;
  s.output = std::make_unique<TerminalOutput>(emulation, s.options.utf8);
  s.input = std::make_unique<TerminalInput>(remote, s.options.utf8);
  s.screen.Reset();
  s.screen.SetAvatar(emulation == Emulation::kAvatar);
}

void StartClock() {
  KitState& s = State();
  s.callStart = s.lastKey = Now();
  s.timeLimitMs = static_cast<long long>(Kit().Caller.TimeLeft) * 60 * 1000;
}

void KitInit() {
  KitState& s = State();
  if (s.initialised)
    return;
  s.localMode = s.options.local;
  if (s.localMode)
    s.options.utf8 = true;  // the sysop's own terminal is a Linux terminal: UTF-8 glyphs
  ReadConfiguration();

  DropFileInfo drop;
  bool haveDrop = !s.localMode;
  if (haveDrop)
    drop = ReadDropFile(s.options);
  FillCaller(Kit().Caller, s.options, haveDrop ? &drop : nullptr, s.localMode);
  Kit().Caller.BbsDirectory = CurrentDirectory();

  InstallSignals();
  OpenConnection(haveDrop ? &drop : nullptr);
  SetUpTerminal(s.connection->Remote());
  SilenceStandardError();
  StartClock();
  s.initialised = true;

  const KitCaller& caller = Kit().Caller;
  std::string start = Kit().ProgramName + " " + Kit().ProgramVersion + " started";
  start += s.localMode ? ", local mode" : ", node " + std::to_string(caller.Node);
  WriteLog(start);
  WriteLog(CallerLogLine(caller));
}

void EnsureInit() {
  if (!State().initialised)
    KitInit();
}

void KitExit(int errorlevel, bool hangUp) {
  KitState& s = State();
  if (s.exiting) {
    errorlevel = s.exitStatus;  // an end inside BeforeExitHook finishes the end under way
  } else {
    s.exiting = true;
    s.exitStatus = errorlevel;
    if (s.initialised && Kit().BeforeExitHook)
      Kit().BeforeExitHook();
  }
  if (s.initialised) {
    LeaveCallersTerminal();
    Flush();
    WriteLog("Call ended, status " + std::to_string(errorlevel));
    ReleaseTerminals(hangUp);
  }
  EndProgram(errorlevel);
}

void KitExitAfterFailure(const char* text, int status) {
  KitState& s = State();
  if (s.failing) {
    if (s.connection)
      s.connection->Release();
    s.sysopKeyboardMode.Restore();
    EndProgram(status);
  }
  s.failing = true;
  const std::string line = text ? text : "Error: Unexpected failure";
  WriteLog(line);
  if (!s.initialised) {
    // Standard error still reaches the sysop before the call.
    const std::string shown = line + "\n";
    ssize_t ignored = write(STDERR_FILENO, shown.data(), shown.size());
    (void)ignored;
    EndProgram(status);
  }
  KitExit(status);
}

void EndCall(int status, const char* reason, const char* message) {
  KitState& s = State();
  if (!s.exiting && !s.ending) {
    s.ending = true;  // the message below must not find the same reason again
    WriteLog(reason);
    if (message && !s.carrierLost)
      Send(message);
  }
  KitExit(status, status == kStatusSysopHangUp);
}
