// Child programs (transfer programs, a chat program, the sysop's shell): they get the caller's
// connection as standard input and output and the terminal modes from before the kit, and
// everything is taken back when they end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "doorkit/kit.h"
#include "doorkit/kit_internal.h"

namespace {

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

}  // namespace

int KitRunProgram(const char* program, const std::vector<std::string>& args) {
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
  s.sysopKeyboardMode.Restore();
  KitClock::time_point start = KitClock::now();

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
    pid_t waited;
    do {
      waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (n <= 0 && waited == pid) {
      if (WIFEXITED(status))
        result = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        result = 128 + WTERMSIG(status);
    }
  }
  close(errorPipe[0]);

  s.connection->Acquire();
  s.sysopKeyboardMode.Reapply();
  auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(KitClock::now() - start).count();
  if (Kit().FreezeTimeOnSpawn)
    s.timeLimitMs += spent;
  s.lastKey = KitClock::now();  // time in the child is no inactivity
  if (s.mirror)
    s.mirror->Invalidate();
  Service();
  return result;
}

bool KitSpawnShell(const char* commandLine) {
  if (!commandLine)
    return false;
  return KitRunProgram("/bin/sh", {"sh", "-c", commandLine}) != -1;
}
