// A caller or BBS that stops reading must not hold the door: the call ends as carrier lost
// once no output has been taken for 20 seconds, and SIGTERM or SIGHUP end it at once, on a
// pipe, a pseudo-terminal and a socket alike. The example door's first screen is a display
// file far larger than any of their buffers, so it is still being written when the reader
// stops.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::Channel;
using testkit::ProgramOptions;
using testkit::ProgramRun;
using testkit::ScratchDir;
using Clock = std::chrono::steady_clock;

// The kit's bound, and room for a loaded machine on top of it (a ceiling: the waits end with
// the door).
constexpr auto kStallBound = std::chrono::seconds(20);
constexpr auto kMargin = std::chrono::seconds(30);
// A signal ends the call at once: well within the stall bound, so an end that waited for the
// bound fails, and ample for a busy machine.
constexpr auto kSignalBound = std::chrono::seconds(15);

enum class Line { kPipe, kPty, kSocket };

std::string LineName(const testing::TestParamInfo<Line>& info) {
  switch (info.param) {
    case Line::kPipe:
      return "Pipe";
    case Line::kPty:
      return "Pty";
    case Line::kSocket:
      return "Socket";
  }
  return "";
}

class StalledCallerTest : public testing::TestWithParam<Line> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Dir.WriteFile("Example.Cfg", "InactivityTimeout 0\r\n"));
    ASSERT_TRUE(m_Dir.WriteFile(
        "DOOR32.SYS",
        "0\r\n0\r\n38400\r\nBBS\r\n1\r\nAnn Example\r\nAnnie\r\n110\r\n45\r\n1\r\n1\r\n"));
    std::string line(78, 'x');
    std::string art;
    while (art.size() < 2 * 1024 * 1024)
      art += line + "\r\n";
    ASSERT_TRUE(m_Dir.WriteFile("Example.Asc", art));
  }
  void TearDown() override {
    if (m_SocketFar >= 0)
      close(m_SocketFar);
  }

  // Starts the door on the line; nobody reads what it writes.
  std::unique_ptr<ProgramRun> Start() {
    ProgramOptions options;
    options.program = testkit::BuiltProgram("doorkit-example");
    options.working_dir = m_Dir.Path().string();
    options.channel = GetParam() == Line::kPty ? Channel::kPty : Channel::kPipes;
    int near = -1;
    if (GetParam() == Line::kSocket) {
      int pair[2];
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      int small = 4096;
      setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      near = pair[0];
      m_SocketFar = pair[1];
      options.inherit_fds = {near};
      options.args = {"/SOCKET", std::to_string(near)};
    }
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    EXPECT_NE(run, nullptr) << error;
    if (near >= 0)
      close(near);
    return run;
  }

  // Waits for the door to end without reading its output; false when it has not ended by then.
  static bool EndsWithin(ProgramRun& run, Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (run.HasExited())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return run.HasExited();
  }

  // Waits until the door has started its call and sleeps (in the kit's wait for room to write).
  bool WaitsToWrite(ProgramRun& run) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      if (m_Dir.ReadFile("Example.Log").find("started") != std::string::npos && Sleeping(run.Pid()))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static bool Sleeping(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t paren = text.rfind(')');
    return paren != std::string::npos && text.compare(paren + 1, 3, " S ") == 0;
  }

  ScratchDir m_Dir;
  int m_SocketFar = -1;
};

TEST_P(StalledCallerTest, EndsAsCarrierLostWithinTheBound) {
  auto run = Start();
  ASSERT_NE(run, nullptr);
  const Clock::time_point started = Clock::now();
  ASSERT_TRUE(EndsWithin(*run, kStallBound + kMargin)) << "still running";
  EXPECT_GE(Clock::now() - started, kStallBound - std::chrono::seconds(1));
  EXPECT_TRUE(run->ExitsWith(2));
  std::string log = m_Dir.ReadFile("Example.Log");
  EXPECT_NE(log.find("Carrier lost (no output taken for 20 seconds)"), std::string::npos) << log;
  EXPECT_NE(log.find("Call ended, status 2"), std::string::npos) << log;
  EXPECT_TRUE(m_Dir.Exists("ExitHook.Txt"));
}

TEST_P(StalledCallerTest, HangUpAndTerminateSignalsEndItAtOnce) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    ASSERT_TRUE(m_Dir.WriteFile("Example.Log", ""));
    auto run = Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitsToWrite(*run)) << "the door never waited to write";
    ASSERT_TRUE(run->Signal(signal));
    ASSERT_TRUE(EndsWithin(*run, kSignalBound)) << "still running";
    EXPECT_TRUE(run->ExitsWith(2));
    EXPECT_NE(m_Dir.ReadFile("Example.Log").find("Carrier lost ("), std::string::npos);
    if (m_SocketFar >= 0) {
      close(m_SocketFar);
      m_SocketFar = -1;
    }
  }
}

// The clocks keep running while output waits: the inactivity time-out ends the call with its
// own status, and the end it cannot send is given up after a short grace.
TEST_P(StalledCallerTest, InactivityTimeOutStillEndsTheCall) {
  ASSERT_TRUE(m_Dir.WriteFile("Example.Cfg", "InactivityTimeout 2\r\n"));
  auto run = Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(EndsWithin(*run, std::chrono::seconds(5) + kMargin)) << "still running";
  EXPECT_TRUE(run->ExitsWith(4));
  std::string log = m_Dir.ReadFile("Example.Log");
  EXPECT_NE(log.find("Inactivity time-out"), std::string::npos) << log;
  EXPECT_NE(log.find("Call ended, status 4"), std::string::npos) << log;
}

// Reads from fd until text has arrived (or 60 seconds passed); what was read.
std::string ReadUntil(int fd, const std::string& text, std::string& seen) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (seen.find(text) == std::string::npos && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0)
        break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return seen;
}

bool NonBlocking(int fd) {
  return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

// The door's reads and writes never wait, yet the connection it inherited stays blocking: while
// the door runs, for a child program, and for whoever has the descriptor after the door.
TEST(DescriptorFlagsTest, NeverChangedWhileTheDoorRunsForAChildOrAtTheEnd) {
  ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("Example.Cfg", "ChildProgram ./child.sh\r\n"));
  ASSERT_TRUE(dir.WriteFile(
      "DOOR32.SYS",
      "0\r\n0\r\n38400\r\nBBS\r\n1\r\nAnn Example\r\nAnnie\r\n110\r\n45\r\n1\r\n1\r\n"));
  ASSERT_TRUE(dir.WriteFile("child.sh", "#!/bin/sh\ngrep '^flags' /proc/$$/fdinfo/0\n"));
  ASSERT_EQ(chmod((dir.Path() / "child.sh").c_str(), 0755), 0);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  ProgramOptions options;
  options.program = testkit::BuiltProgram("doorkit-example");
  options.working_dir = dir.Path().string();
  options.channel = Channel::kPipes;
  options.inherit_fds = {pair[0]};
  options.args = {"/SOCKET", std::to_string(pair[0])};
  std::string error;
  auto run = ProgramRun::Start(options, &error);
  ASSERT_NE(run, nullptr) << error;
  std::string seen;
  ReadUntil(pair[1], "Your choice:", seen);
  ASSERT_NE(seen.find("Your choice:"), std::string::npos) << seen;
  // The door waits on nothing, yet leaves the description it shares with us as it was.
  EXPECT_FALSE(NonBlocking(pair[0]));

  ASSERT_EQ(write(pair[1], "r", 1), 1);
  ReadUntil(pair[1], "Press Enter", seen);
  std::size_t flags = seen.find("flags:");
  ASSERT_NE(flags, std::string::npos) << seen;
  long value = std::strtol(seen.c_str() + flags + 6, nullptr, 8);
  EXPECT_EQ(value & O_NONBLOCK, 0) << seen.substr(flags, 20);

  ASSERT_EQ(write(pair[1], "\rq", 2), 2);
  ReadUntil(pair[1], "Goodbye!", seen);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_FALSE(NonBlocking(pair[0]));
  close(pair[0]);
  close(pair[1]);
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledCallerTest,
                         testing::Values(Line::kPipe, Line::kPty, Line::kSocket), LineName);

}  // namespace
