#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "base/cp437.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/socket_pair.h"

extern char** environ;

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

// Descriptors of the parent are moved above this, so they never collide with the numbers the
// child is given (0-2, the socket number, inherited numbers).
constexpr int kHighFd = 100;

int MoveHigh(int fd) {
  if (fd < 0)
    return fd;
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, kHighFd);
  close(fd);
  return high;
}

// The test's ends never block: a full pipe or terminal buffer must not stop the test reading
// what the program writes meanwhile.
void SetNonBlocking(int fd) {
  if (fd >= 0)
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void CloseFd(int& fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

bool NameIs(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Adds value to the variable name of env, after what it holds, joined by separator.
void Append(std::vector<std::string>& env, const char* name, const std::string& value,
            char separator) {
  auto entry =
      std::find_if(env.begin(), env.end(), [&](const std::string& e) { return NameIs(e, name); });
  if (entry == env.end())
    env.push_back(std::string(name) + "=" + value);
  else
    *entry += (entry->back() == '=' ? "" : std::string(1, separator)) + value;
}

// Sends the sanitizers' reports to files under folder, on top of the options the child gets
// anyway.
void LogSanitizerReportsTo(const std::filesystem::path& folder, std::vector<std::string>& env) {
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    Append(env, name, "log_path=" + (folder / name).string(), ':');
#ifdef UBSAN_LOG_PATH_LIBRARY
  // Preloaded ahead of the sanitizer runtime, which then must not insist on coming first.
  // Reachable by a program that drops to another user, too.
  Append(env, "LD_PRELOAD", ReachableByEveryone(UBSAN_LOG_PATH_LIBRARY), ':');
  Append(env, "ASAN_OPTIONS", "verify_asan_link_order=0", ':');
#endif
}

std::vector<std::string> ChildEnvironment(const ProgramOptions& options) {
  std::vector<std::string> env;
  bool term_set = false;
  for (const auto& entry : options.env)
    term_set = term_set || NameIs(entry, "TERM");
  if (options.inherit_env) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = NameOf(entry);
      if (name == "LINES" || name == "COLUMNS" || name == "TERM")
        continue;
      bool overridden = false;
      for (const auto& own : options.env)
        overridden = overridden || NameIs(own, name);
      if (!overridden)
        env.push_back(entry);
    }
  }
  if (!term_set)
    env.push_back("TERM=xterm");
  for (const auto& entry : options.env)
    env.push_back(entry);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child after fork: only async-signal-safe calls from here to exec, but for the test's
// own in_child.
[[noreturn]] void ExecChild(const ProgramOptions& options, char** argv, char** envp) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGCHLD})
    signal(sig, SIG_DFL);
  for (int fd : options.inherit_fds)
    fcntl(fd, F_SETFD, 0);
  if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) {
    const char message[] = "testkit: cannot enter the working folder\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(127);
  }
  if (options.in_child)
    options.in_child();
  execve(argv[0], argv, envp);
  const char message[] = "testkit: cannot start the program\n";
  (void)!write(2, message, sizeof message - 1);
  _exit(127);
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n') {
      out += "\\n\n";
    } else if (b == '\\') {
      out += "\\\\";
    } else if (b < 32 || b >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<ProgramRun> ProgramRun::Start(const ProgramOptions& options, std::string* error) {
  // A write to a program that has gone must fail, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<ProgramRun> run(new ProgramRun());
  run->m_Options = options;
  run->m_Screen = std::make_unique<VtermScreen>(options.feed);
  run->reports_dir_ = std::make_unique<ScratchDir>();
  // Writable for a program the test starts under another identity.
  std::filesystem::permissions(run->reports_dir_->Path(), std::filesystem::perms::all);

  std::vector<std::string> argv_strings{options.program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = ChildEnvironment(options);
  LogSanitizerReportsTo(run->reports_dir_->Path(), env_strings);
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);

  if (access(options.program.c_str(), X_OK) != 0) {
    *error = options.program + " is not an executable program";
    return nullptr;
  }

  if (options.channel == Channel::kPty) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = VtermScreen::kRows;
    size.ws_col = VtermScreen::kCols;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      *error = std::string("openpty: ") + std::strerror(errno);
      return nullptr;
    }
    master = MoveHigh(master);
    slave = MoveHigh(slave);
    termios mode{};
    if (options.raw_terminal && tcgetattr(slave, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(slave, TCSANOW, &mode);
    }
    int err[2] = {-1, -1};
    if (options.stderr_apart && pipe2(err, O_CLOEXEC) != 0) {
      *error = std::string("pipe: ") + std::strerror(errno);
      close(master);
      close(slave);
      return nullptr;
    }
    err[0] = MoveHigh(err[0]);
    err[1] = MoveHigh(err[1]);
    const pid_t pid = fork();
    if (pid < 0) {
      *error = std::string("fork: ") + std::strerror(errno);
      for (int fd : {master, slave, err[0], err[1]})
        CloseFd(fd);
      return nullptr;
    }
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(options.stderr_apart ? err[1] : slave, 2);
      ExecChild(options, argv.data(), envp.data());
    }
    close(slave);
    CloseFd(err[1]);
    SetNonBlocking(master);
    SetNonBlocking(err[0]);
    run->m_Pid = pid;
    run->terminal_fd_ = master;
    run->input_fd_ = master;
    run->log_fd_ = err[0];
    return run;
  }

  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  int near = -1;
  int far = -1;
  if (options.channel == Channel::kSocket) {
    if (!MakeTcpLoopbackPair(&near, &far, error))
      return nullptr;
    near = MoveHigh(near);
    far = MoveHigh(far);
    in[0] = MoveHigh(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (pipe2(err, O_CLOEXEC) != 0) {
      *error = std::string("pipe: ") + std::strerror(errno);
      return nullptr;
    }
    err[0] = MoveHigh(err[0]);
    err[1] = MoveHigh(err[1]);
  } else {
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      *error = std::string("pipe: ") + std::strerror(errno);
      return nullptr;
    }
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
      *fd = MoveHigh(*fd);
  }

  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    if (options.channel == Channel::kSocket && options.socket_is_stdio) {
      dup2(far, 0);
      dup2(far, 1);
      dup2(err[1], 2);
    } else if (options.channel == Channel::kSocket) {
      dup2(err[1], 1);
      dup2(err[1], 2);
      dup2(far, options.socket_fd);
      fcntl(options.socket_fd, F_SETFD, 0);
    } else {
      dup2(out[1], 1);
      dup2(err[1], 2);
    }
    ExecChild(options, argv.data(), envp.data());
  }
  run->m_Pid = pid;
  CloseFd(in[0]);
  CloseFd(out[1]);
  CloseFd(err[1]);
  CloseFd(far);
  run->log_fd_ = err[0];
  if (options.channel == Channel::kSocket) {
    run->terminal_fd_ = near;
    run->input_fd_ = near;
  } else {
    run->terminal_fd_ = out[0];
    run->input_fd_ = in[1];
  }
  for (int fd : {run->terminal_fd_, run->input_fd_, run->log_fd_})
    SetNonBlocking(fd);
  return run;
}

ProgramRun::~ProgramRun() {
  if (m_Pid > 0 && !m_Reaped) {
    kill(-m_Pid, SIGKILL);
    kill(m_Pid, SIGKILL);
    Reap(true);
  }
  FailOnNewReports();
  if (input_fd_ != terminal_fd_)
    CloseFd(input_fd_);
  CloseFd(terminal_fd_);
  CloseFd(log_fd_);
}

bool ProgramRun::WriteAll(int fd, std::string_view bytes) {
  if (fd < 0)
    return false;
  std::string data;
  if (m_Options.telnet) {
    for (const char c : bytes) {
      data += c;
      if (static_cast<unsigned char>(c) == 0xFF)
        data += c;
    }
    bytes = data;
  }
  auto stalled_since = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is not reading: take its output until it does, or give up.
      if (Clock::now() - stalled_since >= kScreenTimeout)
        return false;
      pollfd writable = {fd, POLLOUT, 0};
      if (poll(&writable, 1, 0) <= 0)
        Pump(Millis(10));
      continue;
    }
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    stalled_since = Clock::now();
  }
  return true;
}

bool ProgramRun::Send(std::string_view bytes) {
  return WriteAll(input_fd_, bytes);
}

bool ProgramRun::Key(std::string_view key) {
  const bool sent = Send(key);
  PumpFor(m_Options.key_pause);
  return sent;
}

bool ProgramRun::Type(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!Key(text.substr(i, 1)))
      return false;
  }
  return true;
}

std::string ProgramRun::StripTelnet(std::string_view bytes) {
  // States: 0 data, 1 after IAC, 2 option of WILL/WONT/DO/DONT, 3 in a subnegotiation,
  // 4 IAC inside a subnegotiation.
  std::string data;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (telnet_state_) {
      case 0:
        if (b == 0xFF)
          telnet_state_ = 1;
        else
          data += c;
        break;
      case 1:
        if (b == 0xFF) {
          data += c;
          telnet_state_ = 0;
        } else if (b >= 251 && b <= 254) {
          telnet_state_ = 2;
        } else if (b == 250) {
          telnet_state_ = 3;
        } else {
          telnet_state_ = 0;
        }
        break;
      case 2:
        telnet_state_ = 0;
        break;
      case 3:
        if (b == 0xFF)
          telnet_state_ = 4;
        break;
      default:
        telnet_state_ = b == 240 ? 0 : 3;
        break;
    }
  }
  return data;
}

void ProgramRun::Absorb(std::string_view bytes) {
  m_Output.append(bytes);
  if (m_Options.telnet)
    m_Screen->Feed(StripTelnet(bytes));
  else
    m_Screen->Feed(bytes);
  const std::string replies = m_Screen->TakeReplies();
  if (m_Options.answer_queries && !replies.empty())
    WriteAll(input_fd_, replies);
}

bool ProgramRun::Pump(Millis timeout) {
  pollfd fds[2];
  int count = 0;
  const bool terminal_open = terminal_fd_ >= 0 && !terminal_eof_;
  if (terminal_open)
    fds[count++] = {terminal_fd_, POLLIN, 0};
  if (log_fd_ >= 0)
    fds[count++] = {log_fd_, POLLIN, 0};
  if (count == 0) {
    std::this_thread::sleep_for(timeout);
    return false;
  }
  const int ready = poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count()));
  if (ready <= 0)
    return false;
  bool got = false;
  char buffer[4096];
  for (int i = 0; i < count; ++i) {
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
      continue;
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (fds[i].fd == log_fd_) {
      if (n <= 0)
        CloseFd(log_fd_);
      else
        m_Log.append(buffer, static_cast<std::size_t>(n));
    } else if (n <= 0) {
      // A pty master reads EIO once the program's side has closed.
      terminal_eof_ = true;
    } else {
      Absorb(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    got = got || n > 0;
  }
  return got;
}

void ProgramRun::PumpFor(Millis duration) {
  const auto deadline = Clock::now() + duration;
  for (auto now = Clock::now(); now < deadline; now = Clock::now())
    Pump(std::chrono::duration_cast<Millis>(deadline - now) + Millis(1));
}

testing::AssertionResult ProgramRun::WaitUntil(
    const std::function<bool(const VtermScreen&)>& condition, std::string_view what,
    Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition(*m_Screen))
      return testing::AssertionSuccess();
    // Once output has ended nothing can change the screen any more.
    if (TerminalClosed()) {
      return testing::AssertionFailure() << "the terminal closed before " << what << "\n"
                                         << Describe();
    }
    const auto now = Clock::now();
    if (now >= deadline)
      break;
    Pump(std::min(Millis(50), std::chrono::duration_cast<Millis>(deadline - now) + Millis(1)));
  }
  return testing::AssertionFailure()
         << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
         << Describe();
}

testing::AssertionResult ProgramRun::WaitForText(std::string_view text, Millis timeout) {
  const std::string wanted(text);
  return WaitUntil([&](const VtermScreen& s) { return s.Contains(wanted); },
                   "\"" + Cp437ToUtf8(wanted) + "\" on screen", timeout);
}

testing::AssertionResult ProgramRun::WaitForOutput(std::string_view bytes, std::size_t from,
                                                   Millis timeout) {
  const std::string wanted(bytes);
  return WaitUntil(
      [&](const VtermScreen&) {
        return m_Output.size() >= from && m_Output.find(wanted, from) != std::string::npos;
      },
      "\"" + Printable(wanted) + "\" in the output after byte " + std::to_string(from), timeout);
}

testing::AssertionResult ProgramRun::WaitForTextGone(std::string_view text, Millis timeout) {
  const std::string wanted(text);
  return WaitUntil([&](const VtermScreen& s) { return !s.Contains(wanted); },
                   "\"" + Cp437ToUtf8(wanted) + "\" to leave the screen", timeout);
}

Millis ProgramRun::CpuTime() const {
  std::ifstream in("/proc/" + std::to_string(m_Pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks; utime and stime are fields 14 and 15, the 12th
  // and 13th after it.
  const std::size_t name_end = stat.rfind(')');
  if (m_Reaped || name_end == std::string::npos)
    return Millis(-1);
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  long long ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12)
      ticks += std::stoll(field);
  }
  return Millis(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

testing::AssertionResult ProgramRun::WaitForQuiet(Millis quiet, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  auto last = Clock::now();
  while (Clock::now() < deadline) {
    if (TerminalClosed())
      return testing::AssertionSuccess();
    if (Pump(Millis(10)))
      last = Clock::now();
    else if (Clock::now() - last >= quiet)
      return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "output went on for " << timeout.count()
                                     << " ms without a pause of " << quiet.count() << " ms\n"
                                     << Describe();
}

ProgramRun::CallerSideResult ProgramRun::RunOnCallerSide(const CallerSide& side) {
  CallerSideResult result;
  int to_child[2] = {-1, -1}, from_child[2] = {-1, -1}, errors[2] = {-1, -1};
  if (side.argv.empty() || pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0 ||
      pipe2(errors, O_CLOEXEC) != 0) {
    for (int* pair : {to_child, from_child, errors}) {
      CloseFd(pair[0]);
      CloseFd(pair[1]);
    }
    return result;
  }
  std::vector<char*> args;
  for (const std::string& word : side.argv)
    args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    if (!side.working_dir.empty() && chdir(side.working_dir.c_str()) != 0)
      _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The read end stays open here too, so what the child leaves unread can be taken back.
  int unread = to_child[0];
  close(from_child[1]);
  close(errors[1]);
  int child_in = to_child[1], child_out = from_child[0], child_err = errors[0];
  if (pid < 0) {
    for (int* fd : {&unread, &child_in, &child_out, &child_err})
      CloseFd(*fd);
    return result;
  }
  fcntl(child_in, F_SETFL, O_NONBLOCK);  // its own open file: the child's stdin stays blocking
  // Bytes on their way: from the program under test to the child, and back.
  std::string to_child_bytes, to_program_bytes;
  bool taken_back = false;
  const auto deadline = Clock::now() + side.timeout;
  while (child_out >= 0 || child_err >= 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      result.status.timed_out = true;
      break;
    }
    pollfd fds[5];
    int count = 0;
    if (terminal_fd_ >= 0 && !terminal_eof_)
      fds[count++] = {terminal_fd_, POLLIN, 0};
    if (child_out >= 0)
      fds[count++] = {child_out, POLLIN, 0};
    if (child_err >= 0)
      fds[count++] = {child_err, POLLIN, 0};
    if (child_in >= 0 && !to_child_bytes.empty())
      fds[count++] = {child_in, POLLOUT, 0};
    if (input_fd_ >= 0 && !to_program_bytes.empty())
      fds[count++] = {input_fd_, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(count), 50) < 0 && errno != EINTR)
      break;
    char buffer[4096];
    for (int i = 0; i < count; ++i) {
      const pollfd& p = fds[i];
      if (p.revents == 0)
        continue;
      // On a pty the program's input and output are one descriptor, in two entries.
      if (p.events == POLLOUT) {
        std::string& pending = p.fd == child_in ? to_child_bytes : to_program_bytes;
        const ssize_t n = write(p.fd, pending.data(), pending.size());
        if (n > 0)
          pending.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
          pending.clear();
        continue;
      }
      const ssize_t n = read(p.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      const std::string_view got(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
      if (p.fd == terminal_fd_) {
        if (n <= 0)
          terminal_eof_ = true;
        else if (taken_back || (side.line_taken_back && side.line_taken_back())) {
          Absorb(got);
          // Nothing more comes for it, and what it still says reaches no one.
          taken_back = true;
          CloseFd(child_in);
          to_child_bytes.clear();
        } else
          to_child_bytes.append(got);
      } else if (p.fd == child_out) {
        if (n <= 0)
          CloseFd(child_out);
        else if (!taken_back)
          to_program_bytes.append(got);
      } else if (n <= 0) {
        CloseFd(child_err);
      } else {
        result.messages.append(got);
      }
    }
  }
  CloseFd(child_in);
  CloseFd(child_out);
  CloseFd(child_err);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.status.exited = true;
    result.status.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.status.signal = WTERMSIG(status);
  }
  // What the child did not take reaches the screen.
  for (pollfd p{unread, POLLIN, 0}; poll(&p, 1, 0) > 0;) {
    char buffer[4096];
    const ssize_t n = read(unread, buffer, sizeof buffer);
    if (n <= 0)
      break;
    Absorb(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  CloseFd(unread);
  Absorb(to_child_bytes);
  // Its last answer still reaches the program, as it is.
  std::string_view rest = to_program_bytes;
  while (input_fd_ >= 0 && !rest.empty()) {
    const ssize_t n = write(input_fd_, rest.data(), rest.size());
    if (n > 0)
      rest.remove_prefix(static_cast<std::size_t>(n));
    else if (n < 0 && errno == EAGAIN)
      Pump(Millis(10));
    else if (n <= 0 && errno != EINTR)
      break;
  }
  return result;
}

void ProgramRun::HangUp() {
  if (m_Options.channel == Channel::kPipes) {
    CloseFd(input_fd_);
    return;
  }
  CloseFd(terminal_fd_);
  input_fd_ = -1;
}

void ProgramRun::CloseOutput() {
  if (m_Options.channel == Channel::kPipes)
    CloseFd(terminal_fd_);
}

bool ProgramRun::Signal(int signal) {
  return !m_Reaped && kill(m_Pid, signal) == 0;
}

bool ProgramRun::HasExited() {
  return Reap(false);
}

bool ProgramRun::Reap(bool block) {
  if (m_Reaped)
    return true;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(m_Pid, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != m_Pid)
    return false;
  m_Reaped = true;
  if (WIFEXITED(status)) {
    m_Status.exited = true;
    m_Status.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    m_Status.signal = WTERMSIG(status);
  }
  return true;
}

ExitStatus ProgramRun::WaitForExit(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!Reap(false)) {
    if (Clock::now() >= deadline) {
      kill(-m_Pid, SIGKILL);
      kill(m_Pid, SIGKILL);
      Reap(true);
      m_Status.timed_out = true;
      break;
    }
    Pump(Millis(20));
  }
  // Take what the program wrote just before it ended.
  const auto drain_until = Clock::now() + Millis(500);
  while (!TerminalClosed() && Clock::now() < drain_until && Pump(Millis(50))) {
  }
  while (log_fd_ >= 0 && Clock::now() < drain_until && Pump(Millis(50))) {
  }
  FailOnNewReports();
  return m_Status;
}

testing::AssertionResult ProgramRun::ExitsWith(int code, Millis timeout) {
  const ExitStatus status = WaitForExit(timeout);
  if (status.exited && status.code == code)
    return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure();
  if (status.timed_out)
    failure << "the program did not end within " << timeout.count() << " ms";
  else if (status.exited)
    failure << "the program exited with " << status.code << ", not " << code;
  else
    failure << "the program was ended by signal " << status.signal;
  return failure << "\n" << Describe();
}

std::string ProgramRun::SanitizerReports() const {
  std::string reports;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(reports_dir_->Path(), ignored))
    reports += "== " + entry.path().filename().string() + "\n" + ReadWholeFile(entry.path());
  return reports;
}

void ProgramRun::FailOnNewReports() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(reports_dir_->Path(), ignored)) {
    const std::string name = entry.path().filename().string();
    if (std::find(m_Reported.begin(), m_Reported.end(), name) != m_Reported.end())
      continue;
    m_Reported.push_back(name);
    ADD_FAILURE() << "sanitizer report from " << m_Options.program << " (" << name << "):\n"
                  << ReadWholeFile(entry.path());
  }
}

std::string ProgramRun::Describe() const {
  std::string text = "screen:\n" + m_Screen->Dump();
  constexpr std::size_t kTail = 1500;
  const std::string_view raw(m_Output);
  text += "last output bytes:\n" +
          Printable(raw.size() > kTail ? raw.substr(raw.size() - kTail) : raw) + "\n";
  if (!m_Log.empty())
    text += "log:\n" + m_Log + "\n";
  return text;
}

}  // namespace testkit
