// Child programs (transfer programs, a chat program, the sysop's shell): they get the caller's
// connection as standard input and output on blocking descriptors, and everything is taken back
// when they end. A program run directly (a transfer program) gets a raw terminal, as it moves
// binary data; a command for the shell gets the terminal modes from before the kit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"
#include "doorkit/kit_signals.h"
#include "doorkit/terminal_mode.h"

namespace {

bool SameOpenFile(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino && first.st_rdev == second.st_rdev;
}

// The caller's descriptors as the child gets them: blocking (a transfer program reads and
// writes as on a serial line) and, for a raw child, in raw mode; given back as they were.
class ChildDescriptors {
 public:
  ChildDescriptors(int in, int out, bool raw) {
    Block(in);
    if (out != in)
      Block(out);
    if (raw && in >= 0) {
      m_InMode.MakeRaw(in);
      if (out >= 0 && out != in && !SameOpenFile(in, out))
        m_OutMode.MakeRaw(out);
    }
  }
  ~ChildDescriptors() {
    m_OutMode.Restore();
    m_InMode.Restore();
    for (int i = m_Count - 1; i >= 0; --i)
      fcntl(m_Saved[i].fd, F_SETFL, m_Saved[i].flags);
  }
  ChildDescriptors(const ChildDescriptors&) = delete;
  ChildDescriptors& operator=(const ChildDescriptors&) = delete;

 private:
  void Block(int fd) {
    if (fd < 0)
      return;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
      return;
    m_Saved[m_Count++] = {fd, flags};
    if (flags & O_NONBLOCK)
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }

  struct Saved {
    int fd;
    int flags;
  };
  Saved m_Saved[2] = {};
  int m_Count = 0;
  TerminalMode m_InMode;
  TerminalMode m_OutMode;
};

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* program, char* const* argv, int in, int out,
                            int errorPipe) {
  signal(SIGPIPE, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  if (in < 0 || out < 0) {
    int null = open("/dev/null", O_RDWR);
    if (in < 0)
      in = null;
    if (out < 0)
      out = null;
  }
  if (in != STDIN_FILENO)
    dup2(in, STDIN_FILENO);
  if (out != STDOUT_FILENO)
    dup2(out, STDOUT_FILENO);
  execvp(program, argv);
  int error = errno;
  ssize_t ignored = write(errorPipe, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// How long a child may take to end after the door's hang-up or terminate signal was passed on.
constexpr auto kChildGraceTime = std::chrono::seconds(5);

// Waits for the child to end; false when it cannot be waited for. The BBS signals only the door
// when the call is over, so a SIGHUP or SIGTERM is passed on to the child (and after a grace
// time SIGKILL), and the door then ends the call through the kit like any other end.
bool WaitForChild(pid_t pid, int& status) {
  // Readable once the child has ended (the system call: the C library's header lacks C linkage).
  int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool passedOn = false;
  bool killed = false;
  std::chrono::steady_clock::time_point killAt{};
  bool ended = false;
  for (;;) {
    pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) {
      ended = true;
      break;
    }
    if (waited < 0 && errno != EINTR)
      break;
    if (!passedOn && PendingSignal() != 0) {
      kill(pid, PendingSignal());
      passedOn = true;
      killAt = std::chrono::steady_clock::now() + kChildGraceTime;
    } else if (passedOn && !killed && std::chrono::steady_clock::now() >= killAt) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // Until a signal comes, sleep on the child and the signal pipe; after it, look around
    // every tenth of a second (the pipe stays readable until the kit takes the signal).
    bool watchSignals = !passedOn && SignalFd() >= 0;
    pollfd fds[2] = {{exited, POLLIN, 0}, {watchSignals ? SignalFd() : -1, POLLIN, 0}};
    bool canSleep = exited >= 0 && !passedOn;
    poll(fds, 2, canSleep ? -1 : 100);
  }
  if (exited >= 0)
    close(exited);
  return ended;
}

int RunChild(const char* program, const std::vector<std::string>& args, bool rawTerminal) {
  if (!program || !*program)
    return -1;
  EnsureInit();
  KitState& s = State();
  Flush();

  std::vector<std::string> words = args;
  if (words.empty())
    words.push_back(program);
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0)
    return -1;
  s.connection->Release();
  std::optional<ChildDescriptors> descriptors;
  descriptors.emplace(s.connection->ChildInputFd(), s.connection->ChildOutputFd(), rawTerminal);
  s.sysopKeyboardMode.Restore();
  KitTime start = Now();

  pid_t pid = fork();
  if (pid == 0)
    ExecChild(program, argv.data(), s.connection->ChildInputFd(), s.connection->ChildOutputFd(),
              errorPipe[1]);
  close(errorPipe[1]);
  int result = -1;
  if (pid > 0) {
    int error = 0;
    ssize_t n;
    do {
      n = read(errorPipe[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    if (WaitForChild(pid, status) && n <= 0) {
      if (WIFEXITED(status))
        result = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        result = 128 + WTERMSIG(status);
    }
  }
  close(errorPipe[0]);

  descriptors.reset();
  s.connection->Acquire();
  s.sysopKeyboardMode.Reapply();
  if (Kit().FreezeTimeOnSpawn)
    s.timeLimitMs += ElapsedMs(start);
  s.lastKey = Now();  // time in the child is no inactivity
  if (s.mirror)
    s.mirror->Invalidate();
  Service();
  return result;
}

}  // namespace

int KitRunProgram(const char* program, const std::vector<std::string>& args) {
  return RunChild(program, args, true);
}

bool KitSpawnShell(const char* commandLine) {
  if (!commandLine)
    return false;
  return RunChild("/bin/sh", {"sh", "-c", commandLine}, false) != -1;
}
