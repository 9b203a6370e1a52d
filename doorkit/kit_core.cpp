// The kit's life cycle: options, start, the service loop (signals, carrier, clock, keys) and
// the end of a call.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "datastore/file_names.h"
#include "doorkit/config_reader.h"
#include "doorkit/drop_file.h"
#include "doorkit/fd_connection.h"
#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"
#include "doorkit/kit_log.h"
#include "doorkit/shadow_screen.h"

namespace {

constexpr int kStatusCarrierLost = 2;
constexpr int kStatusTimeLimit = 3;
constexpr int kStatusInactivity = 4;
constexpr int kStatusSysopHangUp = 5;
constexpr int kServiceSliceMs = 1000;

volatile sig_atomic_t g_signal = 0;
int g_signalPipe[2] = {-1, -1};

void OnSignal(int number) {
  g_signal = number;
  if (g_signalPipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
  }
}

bool SignalPending() {
  return g_signal != 0;
}

void InstallSignals() {
  if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    g_signalPipe[0] = g_signalPipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns and we look
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

void DrainSignalPipe() {
  char buffer[64];
  if (g_signalPipe[0] >= 0) {
    while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
  }
}

std::string StripDirectory(const std::string& name) {
  std::size_t cut = name.find_last_of("/\\:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool ReadFileText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Before the connection exists the local console is standard output.
void LocalConsoleMessage(const std::string& text) {
  std::string line = text + "\r\n";
  ssize_t ignored = write(STDOUT_FILENO, line.data(), line.size());
  (void)ignored;
}

[[noreturn]] void FailStart(const std::string& message) {
  LocalConsoleMessage(message);
  WriteLog(message);
  std::exit(0);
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
  if (!LoadConfiguration())
    FailStart("Unable to access configuration file " + ConfigFilePath() + ".");
}
void FillCaller(const KitOptions& options, const DropFileInfo* drop, bool local) {
  KitCaller& caller = Kit().Caller;
  std::string bbsName = caller.BbsName;  // from a configuration keyword, if any
  caller = KitCaller{};
  caller.BbsName = bbsName;
  if (drop) {
    caller.UserName = drop->userName;
    caller.UserAlias = drop->userAlias;
    caller.Location = drop->location;
    caller.SecurityLevel = drop->security;
    caller.Ansi = drop->ansi || drop->avatar;
    caller.Avatar = drop->avatar;
    caller.Bps = drop->bps;
    caller.Port = drop->port;
    caller.Node = drop->node.value_or(1);
    if (!drop->bbsName.empty())
      caller.BbsName = drop->bbsName;
    caller.TimeLeft = drop->timeLeftMinutes;
  } else {
    caller.UserName = "Sysop";
    caller.SecurityLevel = 65535;
    caller.Ansi = true;
    caller.TimeLeft = 60;
  }
  if (options.userName)
    caller.UserName = *options.userName;
  if (caller.UserAlias.empty() || (!drop && options.userName))
    caller.UserAlias = caller.UserName;
  if (options.location)
    caller.Location = *options.location;
  if (options.security)
    caller.SecurityLevel = *options.security;
  if (options.node)
    caller.Node = *options.node;
  if (options.bbsName)
    caller.BbsName = *options.bbsName;
  if (options.timeLeft)
    caller.TimeLeft = std::clamp(*options.timeLeft, 1, 24 * 60);
  if (options.maxTime && *options.maxTime > 0)
    caller.TimeLeft = std::min(caller.TimeLeft, *options.maxTime);
  if (options.graphics) {
    caller.Ansi = *options.graphics >= 1;
    caller.Avatar = *options.graphics == 2;
  }
  if (local) {
    caller.Bps = 0;
    caller.Port = -1;
  } else {
    if (options.bps)
      caller.Bps = *options.bps;
    if (options.port)
      caller.Port = std::max(*options.port - 1, 0);
  }
  caller.BbsDirectory = CurrentDirectory();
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
  connection->SetInterruptCheck(SignalPending);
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

}  // namespace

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
  s.callStart = s.lastKey = KitClock::now();
  s.timeLimitMs = static_cast<long long>(Kit().Caller.TimeLeft) * 60 * 1000;
}

namespace {

long long ElapsedMs(KitClock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(KitClock::now() - since).count();
}

void WriteLocal(int fd, const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = write(fd, rest.data(), rest.size());
    if (n <= 0)
      return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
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
    if (s.localMode && !s.carrierLost)
      s.connection->Write(end);
    if (hangUp)
      s.connection->HangUp();
    s.connection->Release();
  }
  if (s.mirror && s.mirrorFd >= 0)
    WriteLocal(s.mirrorFd, end);
  s.sysopKeyboardMode.Restore();
}

void HandleSysopKey(char key) {
  KitState& s = State();
  if (s.exiting || s.inChat)
    return;
  if (key == 'c' || key == 'C')
    RunSysopChat();
  else if (key == 'h' || key == 'H')
    EndCall(kStatusSysopHangUp, "Sysop hung up", nullptr);
}

// Alt-C (chat) and Alt-H (hang up) arrive as ESC and the letter in one read.
std::string TakeSysopKeys(const char* bytes, int count) {
  std::string rest;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == 27 && i + 1 < count && std::strchr("cChH", bytes[i + 1]) && bytes[i + 1] != 0) {
      HandleSysopKey(bytes[i + 1]);
      ++i;
      continue;
    }
    rest.push_back(bytes[i]);
  }
  return rest;
}

void ReadConnection() {
  KitState& s = State();
  char buffer[1024];
  for (;;) {
    int n = s.connection->ReadAvailable(buffer, sizeof buffer);
    if (n < 0) {
      s.carrierLost = true;
      EndCall(kStatusCarrierLost, "Carrier lost", nullptr);
    }
    if (n == 0)
      return;
    std::string bytes = s.localMode && !s.inChat ? TakeSysopKeys(buffer, n)
                                                 : std::string(buffer, static_cast<std::size_t>(n));
    std::size_t before = s.keys.size();
    s.input->Decode(bytes, s.keys);
    if (s.keys.size() > before)
      s.lastKey = KitClock::now();
    if (n < static_cast<int>(sizeof buffer))
      return;
  }
}

void ReadSysopKeyboard() {
  KitState& s = State();
  if (s.sysopKeyboardFd < 0)
    return;
  char buffer[64];
  ssize_t n = read(s.sysopKeyboardFd, buffer, sizeof buffer);
  if (n <= 0) {
    s.sysopKeyboardMode.Restore();
    s.sysopKeyboardFd = -1;  // the local terminal went away; the call goes on
    return;
  }
  std::string rest = TakeSysopKeys(buffer, static_cast<int>(n));
  if (s.inChat)
    s.sysopKeys += rest;
}

}  // namespace

bool LoadConfiguration() {
  KitControl& kit = Kit();
  if (!kit.ConfigFileEnabled)
    return true;
  auto handler = [&kit](const char* keyword, const char* value) {
    ApplyKitKeyword(keyword, value);
    if (kit.ConfigKeywordHook)
      kit.ConfigKeywordHook(keyword, value);
  };
  return ReadConfigFile(kit.ConfigFileName, handler) ||
         ReadConfigFile(StripDirectory(kit.ConfigFileName), handler);
}

void WaitForEvent(int timeoutMs, bool flushFirst) {
  KitState& s = State();
  if (flushFirst)
    Flush();
  pollfd fds[3];
  int count = 0;
  int connectionFd = s.connection->PollFd();
  if (connectionFd < 0) {
    ReadConnection();  // memory: never blocks
    return;
  }
  fds[count++] = {connectionFd, POLLIN, 0};
  int keyboardSlot = -1;
  if (s.sysopKeyboardFd >= 0) {
    keyboardSlot = count;
    fds[count++] = {s.sysopKeyboardFd, POLLIN, 0};
  }
  if (g_signalPipe[0] >= 0)
    fds[count++] = {g_signalPipe[0], POLLIN, 0};
  int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
  if (ready <= 0)
    return;
  if (fds[0].revents)
    ReadConnection();
  if (keyboardSlot >= 0 && fds[keyboardSlot].revents)
    ReadSysopKeyboard();
}

int PendingSignal() {
  return g_signal;
}

int SignalFd() {
  return g_signalPipe[0];
}

KitState& State() {
  static KitState state;
  return state;
}

KitControl& Kit() {
  static KitControl control;
  return control;
}

void WriteLog(const std::string& text) {
  KitState& s = State();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = FormatLogLine(local, text);
  if (s.testMode)
    s.testLog.push_back(line);
  if (Kit().LogEnabled && !Kit().LogFileName.empty())
    AppendLogLine(Kit().LogFileName, line);
}

void KitLog(const char* text) {
  WriteLog(text ? text : "");
}

void LogPrintf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  WriteLog(buffer);
}

bool ApplyKitKeyword(const char* keyword, const char* value) {
  KitControl& kit = Kit();
  std::string word = keyword;
  if (word == "CHATSYSOPCOLOUR") {
    kit.ChatSysopColour = KitColourFromName(value);
  } else if (word == "CHATUSERCOLOUR") {
    kit.ChatUserColour = KitColourFromName(value);
  } else if (word == "INACTIVITYTIMEOUT") {
    auto seconds = ParseLeadingNumber(value);
    kit.InactivityTimeout = static_cast<int>(std::clamp<long long>(seconds.value_or(0), 0, 86400));
  } else if (word == "LOGFILENAME") {
    if (*value)
      kit.LogFileName = value;
  } else if (word == "DISABLELOGGING") {
    kit.LogEnabled = false;
  } else if (word == "BBSNAME") {
    kit.Caller.BbsName = value;
  } else {
    return false;
  }
  return true;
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
      std::exit(1);
    case OptionsResult::kMissingValue:
      LocalConsoleMessage("The option " + problem + " needs a value.");
      LocalConsoleMessage(KitOptionSummary());
      std::exit(1);
  }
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
  bool haveDrop = false;
  if (!s.localMode) {
    std::string path;
    DropFileKind kind;
    unsigned node = s.options.node.value_or(1);
    if (!FindDropFile(s.options.dropFile.value_or(""), node, path, kind))
      FailStart("Unable to find a drop file (" + path + ").");
    std::string text;
    if (!ReadFileText(path, text))
      FailStart("Unable to read the drop file " + path + ".");
    if (!DropFileKindFromName(path))
      kind = GuessDropFileKind(text);
    std::string problem;
    if (!ParseDropFile(kind, text, drop, problem))
      FailStart("Unable to read the drop file " + path + ": " + problem + ".");
    haveDrop = true;
  }
  FillCaller(s.options, haveDrop ? &drop : nullptr, s.localMode);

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
  WriteLog("Caller " + caller.UserName + ", security " + std::to_string(caller.SecurityLevel) +
           ", " + std::to_string(caller.TimeLeft) + " minutes left");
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
    Flush();
    WriteLog("Call ended, status " + std::to_string(errorlevel));
    ReleaseTerminals(hangUp);
  }
  if (s.testMode && s.testExitHook)
    s.testExitHook(errorlevel);  // does not return
  std::exit(errorlevel);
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

void Send(std::string_view bytes) {
  EnsureInit();
  Service();
  KitState& s = State();
  std::string wire;
  std::string screenBytes;
  s.output->Encode(bytes, wire, screenBytes);
  s.screen.Feed(screenBytes);
  if (!s.carrierLost)
    s.wire += wire;
  if (s.wire.size() >= 4096)
    Flush();
}

void Flush() {
  KitState& s = State();
  if (!s.initialised)
    return;
  if (!s.wire.empty() && !s.carrierLost) {
    std::string pending;
    pending.swap(s.wire);
    if (!s.connection->Write(pending)) {
      s.carrierLost = true;
      if (!s.exiting)
        EndCall(kStatusCarrierLost, "Carrier lost", nullptr);
    }
  }
  s.wire.clear();
  if (s.mirror && s.mirrorFd >= 0)
    WriteLocal(s.mirrorFd, s.mirror->Render(s.screen));
}

void Service() {
  EnsureInit();
  KitState& s = State();
  if (s.exiting || s.ending)
    return;
  if (g_signal != 0) {
    int number = g_signal;
    g_signal = 0;
    DrainSignalPipe();
    s.carrierLost = true;  // the BBS is taking the line away: nothing more to send
    EndCall(kStatusCarrierLost,
            number == SIGHUP ? "Carrier lost (hang-up signal)" : "Carrier lost (terminate signal)",
            nullptr);
  }
  KitControl& kit = Kit();
  long long left = s.timeLimitMs - ElapsedMs(s.callStart);
  kit.Caller.TimeLeft = static_cast<int>(std::max(0LL, (left + 59999) / 60000));
  if (left <= 0)
    EndCall(kStatusTimeLimit, "Time limit reached",
            "\r\n\r\nYour time limit for this call has been reached.\r\n");
  if (kit.InactivityTimeout <= 0) {
    s.inactivityWasOff = true;
    s.lastKey = KitClock::now();
  } else if (s.inactivityWasOff) {
    s.inactivityWasOff = false;
    s.lastKey = KitClock::now();
  }
}

void PollInput() {
  EnsureInit();
  WaitForEvent(0);
  Service();
}

int WaitKey(int timeoutMs) {
  EnsureInit();
  KitState& s = State();
  KitClock::time_point start = KitClock::now();
  for (;;) {
    Service();
    if (s.keyPos < s.keys.size()) {
      auto key = static_cast<unsigned char>(s.keys[s.keyPos++]);
      if (s.keyPos == s.keys.size()) {
        s.keys.clear();
        s.keyPos = 0;
      }
      return key;
    }
    int slice = kServiceSliceMs;
    if (timeoutMs >= 0) {
      long long remaining = timeoutMs - ElapsedMs(start);
      if (remaining < 0 || (remaining == 0 && timeoutMs > 0))
        return -1;
      slice = static_cast<int>(std::min<long long>(slice, remaining));
    }
    int inactivity = Kit().InactivityTimeout;
    if (inactivity > 0) {
      long long quietMs = ElapsedMs(s.lastKey);
      if (quietMs >= inactivity * 1000LL)
        EndCall(kStatusInactivity, "Inactivity time-out",
                "\r\n\r\nNo key was pressed for too long; the call ends.\r\n");
      slice = static_cast<int>(std::min<long long>(slice, inactivity * 1000LL - quietMs));
    }
    WaitForEvent(std::max(slice, 0));
    if (s.keyPos < s.keys.size())
      continue;
    if (s.memory) {  // a test: no time passes, and typed keys that ran out end the call
      if (timeoutMs < 0 && s.memoryHangUpWhenEmpty) {
        s.carrierLost = true;
        EndCall(kStatusCarrierLost, "Carrier lost", nullptr);
      }
      Service();
      return -1;
    }
    if (timeoutMs == 0) {
      Service();
      return -1;
    }
  }
}
