// The door's start: run modes, the data files prepared for a caller, the refusal of callers
// without ANSI, and door options against the configuration file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

using testkit::keys::kEnter;

// Starts the door, waits for the menu and leaves with NOKEY; the call ends with status 10.
void VisitAndLeave(Bbs& bbs, const std::vector<std::string>& args = {},
                   const std::vector<std::string>& env = {}) {
  auto run = bbs.Start(args, env);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
}

TEST(DoorStart, FirstStartCreatesBothDataFiles) {
  Bbs bbs;
  VisitAndLeave(bbs);

  const std::vector<std::string> log = bbs.Log();
  const std::vector<std::string> expected = {
      "Deleting old quildata.dbf file", "Creating quildata.dbf", "Deleting old quiluser.dbf file",
      "Creating quiluser.dbf", "Added Ann Example to user base"};
  auto at = log.begin();
  for (const std::string& line : expected) {
    at = std::find(at, log.end(), line);
    ASSERT_NE(at, log.end()) << "missing, or out of order: " << line;
  }

  const DataFile data = bbs.Data();
  ASSERT_EQ(data.bytes().size(), DataFile::kSize);
  EXPECT_EQ(data.bytes().substr(0, 83), RevisionHeader(" Quillboard Data File - Revision 2 ", 2));
  EXPECT_EQ(data.UsesToday(), 1);
  const Date today = Today();
  EXPECT_EQ(data.TodayDate().year, today.year);
  EXPECT_EQ(data.TodayDate().month, today.month);
  EXPECT_EQ(data.TodayDate().day, today.day);
  EXPECT_EQ(data.TotalMessages(0), 0);

  const Bytes users = bbs.Read("QuilUser.Dbf");
  ASSERT_EQ(users.size(), 87u + 2 * 114u);
  EXPECT_EQ(users.substr(0, 83), RevisionHeader(" QUILLBOARD User File - Revision 2 ", 2));
  EXPECT_EQ(UserCount(users), 2);
  const StoredUser door = ReadUser(users, 0);
  EXPECT_EQ(door.name, "Quillboard");
  EXPECT_EQ(door.handle, "Quillboard");
  EXPECT_TRUE(door.crcOk);
  const StoredUser caller = ReadUser(users, 1);
  EXPECT_EQ(caller.name, "Ann Example");
  EXPECT_EQ(caller.handle, "Annie");
  EXPECT_EQ(caller.rights, 0x39);
  EXPECT_EQ(caller.messages, 0);
  EXPECT_EQ(caller.lastOnDate.year, today.year);
  EXPECT_TRUE(caller.crcOk);
}

TEST(DoorStart, UsesOfTheDayCountAndStartAgainTheNextDay) {
  const std::vector<std::string> day1 = FakeTimeEnv("1996-03-07 09:05:03");
  if (day1.empty()) {
    GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
  }
  Bbs bbs;
  VisitAndLeave(bbs, {}, day1);
  DataFile data = bbs.Data();
  EXPECT_EQ(data.TodayDate().year, 1996);
  EXPECT_EQ(data.TodayDate().day, 7);
  EXPECT_EQ(data.TodayDate().month, 3);
  EXPECT_EQ(data.UsesToday(), 1);

  // A oneliner written that day by another node.
  bbs.Write("QuilData.Dbf", DataFile(data.bytes()).TodayMessages(1).bytes());
  VisitAndLeave(bbs, {}, FakeTimeEnv("1996-03-07 18:00:00"));
  data = bbs.Data();
  EXPECT_EQ(data.UsesToday(), 2);
  EXPECT_EQ(data.TodayMessages(), 1);

  VisitAndLeave(bbs, {}, FakeTimeEnv("1996-03-08 08:00:00"));
  data = bbs.Data();
  EXPECT_EQ(data.TodayDate().day, 8);
  EXPECT_EQ(data.UsesToday(), 1);
  EXPECT_EQ(data.TodayMessages(), 0);
  // Still the same two users.
  EXPECT_EQ(UserCount(bbs.Read("QuilUser.Dbf")), 2);
}

TEST(DoorStart, RevisionOneDataFileIsReplaced) {
  Bbs bbs;
  Bytes old = RevisionHeader(" Quillboard Data File - Revision 1 ", 1) + Bytes(1123 - 83, 'x');
  bbs.Write("QuilData.Dbf", old);
  bbs.Write("QuilUser.Dbf", UserFile({{"Quillboard", "Quillboard"}, {"Ann Example", "Annie"}}));
  VisitAndLeave(bbs);
  const std::vector<std::string> log = bbs.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Deleting old quildata.dbf file"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Creating quildata.dbf"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Deleting old quiluser.dbf file"), log.end());
  const DataFile data = bbs.Data();
  ASSERT_EQ(data.bytes().size(), DataFile::kSize);
  EXPECT_EQ(GetLe(data.bytes(), 81, 2), 2u);
  EXPECT_EQ(data.UsesToday(), 1);
}

TEST(DoorStart, DataFileThatCannotBeReadIsKeptAndTheStartFails) {
  struct Case {
    const char* name;
    const char* file;
    const char* logLine;
  };
  const Case cases[] = {
      {"oneliner file", "QuilData.Dbf",
       "Error: Reading quildata.dbf failed - the file is kept as it is"},
      {"user file", "QuilUser.Dbf",
       "Error: Reading quiluser.dbf failed - the file is kept as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    // A folder in place of the file cannot be read, even by root; what it holds must survive.
    std::filesystem::create_directory(bbs.dir() / c.file);
    bbs.Write(std::string(c.file) + "/precious", "keep me");
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ExitsWith(12));
    EXPECT_EQ(bbs.Read(std::string(c.file) + "/precious"), "keep me");
    const std::vector<std::string> log = bbs.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), c.logLine), log.end());
  }
}

TEST(DoorStart, CallerWithoutAnsiIsRefused) {
  Caller plain;
  plain.emulation = 0;
  Bbs bbs(plain);
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->WaitForText("Running QUILLBOARD v2.00"));
  EXPECT_TRUE(run->WaitForText("Sorry! - This door is only available using ANSI graphics"));
  EXPECT_TRUE(run->ExitsWith(12));
  // Refused before the data files: nothing was created or counted.
  EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));
  EXPECT_FALSE(bbs.dir().Exists("QuilUser.Dbf"));
}

TEST(DoorStart, RunningScreenInItsColours) {
  Bbs bbs;
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  // The main screen follows at once; replay the bytes up to the moment the line was complete.
  const std::string running = "Running QUILLBOARD v2.00 \"";
  testkit::VtermScreen replay(testkit::FeedMode::kCp437);
  const std::string& output = run->Output();
  std::size_t fed = 0;
  while (fed < output.size() && !replay.Contains(running)) {
    replay.Feed(std::string_view(output).substr(fed++, 1));
  }
  ASSERT_TRUE(replay.Contains(running)) << replay.Dump();
  const int row = replay.FindRow(running);
  EXPECT_EQ(replay.AttrAt(row, 1), testkit::MakeAttr(2, 0));    // R
  EXPECT_EQ(replay.AttrAt(row, 2), testkit::MakeAttr(10, 0));   // u
  EXPECT_EQ(replay.AttrAt(row, 8), testkit::MakeAttr(10, 0));   // blank
  EXPECT_EQ(replay.AttrAt(row, 9), testkit::MakeAttr(2, 0));    // Q
  EXPECT_EQ(replay.AttrAt(row, 20), testkit::MakeAttr(10, 0));  // v
  EXPECT_EQ(replay.AttrAt(row, 21), testkit::MakeAttr(10, 0));  // 2
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));

  Bbs quiet(Caller(), "DISPLAYLOADING off\r\n");
  auto second = quiet.Start();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(WaitForMenu(*second));
  EXPECT_EQ(second->Output().find("R\x1b"), std::string::npos);
  EXPECT_EQ(second->Output().find("Running"), std::string::npos);
  second->Type("n");
  EXPECT_TRUE(second->ExitsWith(10));
}

TEST(DoorStart, DoorOptionYieldsToTheConfigurationFile) {
  // ENTERSECURITY above the caller's level hides y and n.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* config;
    const char* keys;
  };
  const Case cases[] = {
      {"defaults", {}, "", "[y/n/w/b/t/v/?]"},
      {"door option", {"/ESEC", "200"}, "", "[w/b/t/v/?]"},
      {"the file wins", {"/ESEC", "200"}, "ENTERSECURITY 0\r\n", "[y/n/w/b/t/v/?]"},
      {"file alone", {}, "enterSecurity 150\r\n", "[w/b/t/v/?]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs(Caller(), c.config);
    auto run = bbs.Start(c.args);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    EXPECT_TRUE(run->Screen().Contains(std::string(kMenuPrompt) + " " + c.keys));
    run->Type("n");
    EXPECT_TRUE(run->ExitsWith(10));
  }
}

TEST(DoorStart, HelpAndLeagueModesOnTheLocalConsole) {
  Bbs bbs;
  {
    auto run = bbs.StartWithArgs({"-help"});
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->WaitForText("Command Line Options:"));
    EXPECT_TRUE(run->WaitForText("/TOP [count]    - Top table count"));
    EXPECT_TRUE(run->WaitForText("/SOCKET [fd]    - Caller's socket"));
    EXPECT_TRUE(run->ExitsWith(10));
    // The list's last lines scroll the banner off a 25-row terminal.
    EXPECT_NE(run->Output().find("Popular BBS oneliner door"), std::string::npos);
  }
  // Without BBS.Cfg: not in a league.
  struct LeagueMode {
    const char* argument;
    const char* shown;
  };
  for (const LeagueMode& mode : {LeagueMode{"/Test", "Written results to Results.Txt"},
                                 LeagueMode{"-MAINT", "You are not currently in a league"}}) {
    SCOPED_TRACE(mode.argument);
    auto run = bbs.StartWithArgs({mode.argument});
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->WaitForText(mode.shown));
    EXPECT_TRUE(run->ExitsWith(10));
  }
  // Only as the first argument: after another option the kit answers with its own help.
  auto run = bbs.StartWithArgs({"/N", "1", "/HELP"});
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(1));
  // None of these touched the data files.
  EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));
}

// Each run that logs starts with one separator line naming the day, the program, the node and
// the run; the timed lines keep their form.
TEST(DoorStart, EachRunStartsTheLogWithADatedSeparator) {
  Bbs bbs;
  VisitAndLeave(bbs, {"/N", "2"});
  auto maintenance = bbs.StartWithArgs({"/MAINT"});
  ASSERT_NE(maintenance, nullptr);
  EXPECT_TRUE(maintenance->ExitsWith(10));

  const Date today = Today();
  char day[48];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", today.year, today.month, today.day);
  std::vector<std::string> separators;
  std::istringstream in(bbs.Read("Quillbrd.Log"));
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    if (line[0] == '>') {
      EXPECT_TRUE(std::regex_match(line, std::regex("> [ 12][0-9]:[0-5][0-9]:[0-5][0-9]  .*")))
          << line;
      EXPECT_FALSE(first) << "no separator before " << line;
      continue;
    }
    separators.push_back(
        std::regex_replace(line, std::regex(" [0-9]+\\.[0-9]+(b[0-9]+)?  "), " <version>  "));
  }
  EXPECT_EQ(separators, (std::vector<std::string>{
                            "--- " + std::string(day) + "  QUILLBOARD <version>  node 2  call ---",
                            "--- " + std::string(day) + "  QUILLBOARD <version>  /MAINT ---"}));
}

TEST(DoorStart, MissingConfigurationFileEndsInTheKit) {
  Bbs bbs;
  std::filesystem::remove(bbs.dir() / "Quillbrd.Cfg");
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));
}

}  // namespace
}  // namespace doortest

namespace doortest {
namespace {

// The environment of a sanitized door in which no single allocation may pass 256 MB: one that
// does fails as it would when memory runs out. (A plain build ignores it.)
std::vector<std::string> SmallAllocationsEnv() {
  std::string asan = "ASAN_OPTIONS=max_allocation_size=268435456:allocator_may_return_null=1";
  if (const char* current = std::getenv("ASAN_OPTIONS"); current != nullptr && *current) {
    asan += std::string(":") + current;
  }
  return {asan};
}

// A user file of 201 users whose header counts 0x7FFFFFFF: the door goes by the records the
// file holds, so it starts as usual and never reserves memory for two billion users.
TEST(DoorStart, DamagedUserCountIsTakenAsTheRecordsTheFileHolds) {
  std::vector<User> users = {{"Quillboard", "Quillboard"}, {"Ann Example", "Annie"}};
  users.push_back({"Top Writer", "", kAllRights, 900});
  for (int i = 3; i < 201; ++i) {
    users.push_back({"Writer " + std::to_string(i), "", 0x39, static_cast<std::uint16_t>(i % 7)});
  }
  Bytes file = UserFile(users);
  PutLe(file, 83, 0x7FFFFFFF, 4);
  Bbs bbs;
  bbs.Write("QuilUser.Dbf", file);

  auto run = bbs.Start({}, SmallAllocationsEnv());
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  EXPECT_TRUE(run->WaitForText("Top Writer"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  for (const std::string& line : bbs.Log()) {
    // A BBS outside any league has no BBS.Cfg, and the start says so every time.
    if (line != "Error: Can not open BBS.Cfg") {
      EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    }
  }
}

// A header count below or above the records the file holds: a new caller is added after the
// last record really there, the count is repaired with it and the log names both numbers; Old
// keeps his record and his oneliner still names him.
TEST(DoorStart, NewCallerGoesAfterTheLastRecordWhateverTheHeaderCounts) {
  for (const std::int32_t count : {1, 5000}) {
    SCOPED_TRACE(testing::Message() << "count " << count);
    Bytes file = UserFile({{"Quillboard", "Quillboard"}, {"Old", "Old", 0x39, 1}});
    PutLe(file, 83, static_cast<std::uint32_t>(count), 4);
    Bbs bbs;
    bbs.Write("QuilUser.Dbf", file);
    bbs.Write("QuilData.Dbf", DataFile().Slot(0, "old words", 7, 1, 0).TotalMessages(0, 1).bytes());
    VisitAndLeave(bbs);

    const Bytes users = bbs.Read("QuilUser.Dbf");
    ASSERT_EQ(users.size(), 87u + 3 * 114u);
    EXPECT_EQ(UserCount(users), 3);
    EXPECT_EQ(users.substr(0, 87 + 2 * 114).substr(87), file.substr(87));
    EXPECT_EQ(ReadUser(users, 2).name, "Ann Example");
    EXPECT_TRUE(ReadUser(users, 2).crcOk);
    EXPECT_EQ(bbs.Data().Writer(0), 1);
    const std::vector<std::string> log = bbs.Log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Warning: quiluser.dbf counts " + std::to_string(count) +
                            " users but holds 2 - the count is repaired"),
              log.end());
  }
}

}  // namespace
}  // namespace doortest
