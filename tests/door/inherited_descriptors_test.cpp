// The connection the BBS hands the door is the BBS's too: however the door ends, even killed
// with SIGKILL in the middle of a call, the BBS's descriptor keeps its flags (a socket left
// non-blocking would make the BBS's next blocking read fail with EAGAIN).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/door/door_fixtures.h"
#include "tests/support/socket_pair.h"

namespace doortest {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what the door sends on fd until text has come; false after a generous ceiling.
bool ReadUntil(int fd, std::string_view text) {
  std::string got;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      return false;
    }
    got.append(buffer, static_cast<std::size_t>(n));
    if (got.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(InheritedDescriptors, KeepTheirFlagsWhenTheDoorIsKilled) {
  for (const bool pty : {false, true}) {
    SCOPED_TRACE(pty ? "pseudo-terminal" : "socket");
    // bbsEnd is the BBS's own descriptor, which the door inherits; callerEnd the caller's side.
    int bbsEnd = -1;
    int callerEnd = -1;
    if (pty) {
      ASSERT_EQ(openpty(&callerEnd, &bbsEnd, nullptr, nullptr, nullptr), 0);
    } else {
      std::string error;
      ASSERT_TRUE(testkit::MakeTcpLoopbackPair(&bbsEnd, &callerEnd, &error)) << error;
    }
    const int flags = fcntl(bbsEnd, F_GETFL);
    ASSERT_GE(flags, 0);
    ASSERT_EQ(flags & O_NONBLOCK, 0);

    Bbs bbs;
    testkit::ProgramOptions options =
        bbs.DoorOptions({"/D", bbs.dir().File("DOOR32.SYS"), "/SOCKET", std::to_string(bbsEnd)});
    options.channel = testkit::Channel::kPipes;
    options.inherit_fds = {bbsEnd};
    std::string error;
    auto run = testkit::ProgramRun::Start(options, &error);
    ASSERT_NE(run, nullptr) << error;
    EXPECT_TRUE(ReadUntil(callerEnd, kMenuPrompt));
    ASSERT_TRUE(run->Signal(SIGKILL));
    const testkit::ExitStatus status = run->WaitForExit();
    EXPECT_EQ(status.signal, SIGKILL);
    EXPECT_EQ(fcntl(bbsEnd, F_GETFL), flags);
    close(bbsEnd);
    close(callerEnd);
  }
}

}  // namespace
}  // namespace doortest
