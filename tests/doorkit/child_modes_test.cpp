// A transfer program as the kit starts it: on a pseudo-terminal, over stdio pipes and over a
// socket it finds the caller on blocking descriptors, a terminal in raw mode (Enter arrives as
// the carriage return the caller sent), and the door takes the connection back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::Channel;
using testkit::ProgramOptions;
using testkit::ProgramRun;

TEST(ChildModes, TransferProgramGetsARawBlockingConnection) {
  const struct {
    Channel channel;
    std::vector<std::string> args;
    const char* modes;
  } cases[] = {
      {Channel::kPty, {}, "probe in=raw,blocking out=raw,blocking"},
      {Channel::kPipes, {}, "probe in=notty,blocking out=notty,blocking"},
      {Channel::kSocket, {"/SOCKET", "3"}, "probe in=notty,blocking out=notty,blocking"},
  };
  for (const auto& c : cases) {
    testkit::ScratchDir dir;
    ASSERT_TRUE(dir.WriteFile("DOOR32.SYS",
                              "2\r\n-1\r\n38400\r\nTest BBS 1.0\r\n7\r\nAnn Example\r\n"
                              "Annie\r\n110\r\n45\r\n1\r\n3\r\n"));
    ASSERT_TRUE(dir.WriteFile("Example.Cfg", std::string("ChildProgram ") + CHILD_PROBE + "\n"));
    ProgramOptions options;
    options.program = testkit::BuiltProgram("doorkit-example");
    options.args = c.args;
    options.channel = c.channel;
    options.working_dir = dir.Path().string();
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    ASSERT_NE(run, nullptr) << error;
    ASSERT_TRUE(run->WaitForText("Your choice:")) << c.modes;
    run->Type("r");
    ASSERT_TRUE(run->WaitForText(c.modes));
    run->Send("\r");
    ASSERT_TRUE(run->WaitForText("probe got 0d")) << c.modes;
    ASSERT_TRUE(run->WaitForText("Child returned 0")) << c.modes;
    // The door reads keys again as before the child.
    run->Send("\r");
    ASSERT_TRUE(run->WaitForTextGone("Child returned 0")) << c.modes;
    run->Type("q");
    EXPECT_TRUE(run->ExitsWith(10)) << c.modes;
  }
}

}  // namespace
