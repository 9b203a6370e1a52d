#pragma once
// Runs a built program the way a user or a BBS meets it: on a pseudo-terminal (80 x 25, the
// child a session leader with the terminal as its controlling terminal), over stdio pipes, or
// over a TCP loopback socket handed to it as an inherited descriptor. What the program writes
// to its terminal goes into a VtermScreen; the raw bytes are kept too.
//
// Every wait ends on the event it waits for (a text, the quiet, the end) and has a generous
// timeout; a failure is a testing::AssertionResult that carries the screen, so a test writes
// ASSERT_TRUE(run.WaitForText("Hello")) and never hangs.
//
// The sanitizers of the program (and of what it starts) write their reports to files in a
// folder of the run's own, not to standard error, which a door sends to /dev/null; any report
// is a failure of the test, added once the program has ended.
//
// Not thread-safe; one test thread drives one run.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/vterm_screen.h"

namespace testkit {

class ScratchDir;

using Millis = std::chrono::milliseconds;

// The default timeouts: ceilings, not pauses (every wait ends as soon as its event comes), so they
// are generous enough for a machine whose every core is busy running the sanitized build, yet
// a broken run still fails well before the test's time-out.
inline constexpr Millis kScreenTimeout{30000};
inline constexpr Millis kExitTimeout{60000};

enum class Channel {
  // A pseudo-terminal on stdin, stdout and stderr.
  kPty,
  // Three pipes: keys go to stdin, stdout is the terminal output, stderr is kept apart.
  kPipes,
  // One end of a TCP loopback connection inherited as descriptor socket_fd; stdin is
  // /dev/null, stdout and stderr are kept apart (as Log()). Or, with socket_is_stdio, the
  // connection on stdin and stdout.
  kSocket,
};

struct ProgramOptions {
  std::string program;            // path of the executable
  std::vector<std::string> args;  // arguments after the program name
  // NAME=value entries set on top of the test's environment (or of an empty one). TERM is
  // xterm unless set here; LINES and COLUMNS are never inherited.
  std::vector<std::string> env;
  bool inherit_env = true;
  std::string working_dir;  // empty: the test's current directory
  Channel channel = Channel::kPty;
  FeedMode feed = FeedMode::kUtf8;
  // Descriptors of the test the child keeps open under the same numbers.
  std::vector<int> inherit_fds;
  // kSocket: the descriptor number the child finds its connection under.
  int socket_fd = 3;
  // kSocket: the connection is standard input and output instead (a BBS that hands a door its
  // socket as stdio); standard error is kept apart.
  bool socket_is_stdio = false;
  // kSocket: read the stream as telnet (commands removed, IAC IAC is 255; typed 255 doubled).
  bool telnet = false;
  // kPty: standard error goes to a pipe of its own (Log()) instead of the terminal.
  bool stderr_apart = false;
  // kPty: the terminal starts in raw mode, as a BBS may keep its own pty, rather than with the
  // line discipline of a new terminal (echo, ^C as a signal), which acts on keys that come
  // before a program has made the terminal raw or after it has given it back.
  bool raw_terminal = false;
  // Send the terminal's answers (cursor position reports and the like) back to the program.
  bool answer_queries = true;
  // Runs in the child just before the program starts, in its working folder: limits or an
  // identity the test imposes. The test has one thread, so any call is safe after the fork.
  std::function<void()> in_child;
  // Pause after each typed key. None by default: a program must take keys as fast as a line
  // brings them, and a test waits for what a key shows rather than for time to pass.
  Millis key_pause{0};
};

struct ExitStatus {
  bool exited = false;  // ended by exit(); code holds the status
  int code = -1;
  int signal = 0;          // ended by this signal
  bool timed_out = false;  // did not end in time and was killed
};

// The bytes of common keys as a terminal sends them.
namespace keys {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kCtrlH = "\x08";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kPageUp = "\x1b[5~";
inline constexpr std::string_view kPageDown = "\x1b[6~";
}  // namespace keys

class ProgramRun {
 public:
  // Starts the program; on failure returns null and says why in *error.
  static std::unique_ptr<ProgramRun> Start(const ProgramOptions& options, std::string* error);
  // Kills the program if it still runs.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t Pid() const { return m_Pid; }

  // Types text one byte at a time with the key pause after each.
  bool Type(std::string_view text);
  // Sends one key (all its bytes at once, e.g. keys::kUp), then the key pause.
  bool Key(std::string_view key);
  // Sends bytes at once, no pause. Output is read meanwhile, so a program that writes while
  // it reads cannot block the test; false once the program has not read for kScreenTimeout.
  bool Send(std::string_view bytes);

  // Reads output for up to timeout until text shows on some row.
  testing::AssertionResult WaitForText(std::string_view text, Millis timeout = kScreenTimeout);
  // Reads output until text is on no row.
  testing::AssertionResult WaitForTextGone(std::string_view text, Millis timeout = kScreenTimeout);
  // Reads output until condition holds; what names the condition in the failure.
  testing::AssertionResult WaitUntil(const std::function<bool(const VtermScreen&)>& condition,
                                     std::string_view what, Millis timeout = kScreenTimeout);
  // Reads output until bytes show in Output() at or after offset from. With from taken as
  // Output().size() before a key, only what the program wrote after the key can match: a
  // prompt drawn again, not the one already on the screen.
  testing::AssertionResult WaitForOutput(std::string_view bytes, std::size_t from,
                                         Millis timeout = kScreenTimeout);
  // Reads output until none has come for quiet; fails when output goes on until timeout (an
  // animation never goes quiet: wait for one of its frames instead).
  [[nodiscard]] testing::AssertionResult WaitForQuiet(Millis quiet = Millis(150),
                                                      Millis timeout = kScreenTimeout);

  // Reads output for the whole of duration: what a program sends while it waits for a key.
  void ReadFor(Millis duration) { PumpFor(duration); }
  // The processor time (user and system) the running program has used so far; -1 ms when it
  // cannot be read.
  Millis CpuTime() const;

  const VtermScreen& Screen() const { return *m_Screen; }
  // Every byte the program wrote to its terminal, unchanged.
  const std::string& Output() const { return m_Output; }
  // kPipes: stderr; kSocket: stdout and stderr (stderr alone with socket_is_stdio); kPty:
  // stderr if stderr_apart, else empty.
  const std::string& Log() const { return m_Log; }
  // True once the terminal side has closed (the program ended or closed it).
  bool TerminalClosed() const { return terminal_fd_ < 0 || terminal_eof_; }

  // Runs another program on the caller's side of the connection, as a caller's terminal runs a
  // file transfer program: what the program under test writes reaches its standard input, and
  // what it writes on its standard output goes back as typed. Those bytes are neither shown on
  // the screen nor kept in Output() (no telnet handling). Once line_taken_back says so (the
  // program under test has ended its own transfer program, say), what it writes is the
  // terminal's again and reaches the screen, as a terminal takes the line back when its transfer
  // is over: the other program's input ends and what it still writes reaches no one. What it has
  // not read when it ends reaches the screen too. Waits for the other program; kills it after
  // timeout.
  struct CallerSide {
    std::vector<std::string> argv;
    std::string working_dir;                // empty: the test's current directory
    std::function<bool()> line_taken_back;  // none: never while the other program runs
    Millis timeout{30000};
  };
  struct CallerSideResult {
    ExitStatus status;
    std::string messages;  // its standard error
  };
  CallerSideResult RunOnCallerSide(const CallerSide& side);

  // Closes the test's end of the terminal: carrier loss (the pty master closes, stdin reaches
  // end of file, the socket closes).
  void HangUp();
  // kPipes: closes the test's end of the program's standard output and leaves its input open,
  // so the program's next write fails (a line that went down in one direction).
  void CloseOutput();
  bool Signal(int signal);
  // True once the program has ended (it is reaped then; WaitForExit gives its status).
  bool HasExited();

  // Waits for the program to end, reading its output meanwhile; kills it after timeout.
  ExitStatus WaitForExit(Millis timeout = kExitTimeout);
  // WaitForExit, as an assertion that the program exited with code.
  testing::AssertionResult ExitsWith(int code, Millis timeout = kExitTimeout);

  // The screen, raw output tail and log, for failure messages.
  std::string Describe() const;

  // The sanitizer reports written so far, one after the other; empty when there are none.
  std::string SanitizerReports() const;

 private:
  ProgramRun() = default;
  // Reads whatever arrives within timeout (at least one poll); true if anything came.
  bool Pump(Millis timeout);
  // Reads for the whole of duration.
  void PumpFor(Millis duration);
  std::string StripTelnet(std::string_view bytes);
  void Absorb(std::string_view bytes);
  bool WriteAll(int fd, std::string_view bytes);
  bool Reap(bool block);
  // Adds a test failure for each report not yet failed on.
  void FailOnNewReports();

  ProgramOptions m_Options;
  std::unique_ptr<VtermScreen> m_Screen;
  std::unique_ptr<ScratchDir> reports_dir_;
  std::vector<std::string> m_Reported;  // report files already failed on
  pid_t m_Pid = -1;
  int terminal_fd_ = -1;  // pty master, socket, or stdout pipe
  int input_fd_ = -1;     // where keys go (pty master, socket or stdin pipe)
  int log_fd_ = -1;       // stderr pipe
  bool terminal_eof_ = false;
  bool m_Reaped = false;
  ExitStatus m_Status;
  std::string m_Output;
  std::string m_Log;
  int telnet_state_ = 0;
};

}  // namespace testkit
