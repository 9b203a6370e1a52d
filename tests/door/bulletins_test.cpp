// The bulletins as a BBS and its callers meet them: written at every end of a call that reached
// the menu (carrier loss too), not written by a call that ended before, whole when two nodes end
// at once, and shown by the view key in the next call.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/door_fixtures.h"
#include "tests/support/golden_notation.h"

namespace doortest {
namespace {

using testkit::keys::kEnter;

// The order must match ExpectedBulletins, as the two lists are compared place by place;
// Writers.Asc has to stay first for the test that keeps an old bulletin.
const char* const kBulletinFiles[] = {"Writers.Asc",  "Writers.Ans",  "Writers.Avt",
                                      "!Writers.Asc", "!Writers.Ans", "!Writers.Avt"};

// The user file the bulletin fixtures are typed for: Ann 5, Bob 2, Cyril, a user without a
// name and Dee, none of whom wrote, after the door's own record.
Bytes FixtureUsers() {
  // Cyril stands between Ann and Bob, so the writers are not simply the first records. Three
  // callers have a count of 0, but only Cyril and Dee are expected among the non-writers: the
  // record without a name is left out.
  return UserFile({{"Quillboard", "Quillboard"},
                   {"Ann", "", kAllRights, 5},
                   {"Cyril", "", kAllRights, 0},
                   {"Bob", "", kAllRights, 2},
                   {"", "", kAllRights, 0},
                   {"Dee", "", kAllRights, 0}});
}

// Name and alias are the same, so the tests do not depend on which of the two the door goes by.
Caller Named(const std::string& name) {
  Caller caller;
  caller.name = name;
  caller.alias = name;
  return caller;
}

// The golden files hold the result for FixtureUsers; a change to those users needs new golden
// files.
std::vector<std::string> ExpectedBulletins() {
  return {testkit::BulletinGolden("top_writers.asc.golden"),
          testkit::BulletinGolden("top_writers.ans.golden"),
          testkit::BulletinGolden("top_writers.avt.golden"),
          testkit::BulletinGolden("non_writers.asc.golden"),
          testkit::BulletinGolden("non_writers.ans.golden"),
          testkit::BulletinGolden("non_writers.avt.golden")};
}

// A bulletin that does not exist gives an empty string, which keeps the six places aligned with
// the expected list.
std::vector<std::string> Bulletins(const Bbs& bbs) {
  std::vector<std::string> files;
  for (const char* name : kBulletinFiles) {
    files.push_back(bbs.Read(name));
  }
  return files;
}

TEST(Bulletins, CarrierLossAfterTheMenuWritesThem) {
  Bbs bbs(Named("Cyril"));
  bbs.Write("QuilUser.Dbf", FixtureUsers());
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->HangUp();
  EXPECT_TRUE(run->ExitsWith(2));
  // Compared only after the exit, because the files are written while the call is ending.
  EXPECT_EQ(Bulletins(bbs), ExpectedBulletins());
}

TEST(Bulletins, TimeOutAtTheMenuWritesThem) {
  // Nothing is typed after the menu appears, so the inactivity limit ends the call; status 4 tells
  // this end from the carrier loss, which gives 2.
  Bbs bbs(Named("Cyril"), "INACTIVITYTIMEOUT 1\r\n");
  bbs.Write("QuilUser.Dbf", FixtureUsers());
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_TRUE(run->ExitsWith(4));
  EXPECT_EQ(Bulletins(bbs), ExpectedBulletins());
  // The progress texts went to the caller as the files were written.
  EXPECT_NE(run->Output().find("Generating Non Writers Avatar Bulletin"), std::string::npos);
}

TEST(Bulletins, CallEndedBeforeTheMenuWritesNone) {
  Caller plain = Named("Cyril");
  // Emulation 0 makes the door turn the caller away with its ANSI message and status 12, before
  // any menu.
  plain.emulation = 0;
  Bbs bbs(plain);
  bbs.Write("QuilUser.Dbf", FixtureUsers());
  // An existing file shows that the call leaves old bulletins alone; the five others show that it
  // creates none.
  bbs.Write("Writers.Asc", "the old bulletin");
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText("Sorry! - This door is only available using ANSI graphics"));
  EXPECT_TRUE(run->ExitsWith(12));
  std::vector<std::string> untouched(6);
  untouched[0] = "the old bulletin";
  EXPECT_EQ(Bulletins(bbs), untouched);
}

TEST(Bulletins, TwoNodesEndingAtOnceLeaveWholeFiles) {
  Bbs bbs(Named("Cyril"));
  bbs.Write("QuilUser.Dbf", FixtureUsers());
  // The second node has its own drop file and caller but shares the directory, so both calls write
  // the same six files.
  bbs.Write("node2/DOOR32.SYS", Door32Sys(Named("Dee")));
  // Repeating gives the two endings more chances to overlap, and from the second round on the
  // files are replaced rather than created.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto first = bbs.Start();
    auto second = bbs.StartWithArgs({"/D", (bbs.dir() / "node2/DOOR32.SYS").string()});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both menus must be up before either line drops; otherwise one call could be over before the
    // other gets that far.
    ASSERT_TRUE(WaitForMenu(*first));
    ASSERT_TRUE(WaitForMenu(*second));
    first->HangUp();
    second->HangUp();
    EXPECT_TRUE(first->ExitsWith(2));
    EXPECT_TRUE(second->ExitsWith(2));
    EXPECT_EQ(Bulletins(bbs), ExpectedBulletins());
  }
  // No temporary file is left beside them.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(bbs.dir().Path())) {
    const std::string name = entry.path().filename().string();
    // Leaving out the first letters matches names with and without the "!", and also a leftover
    // whose name contains a bulletin's name.
    if (name.find("riters") != std::string::npos) {
      names.push_back(name);
    }
  }
  // Directory order is unspecified, so the names are sorted; "!" comes before "W".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"!Writers.Ans", "!Writers.Asc", "!Writers.Avt",
                                             "Writers.Ans", "Writers.Asc", "Writers.Avt"}));
}

TEST(Bulletins, ViewKeyShowsTheBulletinOfThePreviousCall) {
  Bbs bbs(Named("Cyril"));
  bbs.Write("QuilUser.Dbf", FixtureUsers());
  {
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Type("n");
    ASSERT_TRUE(run->ExitsWith(10));
  }
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  const std::string wall = run->Screen().RowText(2);

  run->Type("v");
  ASSERT_TRUE(run->WaitForText("Which Bulletin do you want to view? [1, 2]"));
  run->Type("1");
  run->Key(kEnter);
  ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
  const testkit::VtermScreen& screen = run->Screen();
  const int title = screen.FindRow("QUILLBOARD Top Writers");
  ASSERT_GT(title, 0) << screen.Dump();
  EXPECT_EQ(screen.RowText(title, 30, 22), "QUILLBOARD Top Writers");
  EXPECT_EQ(screen.RowText(title + 3, 15, 50), "Username" + std::string(33, ' ') + "Oneliners");
  EXPECT_EQ(screen.RowText(title + 5, 15, 50), "Ann" + std::string(46, ' ') + "5");
  EXPECT_EQ(screen.RowText(title + 6, 15, 50), "Bob" + std::string(46, ' ') + "2");
  EXPECT_TRUE(screen.Contains("2 users have written a oneliner"));
  EXPECT_FALSE(screen.Contains("Cyril"));
  run->Key(kEnter);
  ASSERT_TRUE(run->WaitForTextGone("Press [ENTER] to continue"));
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_EQ(run->Screen().RowText(2), wall);  // the main screen is back

  run->Type("v2");
  run->Key(kEnter);
  ASSERT_TRUE(run->WaitForText("QUILLBOARD Non Writers"));
  EXPECT_TRUE(run->Screen().Contains("Cyril"));
  EXPECT_TRUE(run->Screen().Contains("Dee"));
  EXPECT_TRUE(run->Screen().Contains("2 users have not written a oneliner"));
  // The prompt clears what was typed before it: Enter only once it shows.
  ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
  run->Key(kEnter);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  const std::vector<std::string> log = bbs.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "User viewing bulletin 0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "User viewing bulletin 1"), 1);
}

}  // namespace
}  // namespace doortest
