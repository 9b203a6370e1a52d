/*
 * Forks a program into a directory watched through inotify, times a SIGKILL from the first change
 * seen there, and reports how the run ended and how long its changes lasted. RunAndKill adds the
 * watch before Start forks, so even the earliest change is caught, then polls the watch, the
 * child's pidfd and the terminal until the child is reaped. EnvironmentFor and Start build the
 * environment ahead of the fork, which leaves ExecIn nothing but system calls before the program
 * takes over. ForkMutex keeps forks in different threads apart.
 */
#include "tests/crash/killed_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace crash {

namespace {

using Clock = std::chrono::steady_clock;

// Longer than any run takes; a run still going then has hung.
constexpr std::chrono::seconds kRunLimit{30};

// The environment of the program, made before fork: the child only calls what is safe there.
std::vector<std::string> EnvironmentFor(const Launch& launch) {
  // The "=" belongs to each prefix: "TERM=" drops TERM but keeps TERMINFO. Inherited values must
  // go, or the program would get the same variable twice.
  const char* const replaced[] = {"TERM=", "LC_ALL=", "ASAN_OPTIONS=", "UBSAN_OPTIONS="};
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (std::none_of(std::begin(replaced), std::end(replaced),
                     [&](const char* name) { return text.rfind(name, 0) == 0; }))
      env.push_back(text);
  }
  env.push_back("TERM=xterm");
  env.push_back("LC_ALL=C.UTF-8");
  // No leak report at the end: it would only make the run longer than its writing.
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  std::string ubsan = "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1";
  // Options are joined by colons: the prefix /tmp/r gives
  // "ASAN_OPTIONS=detect_leaks=0:log_path=/tmp/r".
  if (!launch.sanitizerLog.empty()) {
    asan += ":log_path=" + launch.sanitizerLog;
    ubsan += ":log_path=" + launch.sanitizerLog;
  }
  env.push_back(asan);
  env.push_back(ubsan);
  return env;
}

// Leaves with _exit, so that exit handlers and stdio buffers copied from the parent do not run or
// flush a second time. Status 120 means the directory could not be entered, 121 that the program
// could not be executed.
[[noreturn]] void ExecIn(const Launch& launch, char* const* env) {
  if (::chdir(launch.directory.c_str()) != 0)
    ::_exit(120);
  char* const argv[] = {const_cast<char*>(launch.program.c_str()), nullptr};
  ::execve(launch.program.c_str(), argv, env);
  ::_exit(121);
}

pid_t Start(const Launch& launch, int* terminal) {
  std::vector<std::string> env = EnvironmentFor(launch);
  // Points into the strings of env, which must stay unchanged until the exec; execve needs the
  // null at the end.
  std::vector<char*> envp;
  for (std::string& entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  // Close-on-exec goes for this descriptor only: the copies dup2 makes on 0, 1 and 2 stay open in
  // the program.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  std::lock_guard<std::mutex> guard(ForkMutex());
  pid_t child;
  if (launch.terminal) {
    winsize size{25, 80, 0, 0};
    child = ::forkpty(terminal, nullptr, nullptr, &size);
    if (child > 0)
      ::fcntl(*terminal, F_SETFD, FD_CLOEXEC);  // not into the children of other rounds
  } else {
    *terminal = -1;
    child = ::fork();
    if (child == 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
  }
  if (child == 0)
    ExecIn(launch, envp.data());
  ::close(null);
  return child;
}

struct Changes {
  bool any = false;
  bool renamed = false;
};

// What the events in buffer say.
Changes ChangesIn(const char* buffer, ssize_t length) {
  Changes changes;
  // Events vary in length: a 16-byte header, then len bytes of padded name. With len 16 the next
  // event starts 32 bytes on.
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    changes.any = true;
    changes.renamed = changes.renamed || (event->mask & IN_MOVED_TO);
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return changes;
}

}  // namespace

std::mutex& ForkMutex() {
  static std::mutex mutex;
  return mutex;
}

Outcome RunAndKill(const Launch& launch, std::optional<Micros> killAfter) {
  Outcome outcome;
  // Non-blocking, so that the loop emptying the watch ends when no event is left instead of
  // waiting for another.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, launch.directory.c_str(),
                                       IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                           IN_DELETE | IN_ATTRIB) < 0) {
    if (watch >= 0)
      ::close(watch);
    return outcome;
  }
  int terminal = -1;
  const pid_t child = Start(launch, &terminal);
  if (child < 0) {
    ::close(watch);
    return outcome;
  }
  // Readable once the child has ended. If it cannot be had it is -1, which poll ignores, and the
  // loop asks waitpid on each pass instead.
  const int exitWatch = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (terminal >= 0) {
    ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
    // Typed ahead; a run that misses its keys waits for them until its limit.
    if (::write(terminal, launch.keys.data(), launch.keys.size()) < 0) {
    }
  }

  const Clock::time_point started = Clock::now();
  // The maximum stands for "no kill planned". lastRename stays at the clock's epoch until a rename
  // is seen.
  Clock::time_point firstChange, lastChange, lastRename, killAt = Clock::time_point::max();
  bool gone = false, sentKill = false;
  while (!gone) {
    const Clock::time_point now = Clock::now();
    if (!sentKill && now >= killAt) {
      ::kill(child, SIGKILL);
      sentKill = true;
    }
    if (!sentKill && now - started > kRunLimit) {
      ::kill(child, SIGKILL);
      sentKill = true;
      outcome.timedOut = true;
    }
    // Poll counts in whole milliseconds, so it wakes early: with 5400 us left it waits 5 - 1 = 4
    // ms, and the rest is spent with timeout 0.
    int timeoutMs = 100;
    if (!sentKill && killAt != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(killAt - now);
      timeoutMs = 0;  // near the kill moment: spin on the clock, poll only looks
      if (left > std::chrono::milliseconds(2))
        timeoutMs = static_cast<int>(left.count() / 1000) - 1;
    }
    pollfd fds[3] = {{watch, POLLIN, 0}, {exitWatch, POLLIN, 0}, {terminal, POLLIN, 0}};
    const int count = terminal >= 0 ? 3 : 2;
    if (::poll(fds, count, timeoutMs) < 0 && errno != EINTR)
      break;
    // Emptied before the exit is handled, so changes reported together with the child's end still
    // count.
    if (fds[0].revents & POLLIN) {
      alignas(inotify_event) char buffer[16384];
      ssize_t length;
      while ((length = ::read(watch, buffer, sizeof buffer)) > 0) {
        const Changes changes = ChangesIn(buffer, length);
        if (!changes.any)
          continue;
        // The time of reading, not of the change itself; all events of one read share it.
        lastChange = Clock::now();
        if (changes.renamed)
          lastRename = lastChange;
        // Only the first change sets the kill moment; later ones just move lastChange.
        if (!outcome.wrote) {
          outcome.wrote = true;
          firstChange = lastChange;
          if (killAfter)
            killAt = firstChange + *killAfter;
        }
      }
    }
    // Reading keeps the program from blocking on a full terminal buffer.
    if (terminal >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[16384];
      while (::read(terminal, buffer, sizeof buffer) > 0) {
      }
    }
    if (exitWatch < 0 || (fds[1].revents & POLLIN)) {
      int raw = 0;
      const pid_t reaped = ::waitpid(child, &raw, exitWatch < 0 ? WNOHANG : 0);
      if (reaped == child) {
        gone = true;
        // A program that exits before the signal takes effect counts as exited, not killed. Death
        // by another signal leaves both false and the status -1.
        outcome.killed = sentKill && WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL;
        outcome.exited = WIFEXITED(raw);
        outcome.status = outcome.exited ? WEXITSTATUS(raw) : -1;
      }
    }
  }
  if (outcome.wrote) {
    outcome.writing = std::chrono::duration_cast<Micros>(lastChange - firstChange);
    // Changes first at 100 ms, last at 180 ms and a rename at 150 ms give writing 80 ms and
    // lastRename 50 ms. A rename within the first read gives 0, as does none.
    if (lastRename > firstChange)
      outcome.lastRename = std::chrono::duration_cast<Micros>(lastRename - firstChange);
  }
  if (exitWatch >= 0)
    ::close(exitWatch);
  if (terminal >= 0)
    ::close(terminal);
  ::close(watch);
  return outcome;
}

}  // namespace crash
