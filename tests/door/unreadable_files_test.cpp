// Files the door reads that stand there but cannot be read: a folder, a FIFO that nobody writes
// to, a file whose read fails. Each is taken as missing or unreadable by the rule for that file,
// with a log line that says why; none stops the door with a signal or holds it for ever.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/door_fixtures.h"
#include "tests/door/league_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

enum class Unreadable { kFolder, kFifo, kFailingRead };

struct Kind {
  Unreadable what;
  const char* name;
  const char* why;  // as the log says it
};

constexpr Kind kKinds[] = {
    {Unreadable::kFolder, "folder", "is a folder"},
    {Unreadable::kFifo, "FIFO", "is a FIFO"},
    // A regular file whose read fails with EIO: the first page of the reading process's memory.
    {Unreadable::kFailingRead, "failing read", "could not be read (Input/output error)"},
};

void PutInPlace(Bbs& bbs, const std::string& name, Unreadable what) {
  const std::filesystem::path path = bbs.dir() / name;
  std::filesystem::remove(path);
  switch (what) {
    case Unreadable::kFolder:
      ASSERT_TRUE(std::filesystem::create_directory(path));
      bbs.Write(name + "/inside", "kept");
      break;
    case Unreadable::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Unreadable::kFailingRead:
      std::filesystem::create_symlink("/proc/self/mem", path);
      break;
  }
}

bool LogHas(const Bbs& bbs, const std::string& line) {
  const std::vector<std::string> log = bbs.Log();
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Without its configuration or its drop file the door cannot run: the kit's message and
// status 0, as for a missing file, and nothing created.
TEST(UnreadableFiles, ConfigurationOrDropFileEndsAsAMissingOne) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"Quillbrd.Cfg", "Unable to access configuration file"},
                        Case{"DOOR32.SYS", "Unable to"}}) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(kind.name) + " as " + c.file);
      Bbs bbs;
      PutInPlace(bbs, c.file, kind.what);
      auto run = bbs.Start();
      ASSERT_NE(run, nullptr);
      EXPECT_TRUE(run->ExitsWith(0));
      EXPECT_NE(run->Output().find(c.message), std::string::npos) << run->Describe();
      EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));
      if (std::string(c.file) == "Quillbrd.Cfg") {
        EXPECT_TRUE(LogHas(bbs, std::string("Error: Quillbrd.Cfg ") + kind.why))
            << bbs.Read("Quillbrd.Log");
      }
    }
  }
}

// A display file that cannot be read gives the built-in screen, as a missing one does.
TEST(UnreadableFiles, DisplayFilesGiveTheBuiltInScreens) {
  for (const Kind& kind : kKinds) {
    for (const char* file : {"QuilMain.ANS", "QuilHelp.ANS", "QuilEntr.ANS"}) {
      SCOPED_TRACE(std::string(kind.name) + " as " + file);
      Bbs bbs(Caller(), "ONELINEFOREGROUNDCOLOUR bright cyan\r\n");
      PutInPlace(bbs, file, kind.what);
      auto run = bbs.Start();
      ASSERT_NE(run, nullptr);
      ASSERT_TRUE(WaitForMenu(*run));
      EXPECT_EQ(run->Screen().RowText(1, 18, 16), "QUILLBOARD v2.00");
      if (std::string(file) == "QuilHelp.ANS") {
        run->Type("?");
        ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
        EXPECT_EQ(run->Screen().RowText(10, 20, 33), "Y - Enter a oneliner (Security 0)");
        const std::size_t from = run->Output().size();
        run->Key(keys::kEnter);
        ASSERT_TRUE(WaitForMenu(*run, from));
      }
      if (std::string(file) == "QuilEntr.ANS") {
        run->Type("y");
        ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
        run->Type("Still here");
        run->Key(keys::kEnter);
        ASSERT_TRUE(run->ExitsWith(10));
        EXPECT_EQ(bbs.Data().Text(0), "Still here");
      } else {
        run->Type("n");
        EXPECT_TRUE(run->ExitsWith(10));
      }
      EXPECT_TRUE(LogHas(bbs, "Error: Display file " + std::string(file) + " " + kind.why))
          << bbs.Read("Quillbrd.Log");
    }
  }
}

// A bulletin that cannot be read shows nothing; the prompt after it and the menu come back.
TEST(UnreadableFiles, BulletinBeingViewedShowsNothing) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Bbs bbs;
    PutInPlace(bbs, "Writers.Ans", kind.what);
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Type("v");
    ASSERT_TRUE(run->WaitForText("Which Bulletin do you want to view?"));
    run->Type("1");
    run->Key(keys::kEnter);
    ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
    EXPECT_FALSE(run->Screen().Contains("Top Writers"));
    const std::size_t from = run->Output().size();
    run->Key(keys::kEnter);
    ASSERT_TRUE(WaitForMenu(*run, from));
    run->Type("n");
    EXPECT_TRUE(run->ExitsWith(10));
    EXPECT_TRUE(LogHas(bbs, std::string("Error: Display file Writers.Ans ") + kind.why))
        << bbs.Read("Quillbrd.Log");
  }
}

// A bad-words list that cannot be read filters nothing: the oneliner is stored as typed.
TEST(UnreadableFiles, BadWordsListKeepsTheOneliner) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Bbs bbs(Caller(), "ONELINEFOREGROUNDCOLOUR bright cyan\r\n");
    PutInPlace(bbs, "BadWords.Cfg", kind.what);
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
    run->Type("Darn it, what the heck");
    run->Key(keys::kEnter);
    ASSERT_TRUE(run->ExitsWith(10));
    const DataFile data = bbs.Data();
    EXPECT_EQ(data.TotalMessages(0), 1);
    EXPECT_EQ(data.Text(0), "Darn it, what the heck");
    EXPECT_EQ(ReadUser(bbs.Read("QuilUser.Dbf"), 1).messages, 1);
    EXPECT_TRUE(LogHas(bbs, std::string("Error: Bad words list BadWords.Cfg ") + kind.why +
                                " - oneliner not checked"))
        << bbs.Read("Quillbrd.Log");
    EXPECT_FALSE(LogHas(bbs, "Bad word found! - Corrected oneliner"));
  }
}

// The league's two files: the door runs without the league and logs why, as when they are
// missing (or, for a read that fails, damaged).
TEST(UnreadableFiles, LeagueFilesLeaveTheDoorOutsideTheLeague) {
  for (const Kind& kind : kKinds) {
    for (const char* file : {"BBS.Cfg", "InterBBS.Cfg"}) {
      SCOPED_TRACE(std::string(kind.name) + " as " + file);
      LeagueBbs bbs;
      PutInPlace(bbs, file, kind.what);
      auto run = bbs.Start();
      ASSERT_NE(run, nullptr);
      ASSERT_TRUE(WaitForMenu(*run));
      EXPECT_FALSE(run->Screen().Contains("InterBBS Mode Active"));
      run->Type("n");
      EXPECT_TRUE(run->ExitsWith(10));
      const char* verb = kind.what == Unreadable::kFailingRead ? "read" : "open";
      EXPECT_TRUE(LogHas(bbs, std::string("Error: Can not ") + verb + " " + file))
          << bbs.Read("Quillbrd.Log");
    }
  }
}

// A folder or FIFO in place of the log or the lock file is found by the start's check: the sysop
// is told why, the caller that the door is not available, and the door ends with status 12.
TEST(UnreadableFiles, LogOrLockThatIsNoFileEndsTheStart) {
  struct Case {
    const char* file;
    Unreadable what;
    const char* reason;
  };
  const Case cases[] = {
      {"Quillbrd.Log", Unreadable::kFolder, ": it is a folder, not a regular file"},
      {"Quillbrd.Log", Unreadable::kFifo, ": it is a FIFO, not a regular file"},
      {"Quillbrd.Lck", Unreadable::kFolder, ": it is a folder, not a regular file"},
      {"Quillbrd.Lck", Unreadable::kFifo, ": it is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + c.reason);
    Bbs bbs;
    PutInPlace(bbs, c.file, c.what);
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ExitsWith(12));
    const std::string& shown = run->Output();
    EXPECT_NE(shown.find(std::string(c.file) + c.reason), std::string::npos) << run->Describe();
    EXPECT_NE(shown.find("Sorry! - This door is not available at the moment"), std::string::npos);
    EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));
  }
}

}  // namespace
}  // namespace doortest
