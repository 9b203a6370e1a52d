#include "tests/support/program_run.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/scratch_dir.h"
#include "tests/support/socket_pair.h"

namespace testkit {
namespace {

ProgramOptions Shell(const std::string& script, Channel channel = Channel::kPty) {
  ProgramOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  options.channel = channel;
  return options;
}

std::unique_ptr<ProgramRun> StartOrFail(const ProgramOptions& options) {
  std::string error;
  auto run = ProgramRun::Start(options, &error);
  EXPECT_NE(run, nullptr) << error;
  return run;
}

TEST(ProgramRunTest, PtyIsAControllingTerminalOf80By25) {
  auto run =
      StartOrFail(Shell("stty size; test -t 0 && echo tty-in; "
                        "printf '\\033[1;33mYellow\\033[0m\\n'; "
                        "read line; echo \"got [$line]\"; exit 3"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("25 80"));
  ASSERT_TRUE(run->WaitForText("Yellow"));
  EXPECT_TRUE(run->Screen().Contains("tty-in"));
  const int row = run->Screen().FindRow("Yellow");
  EXPECT_EQ(run->Screen().AttrAt(row, 1), 0x0E);
  run->Type("hi there");
  run->Key(keys::kEnter);
  ASSERT_TRUE(run->WaitForText("got [hi there]"));
  EXPECT_TRUE(run->ExitsWith(3));
  EXPECT_NE(run->Output().find("\x1b[1;33m"), std::string::npos);
}

TEST(ProgramRunTest, EnvironmentAndWorkingFolder) {
  ScratchDir scratch;
  ASSERT_TRUE(scratch.WriteFile("sub/in.txt", "from file"));
  ProgramOptions options = Shell(
      "echo \"$QUILL_X $TERM ${COLUMNS:-none}\"; cat sub/in.txt; "
      "echo written > out.txt");
  options.env = {"QUILL_X=set"};
  options.working_dir = scratch.Path().string();
  auto run = StartOrFail(options);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("set xterm none"));
  ASSERT_TRUE(run->WaitForText("from file"));
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_EQ(scratch.ReadFile("out.txt"), "written\n");
}

TEST(ProgramRunTest, HangUpSendsHangupToTheProgram) {
  auto run = StartOrFail(Shell("trap 'exit 7' HUP; echo ready; while :; do sleep 0.05; done"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("ready"));
  run->HangUp();
  EXPECT_TRUE(run->ExitsWith(7));
}

TEST(ProgramRunTest, ProgramThatHangsIsKilledAtTheTimeout) {
  auto run = StartOrFail(Shell("exec sleep 30"));
  ASSERT_NE(run, nullptr);
  const ExitStatus status = run->WaitForExit(Millis(200));
  EXPECT_TRUE(status.timed_out);
  EXPECT_EQ(status.signal, SIGKILL);
}

TEST(ProgramRunTest, WaitForTextFailsWhenTheProgramEndsWithoutIt) {
  auto run = StartOrFail(Shell("echo something else"));
  ASSERT_NE(run, nullptr);
  const auto result = run->WaitForText("never printed", Millis(20000));
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("something else"), std::string::npos);
}

TEST(ProgramRunTest, SignalReachesTheProgram) {
  auto run =
      StartOrFail(Shell("trap 'echo caught; exit 4' TERM; echo ready; "
                        "while :; do sleep 0.05; done"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("ready"));
  ASSERT_TRUE(run->Signal(SIGTERM));
  EXPECT_TRUE(run->ExitsWith(4));
  EXPECT_TRUE(run->Screen().Contains("caught"));
}

TEST(ProgramRunTest, PipesKeepStderrApart) {
  auto run = StartOrFail(
      Shell("read a; echo \"out $a\"; echo oops >&2; test -t 0 || echo no-tty", Channel::kPipes));
  ASSERT_NE(run, nullptr);
  run->Send("abc\n");
  ASSERT_TRUE(run->WaitForText("no-tty"));
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_EQ(run->Screen().RowText(1), "out abc");
  EXPECT_EQ(run->Log(), "oops\n");
}

// A program that answers while it reads must not block a large Send: its output is taken
// while the input waits for room.
TEST(ProgramRunTest, LargeSendToAnEchoingProgramGoesThrough) {
  for (Channel channel : {Channel::kPipes, Channel::kSocket}) {
    ProgramOptions options = Shell(channel == Channel::kSocket ? "cat <&3 >&3" : "cat", channel);
    auto run = StartOrFail(options);
    ASSERT_NE(run, nullptr);
    const std::string block(1 << 20, 'x');
    ASSERT_TRUE(run->Send(block + "\nend\n"));
    ASSERT_TRUE(run->WaitForOutput("end\n", block.size()));
    EXPECT_EQ(run->Output().size(), block.size() + 5);
  }
}

TEST(ProgramRunTest, WaitForQuietFailsWhileOutputGoesOn) {
  // A pause of a second in that loop would take a machine far busier than any test run.
  auto run = StartOrFail(Shell("while :; do echo busy; sleep 0.01; done"));
  ASSERT_NE(run, nullptr);
  const testing::AssertionResult quiet = run->WaitForQuiet(Millis(1000), Millis(3000));
  EXPECT_FALSE(quiet);
  EXPECT_NE(std::string(quiet.message()).find("busy"), std::string::npos);
}

TEST(ProgramRunTest, PipesHangUpIsEndOfInput) {
  auto run = StartOrFail(Shell("cat; echo eof-seen", Channel::kPipes));
  ASSERT_NE(run, nullptr);
  run->Send("data\n");
  ASSERT_TRUE(run->WaitForText("data"));
  run->HangUp();
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_TRUE(run->Screen().Contains("eof-seen"));
}

TEST(ProgramRunTest, SocketChannelTalksOverTheInheritedDescriptor) {
  ProgramOptions options =
      Shell("echo on-log; printf 'hello \\315\\r\\n' >&5; read x <&5; echo \"got $x\" >&5",
            Channel::kSocket);
  options.socket_fd = 5;
  options.feed = FeedMode::kCp437;
  auto run = StartOrFail(options);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("hello \xCD"));
  run->Send("there\n");
  ASSERT_TRUE(run->WaitForText("got there"));
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_EQ(run->Log(), "on-log\n");
}

TEST(ProgramRunTest, TelnetCommandsAreNotShown) {
  ProgramOptions options = Shell(
      "printf '\\377\\373\\001\\377\\372\\030\\001\\377\\360A\\377\\377B' >&3", Channel::kSocket);
  options.telnet = true;
  options.feed = FeedMode::kCp437;
  auto run = StartOrFail(options);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_EQ(run->Screen().RowText(1),
            "A\xFF"
            "B");
}

TEST(ProgramRunTest, InheritedDescriptorStaysOpenInTheChild) {
  int near = -1;
  int far = -1;
  std::string error;
  ASSERT_TRUE(MakeTcpLoopbackPair(&near, &far, &error)) << error;
  ProgramOptions options = Shell("echo ping >&" + std::to_string(far));
  options.inherit_fds = {far};
  auto run = StartOrFail(options);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(0));
  close(far);
  char buffer[16] = {};
  EXPECT_EQ(read(near, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "ping\n");
  close(near);
}

void RunSanitizerProbe() {
  ProgramOptions options;
  options.program = SANITIZER_PROBE;
  options.channel = Channel::kPipes;
  auto run = StartOrFail(options);
  ASSERT_NE(run, nullptr);
  run->WaitForExit();
  EXPECT_EQ(run->Log(), "");  // the report did not come by standard error
}

TEST(ProgramRunTest, SanitizerReportFailsTheTestThoughStandardErrorIsHidden) {
#ifndef QUILLBOARD_SANITIZED
  GTEST_SKIP() << "built without the sanitizers";
#endif
  EXPECT_NONFATAL_FAILURE(RunSanitizerProbe(), "signed integer overflow");
}

TEST(ProgramRunTest, MissingProgramIsReported) {
  ProgramOptions options;
  options.program = "/nonexistent/program";
  std::string error;
  EXPECT_EQ(ProgramRun::Start(options, &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
}

}  // namespace
}  // namespace testkit
