// Files the door cannot write: at the start the door says so and ends with status 12 instead of
// taking a oneliner it cannot keep; a store that fails during the call is told to the caller.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

constexpr const char* kNotAvailable =
    "Sorry! - This door is not available at the moment, please tell the sysop";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::map<std::string, Bytes> Contents(const testkit::ScratchDir& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    files[entry.path().filename().string()] = testkit::ReadWholeFile(entry.path());
  }
  return files;
}

// The door as a BBS runs it under a user of its own: as nobody when the test runs as root, else
// as the test's user (whom the modes then keep out as well). Over pipes, so that standard error,
// where the sysop reads why, stays apart from the caller's screen.
std::unique_ptr<testkit::ProgramRun> StartAsBbsUser(Bbs& bbs) {
  testkit::ProgramOptions options;
  const std::string door = testkit::ReachableByEveryone(testkit::BuiltProgram("quillboard"));
  const std::vector<std::string> args = {"/D", bbs.dir().File("DOOR32.SYS")};
  if (geteuid() == 0) {
    options.program = kSetpriv;
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", door};
  } else {
    options.program = door;
  }
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.working_dir = bbs.dir().Path().string();
  options.channel = testkit::Channel::kPipes;
  options.feed = testkit::FeedMode::kCp437;
  std::string error;
  auto run = testkit::ProgramRun::Start(options, &error);
  EXPECT_NE(run, nullptr) << error;
  return run;
}

// "<path>: Permission denied (it runs as user <the door's user>": the start of each sysop's line.
std::string Denied(const std::string& what, const std::string& path) {
  const std::string user = geteuid() == 0 ? "nobody, uid 65534" : "";
  return "Error: The door cannot " + what + " " + path + ": Permission denied (it runs as user " +
         user;
}

TEST(UnwritableDoorDirectory, CallerToldSysopToldWhyAndStatus12) {
  if (geteuid() == 0 && access(kSetpriv, X_OK) != 0) {
    GTEST_SKIP() << "running as root without setpriv: no user to keep out";
  }
  struct Case {
    const char* what;
    mode_t folder;                 // the door directory's mode
    bool earlierFiles;             // data files and log from an earlier start by another user
    mode_t dataMode, logMode;      // their modes
    std::vector<std::string> why;  // (what, file) of each sysop's line, in order
    bool logged;                   // the lines reach the log
  };
  const Case cases[] = {
      {"a fresh folder owned by another user", 0555, false, 0, 0, {"folder"}, false},
      {"files of an earlier start",
       0555,
       true,
       0444,
       0666,
       {"QuilData.Dbf", "folder", "QuilUser.Dbf"},
       true},
      {"only the log", 0777, true, 0666, 0444, {"Quillbrd.Log"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    const std::string folder = bbs.dir().Path().string();
    if (c.earlierFiles) {
      bbs.Write("QuilData.Dbf", DataFile().UsesToday(3).bytes());
      bbs.Write("QuilUser.Dbf", UserFile({{"Quillboard", "Quillboard"}, {"Ann Example", "Annie"}}));
      bbs.Write("Quillbrd.Lck", "");
      bbs.Write("Quillbrd.Log", ">  8:00:00  an earlier call\r\n");
      for (const char* name : {"QuilData.Dbf", "QuilUser.Dbf", "Quillbrd.Lck"}) {
        ASSERT_EQ(chmod(bbs.dir().File(name).c_str(), c.dataMode), 0);
      }
      ASSERT_EQ(chmod(bbs.dir().File("Quillbrd.Log").c_str(), c.logMode), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
    const std::map<std::string, Bytes> before = Contents(bbs.dir());

    auto run = StartAsBbsUser(bbs);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->WaitForText(kNotAvailable));
    EXPECT_TRUE(run->ExitsWith(12));
    std::vector<std::string> errors;
    for (const std::string& name : c.why) {
      errors.push_back(name == "folder" ? Denied("create or replace files in", folder)
                                        : Denied("write", folder + "/" + name));
    }
    std::size_t at = 0;
    for (const std::string& error : errors) {
      at = run->Log().find(error, at);
      EXPECT_NE(at, std::string::npos) << error << "\nin:\n" << run->Log();
    }
    EXPECT_EQ(std::count(run->Log().begin(), run->Log().end(), '\n'),
              static_cast<std::ptrdiff_t>(errors.size()))
        << run->Log();

    // Nothing was written but the log's lines, and they say why.
    chmod(folder.c_str(), 0700);
    std::map<std::string, Bytes> after = Contents(bbs.dir());
    const std::vector<std::string> log = after.count("Quillbrd.Log")
                                             ? LogTexts(after.at("Quillbrd.Log"))
                                             : std::vector<std::string>();
    if (c.logged) {
      after["Quillbrd.Log"] = before.at("Quillbrd.Log");
    }
    EXPECT_EQ(after, before);
    for (const std::string& error : errors) {
      const bool found = std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line.rfind(error, 0) == 0;
      });
      EXPECT_EQ(found, c.logged) << error;
    }
    EXPECT_EQ(Contains(log, "Call ended, status 12"), c.logged);
  }
}

// flock needs no write permission: a lock file left by the sysop's own start stays usable.
TEST(UnwritableDoorDirectory, LockFileTheDoorMayOnlyReadIsEnough) {
  if (geteuid() == 0 && access(kSetpriv, X_OK) != 0) {
    GTEST_SKIP() << "running as root without setpriv: no user to keep out";
  }
  Bbs bbs;
  bbs.Write("Quillbrd.Lck", "");
  ASSERT_EQ(chmod(bbs.dir().File("Quillbrd.Lck").c_str(), 0444), 0);
  ASSERT_EQ(chmod(bbs.dir().Path().c_str(), 0777), 0);
  auto run = StartAsBbsUser(bbs);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  run->Send("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Log(), "");
  EXPECT_EQ(bbs.Data().UsesToday(), 1);
}

TEST(StoreFailingDuringTheCall, ReachesTheCallerAndTheLog) {
  struct Case {
    const char* blocked;  // the data file made a folder while the caller types
    const char* logLine;
    bool onWall;
  };
  const Case cases[] = {
      {"QuilData.Dbf", "Error: Writting oneliner to database failed", false},
      {"QuilUser.Dbf", "Error: Updating user record - Open() failed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    Bbs bbs(Caller(), "ONELINEFOREGROUNDCOLOUR cyan\r\n");
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText(kMenuPrompt));
    const Bytes wall = bbs.Read("QuilData.Dbf");
    std::filesystem::remove(bbs.dir() / c.blocked);
    std::filesystem::create_directory(bbs.dir() / c.blocked);
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
    run->Type("Nobody will read this");
    run->Key(keys::kEnter);
    ASSERT_TRUE(run->WaitForText("Sorry! - Your oneliner could not be saved"));
    ASSERT_TRUE(run->WaitForText("[ENTER]"));
    EXPECT_FALSE(run->HasExited());
    run->Key(keys::kEnter);
    EXPECT_TRUE(run->ExitsWith(10));
    EXPECT_TRUE(Contains(bbs.Log(), c.logLine));
    if (c.onWall) {
      EXPECT_EQ(bbs.Data().Text(0), "Nobody will read this");
    } else {
      std::filesystem::remove(bbs.dir() / c.blocked);
      EXPECT_FALSE(bbs.dir().Exists("QuilData.Stp"));
    }
  }
}

}  // namespace
}  // namespace doortest
