// The example door as a caller and a sysop meet it: local mode on a terminal, stdio on a
// pseudo-terminal and on pipes, a telnet socket over TCP loopback, and broken start-ups.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/socket_pair.h"

namespace {

using testkit::Channel;
using testkit::FeedMode;
using testkit::ProgramOptions;
using testkit::ProgramRun;
using testkit::ScratchDir;

const char kDoor32[] =
    "2\r\n-1\r\n38400\r\nTest BBS 1.0\r\n7\r\nAnn Example\r\nAnnie\r\n110\r\n45\r\n1\r\n3\r\n";

class ExampleDoorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Dir.WriteFile("Example.Cfg", "Greeting Hello from the test\r\n"));
    ASSERT_TRUE(m_Dir.WriteFile("DOOR32.SYS", kDoor32));
  }

  ProgramOptions Options(Channel channel, std::vector<std::string> args) {
    ProgramOptions options;
    options.program = testkit::BuiltProgram("doorkit-example");
    options.args = std::move(args);
    options.channel = channel;
    options.working_dir = m_Dir.Path().string();
    return options;
  }

  std::unique_ptr<ProgramRun> Start(const ProgramOptions& options) {
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    EXPECT_NE(run, nullptr) << error;
    return run;
  }

  bool ExitHookRan() const { return m_Dir.Exists("ExitHook.Txt"); }

  ScratchDir m_Dir;
};

TEST_F(ExampleDoorTest, LocalModeOnATerminal) {
  auto run = Start(Options(Channel::kPty, {"/LOCAL"}));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Hello from the test"));
  ASSERT_TRUE(run->WaitForText("Caller: Sysop (Sysop), security 65535"));
  EXPECT_TRUE(run->Screen().Contains("Example Door"));
  EXPECT_EQ(run->Screen().AttrAt(1, 1), 0x1F);
  ASSERT_TRUE(run->WaitForText("Your choice:"));
  run->Type("e");
  ASSERT_TRUE(run->WaitForText("Your name: ...................."));
  run->Type("jOHN smith");
  ASSERT_TRUE(run->WaitForText("John Smith.........."));
  EXPECT_EQ(run->Screen().AttrAt(13, 14), 0x1F);
  run->Key(testkit::keys::kEnter);
  ASSERT_TRUE(run->WaitForText("Hello, John Smith!"));
  run->Type("q");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_TRUE(ExitHookRan());
  std::string log = m_Dir.ReadFile("Example.Log");
  EXPECT_NE(log.find("EXAMPLE 1.0 started, local mode"), std::string::npos) << log;
  EXPECT_NE(log.find("Call ended, status 10"), std::string::npos) << log;
}

TEST_F(ExampleDoorTest, LocalModeShowsCp437AsUtf8Glyphs) {
  ASSERT_TRUE(m_Dir.WriteFile("Example.Asc", "\xc9\xcd\xbb Local box\r\n"));
  auto run = Start(Options(Channel::kPty, {"/LOCAL"}));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("\xc9\xcd\xbb Local box"));
  EXPECT_NE(run->Output().find("\u2554\u2550\u2557"), std::string::npos);
  run->Type("q");
  EXPECT_TRUE(run->ExitsWith(10));
}

TEST_F(ExampleDoorTest, StdioOnAPseudoTerminalWithADropFile) {
  ProgramOptions options = Options(Channel::kPty, {"/D", m_Dir.Path().string(), "/N", "3"});
  options.feed = FeedMode::kCp437;
  auto run = Start(options);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Caller: Ann Example (Annie), security 110"));
  ASSERT_TRUE(run->WaitForText("Node 3, ANSI, 45 minutes left"));
  ASSERT_TRUE(run->WaitForText("Your choice:"));
  run->Type("e");
  run->Type("Ann");
  run->Key(testkit::keys::kEscape);
  ASSERT_TRUE(run->WaitForText("Name not changed."));
  run->Type("Q");
  EXPECT_TRUE(run->ExitsWith(10));
  // No-break space in the door's text: a blank on the screen, never the byte 255.
  EXPECT_EQ(run->Output().find('\xff'), std::string::npos);
  EXPECT_TRUE(run->Screen().Contains("No-break space: [ ]"));
}

TEST_F(ExampleDoorTest, Utf8TerminalGetsGlyphs) {
  ASSERT_TRUE(m_Dir.WriteFile("Example.Ans", "\x1b[1;33m\xc9\xcd\xcd\xbb Box \xb0\xb1\xb2\r\n"));
  ProgramOptions options = Options(Channel::kPty, {"/UTF8"});
  options.feed = FeedMode::kUtf8;
  auto run = Start(options);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("\xc9\xcd\xcd\xbb Box \xb0\xb1\xb2"));
  EXPECT_EQ(run->Screen().AttrAt(1, 1), 0x0E);
  EXPECT_NE(run->Output().find("\u2554\u2550\u2550\u2557"), std::string::npos);
  run->Type("q");
  EXPECT_TRUE(run->ExitsWith(10));
}

TEST_F(ExampleDoorTest, ChildProgramTalksToTheCallerAndTheDoorGoesOn) {
  ASSERT_TRUE(m_Dir.WriteFile("child.sh",
                              "#!/bin/sh\necho \"child here\"\n"
                              "line=$(dd bs=1 count=5 2>/dev/null | tr -d \"\\r\\n\")\n"
                              "echo \"child got [$line]\"\nexit 3\n"));
  ASSERT_EQ(chmod((m_Dir / "child.sh").c_str(), 0755), 0);
  ASSERT_TRUE(
      m_Dir.WriteFile("Example.Cfg", "ChildProgram " + (m_Dir / "child.sh").string() + "\n"));
  for (Channel channel : {Channel::kPty, Channel::kPipes}) {
    auto run = Start(Options(channel, {}));
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText("Your choice:"));
    run->Type("r");
    ASSERT_TRUE(run->WaitForText("child here"));
    run->Type("ping\r");
    ASSERT_TRUE(run->WaitForText("child got [ping]"));
    ASSERT_TRUE(run->WaitForText("Child returned 3"));
    run->Key(testkit::keys::kEnter);
    ASSERT_TRUE(run->WaitForTextGone("Child returned 3"));
    ASSERT_TRUE(run->WaitForText("Your choice:"));
    run->Type("e");
    run->Type("Bo\r");
    ASSERT_TRUE(run->WaitForText("Hello, Bo!"));
    run->Type("q");
    EXPECT_TRUE(run->ExitsWith(10));
    if (channel == Channel::kPipes) {
      EXPECT_EQ(run->Log(), "");  // nothing on standard error
    }
  }
}

TEST_F(ExampleDoorTest, SysopHangsUpAndChatsInLocalMode) {
  auto run = Start(Options(Channel::kPty, {"/LOCAL"}));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Your choice:"));
  run->Send(
      "\x1b"
      "c");  // Alt-C
  ASSERT_TRUE(run->WaitForText("Sysop breaking in for chat..."));
  EXPECT_FALSE(run->Screen().Contains("Your choice:"));  // the hook cleared the screen
  run->Type("hi there");
  ASSERT_TRUE(run->WaitForText("hi there"));
  EXPECT_EQ(run->Screen().AttrAt(3, 1), 14);  // the sysop's colour
  run->Key(testkit::keys::kEscape);
  ASSERT_TRUE(run->WaitForText("Your choice:"));  // the hook put the screen back
  EXPECT_FALSE(run->Screen().Contains("hi there"));
  run->Send(
      "\x1b"
      "h");  // Alt-H
  EXPECT_TRUE(run->ExitsWith(5));
  EXPECT_TRUE(ExitHookRan());
}

// Random bytes from a caller, without the keys that quit or start the child program (the door
// stays in its menu).
std::string CallerNoise(std::mt19937& random) {
  std::string noise;
  for (int i = 0; i < 4000; ++i) {
    char c = static_cast<char>(random() % 256);
    if (c == 'q' || c == 'Q' || c == 'r' || c == 'R')
      c = 'x';
    noise.push_back(c);
  }
  return noise;
}

class SocketDoorTest : public ExampleDoorTest {
 protected:
  ProgramOptions SocketOptions() {
    ProgramOptions options = Options(Channel::kSocket, {"/SOCKET", "3"});
    options.socket_fd = 3;
    options.feed = FeedMode::kCp437;
    return options;
  }
};

TEST_F(SocketDoorTest, TelnetCommandsAreRemovedAndEnterCountsOnce) {
  auto run = Start(SocketOptions());
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Enter pressed 0 times"));
  // Negotiations and a terminal-type sub-negotiation arrive amid the keys.
  run->Send(std::string("\xff\xfb\x01\xff\xfd\x03", 6));
  run->Send(std::string("\xff\xfa\x18\x00xterm\xff\xf0", 11));
  run->Send("\r\n");
  ASSERT_TRUE(run->WaitForText("Enter pressed 1 times"));
  run->Send(std::string("\r\0", 2));
  ASSERT_TRUE(run->WaitForText("Enter pressed 2 times"));
  run->Send("\r");
  ASSERT_TRUE(run->WaitForText("Enter pressed 3 times"));
  run->Send(std::string("e\xff\xfd\x01J\xff\xfb\x03o\r", 10));
  ASSERT_TRUE(run->WaitForText("Hello, Jo!"));
  run->Type("q");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output().find('\xff'), std::string::npos);
  EXPECT_EQ(run->Log(), "");  // nothing on standard output or error: all went to the socket
  EXPECT_TRUE(ExitHookRan());
}

TEST_F(SocketDoorTest, Door32SocketHandleIsUsedWithoutTheOption) {
  ASSERT_TRUE(m_Dir.WriteFile(
      "DOOR32.SYS", "2\r\n3\r\n38400\r\nX\r\n1\r\nBo Caller\r\nBo\r\n20\r\n30\r\n1\r\n2\r\n"));
  ProgramOptions options = SocketOptions();
  options.args = {};
  auto run = Start(options);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Caller: Bo Caller (Bo), security 20"));
  run->Type("q");
  EXPECT_TRUE(run->ExitsWith(10));
}

TEST_F(SocketDoorTest, LostCallerEndsThroughTheExitHookWithStatus2) {
  const struct {
    const char* name;
    int signal;  // 0: the peer closes the connection
  } cases[] = {{"peer closes", 0}, {"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
  for (const auto& c : cases) {
    std::remove((m_Dir / "ExitHook.Txt").c_str());
    auto run = Start(SocketOptions());
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText("Your choice:")) << c.name;
    if (c.signal)
      run->Signal(c.signal);
    else
      run->HangUp();
    EXPECT_TRUE(run->ExitsWith(2)) << c.name;
    EXPECT_TRUE(ExitHookRan()) << c.name;
    EXPECT_EQ(run->Log(), "") << c.name;
    EXPECT_NE(m_Dir.ReadFile("Example.Log").find("Carrier lost"), std::string::npos) << c.name;
  }
}

// The caller's line fails on the way out while keys still come in: what the door writes next
// cannot be sent, and that ends the call as carrier lost.
TEST_F(ExampleDoorTest, FailedWriteToTheCallerEndsWithStatus2) {
  auto run = Start(Options(Channel::kPipes, {}));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Your choice:"));
  run->CloseOutput();
  run->Type("e");  // answered with the name field
  EXPECT_TRUE(run->ExitsWith(2));
  EXPECT_TRUE(ExitHookRan());
  EXPECT_EQ(run->Log(), "");
  EXPECT_NE(m_Dir.ReadFile("Example.Log").find("Carrier lost"), std::string::npos);
}

TEST_F(SocketDoorTest, SignalWhileAChildRunsEndsThroughTheExitHook) {
  // The BBS signals only the door; the child must not keep the call, and the kit's end with
  // BeforeExitHook, alive until the BBS gives up and kills the door outright.
  ASSERT_TRUE(m_Dir.WriteFile("child.sh", "#!/bin/sh\necho \"child here\"\nexec sleep 60\n"));
  ASSERT_EQ(chmod((m_Dir / "child.sh").c_str(), 0755), 0);
  ASSERT_TRUE(
      m_Dir.WriteFile("Example.Cfg", "ChildProgram " + (m_Dir / "child.sh").string() + "\n"));
  for (int signal : {SIGTERM, SIGHUP}) {
    std::remove((m_Dir / "ExitHook.Txt").c_str());
    auto run = Start(SocketOptions());
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText("Your choice:"));
    run->Type("r");
    ASSERT_TRUE(run->WaitForText("child here"));
    run->Signal(signal);
    EXPECT_TRUE(run->ExitsWith(2)) << signal;
    EXPECT_TRUE(ExitHookRan()) << signal;
  }
}

TEST_F(SocketDoorTest, SilentCallerTimesOut) {
  ASSERT_TRUE(m_Dir.WriteFile("Example.Cfg", "InactivityTimeout 1\r\n"));
  auto run = Start(SocketOptions());
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(4));
  EXPECT_TRUE(ExitHookRan());
  EXPECT_NE(m_Dir.ReadFile("Example.Log").find("Inactivity time-out"), std::string::npos);
}

TEST_F(SocketDoorTest, RandomBytesFromTheCallerEndCleanly) {
  std::mt19937 random(7);
  for (int round = 0; round < 3; ++round) {
    auto run = Start(SocketOptions());
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText("Your choice:"));
    ASSERT_TRUE(run->Send(CallerNoise(random)));
    EXPECT_TRUE(run->WaitForQuiet());
    run->HangUp();
    testkit::ExitStatus status = run->WaitForExit();
    EXPECT_TRUE(status.exited) << "round " << round << " signal " << status.signal;
    EXPECT_EQ(status.code, 2) << "round " << round;
    EXPECT_EQ(run->Output().find('\xff'), std::string::npos);
    EXPECT_EQ(run->Log(), "");
  }
}

TEST_F(SocketDoorTest, DoorStillAnswersAfterRandomBytes) {
  std::mt19937 random(11);
  for (int round = 0; round < 3; ++round) {
    auto run = Start(SocketOptions());
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText("Your choice:"));
    std::string noise = CallerNoise(random);
    // A sub-negotiation that never ends, then plain keys: they end any half sequence, leave
    // the name field, and the door quits when asked.
    // The door reads its keys in order, so the q right behind them is the next menu key.
    ASSERT_TRUE(run->Send(noise + "\xff\xfa\x18" + std::string(2000, 'x') + "\r"));
    run->Type("q");
    EXPECT_TRUE(run->ExitsWith(10)) << "round " << round;
  }
}

TEST_F(ExampleDoorTest, BrokenStartsEndWithAMessage) {
  std::string binary;
  for (int i = 0; i < 600; ++i)
    binary.push_back(static_cast<char>((i * 131 + 7) % 256));
  const struct {
    const char* name;
    std::string dropFile;  // empty: none at all
    std::string config;    // empty: none at all
    std::string message;
  } cases[] = {
      {"no drop file", "", "Greeting hi\n",
       "Unable to find a drop file ({dir}/DOOR32.SYS, DOOR.SYS, DORINFO1.DEF or CHAIN.TXT)."},
      {"empty drop file", "\n", "Greeting hi\n", "Unable to read the drop file"},
      {"binary drop file", binary, "Greeting hi\n", "Unable to read the drop file"},
      {"10,000-character lines", std::string(10000, '9') + "\n" + std::string(10000, 'x'),
       "Greeting hi\n", "Unable to read the drop file"},
      {"no configuration file", kDoor32, "",
       "Unable to access configuration file {dir}/Example.Cfg."},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (!c.dropFile.empty()) {
      ASSERT_TRUE(dir.WriteFile("door32.sys", c.dropFile));
    }
    if (!c.config.empty()) {
      ASSERT_TRUE(dir.WriteFile("Example.Cfg", c.config));
    }
    ProgramOptions options = Options(Channel::kPipes, {});
    options.working_dir = dir.Path().string();
    auto run = Start(options);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ExitsWith(0)) << c.name;
    // The messages name where the door looked, as full paths.
    std::string message = c.message;
    if (auto at = message.find("{dir}"); at != std::string::npos)
      message.replace(at, 5, dir.Path().string());
    EXPECT_NE(run->Output().find(message), std::string::npos) << c.name << "\n" << run->Output();
    EXPECT_FALSE(dir.Exists("ExitHook.Txt")) << c.name;  // the kit never started
  }
}

TEST_F(ExampleDoorTest, KitHelpAndMissingValuesEndWithStatus1) {
  const std::vector<std::vector<std::string>> cases = {
      {"/N", "1", "/HELP"}, {"-?"}, {"/LOCAL", "/N"}, {"/D"}};
  for (const auto& args : cases) {
    auto run = Start(Options(Channel::kPipes, args));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ExitsWith(1)) << args.back();
    EXPECT_NE(run->Output().find("/D [path]"), std::string::npos) << run->Output();
  }
}

TEST_F(ExampleDoorTest, ConfigurationFileFoundWithoutItsDirectory) {
  // The door names Example.Cfg; /C cannot replace it, and an unreadable named path would be
  // retried in the current directory (shown in the kit's unit tests).
  auto run = Start(Options(Channel::kPty, {"/LOCAL", "/C", "/nowhere/Other.Cfg"}));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Hello from the test"));
  run->Type("q");
  EXPECT_TRUE(run->ExitsWith(10));
}

}  // namespace
