// The main screen and the wall as the caller sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

using testkit::MakeAttr;

// Door user, the caller (5 oneliners), a long-named writer (12) and one who never wrote.
std::vector<User> FourUsers() {
  return {{"Quillboard", "Quillboard"},
          {"Ann Example", "Annie", 0x39, 5},
          {"Bartholomew Alexander Fitzgerald", "Bart", 0x39, 12},
          {"Zed Nobody", "Zed", 0x39, 0}};
}

std::string LineText(int slot) {
  char text[16];
  std::snprintf(text, sizeof text, "Line %02d", slot);
  return text;
}

// 25 oneliners written by Ann; today 3 uses (4 with this one) and 1 oneliner.
DataFile TwentyFiveOneliners() {
  DataFile data;
  for (int slot = 0; slot < 25; ++slot) {
    data.Slot(slot, LineText(slot), 7, 1, 0);
  }
  return data.TotalMessages(0, 25)
      .ResetMessages(0, 25)
      .TodayDate(Today())
      .UsesToday(3)
      .TodayMessages(1);
}

// The column where a text of length n starts on the wall with ONELINEX 2 and ONELINERLENGTH 46.
int WallColumn(int length) {
  return 2 + 46 / 2 + 1 - length / 2;
}

class MainScreenTest : public testing::Test {
 protected:
  // The door at its menu, or null (and a failure) when it did not get there.
  std::unique_ptr<testkit::ProgramRun> Visit(const std::string& config = "") {
    m_Bbs.SetConfig(config);
    auto run = m_Bbs.Start();
    if (run) {
      const testing::AssertionResult atMenu = WaitForMenu(*run);
      EXPECT_TRUE(atMenu);
      if (!atMenu) {
        run.reset();
      }
    }
    return run;
  }
  void Leave(testkit::ProgramRun& run) {
    run.Type("n");
    EXPECT_TRUE(run.ExitsWith(10));
  }
  // Waits until the wall line of row shows text at its centred place.
  testing::AssertionResult WallShows(testkit::ProgramRun& run, int row, const std::string& text) {
    return run.WaitUntil(
        [&](const testkit::VtermScreen& screen) {
          return screen.RowText(row, WallColumn(static_cast<int>(text.size())),
                                static_cast<int>(text.size())) == text;
        },
        "row " + std::to_string(row) + " showing " + text);
  }

  Bbs m_Bbs;
};

TEST_F(MainScreenTest, DefaultScreenTitleFrameTopTableAndCounters) {
  m_Bbs.Write("QuilUser.Dbf", UserFile(FourUsers()));
  m_Bbs.Write("QuilData.Dbf", TwentyFiveOneliners().bytes());
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  const testkit::VtermScreen& screen = run->Screen();

  // The title at row 1, column 18, swept dark to bright to dark in the default style.
  const std::string title = "QUILLBOARD v2.00";
  EXPECT_EQ(screen.RowText(1, 18, 16), title);
  const int colours[10] = {1, 9, 3, 11, 15, 15, 11, 3, 9, 1};
  const double step = 10.0 / 16;
  int k = 0;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(screen.AttrAt(1, 18 + i) & 0x0F, colours[k]) << "title position " << i;
    k = static_cast<int>(std::floor((i < 16 / 2 ? i + 2 : i + 1) * step));
  }

  // The built-in frame of the wall and the panel beside it.
  EXPECT_EQ(screen.CharAt(1, 1), 218);
  EXPECT_EQ(screen.CharAt(1, 50), 191);
  EXPECT_EQ(screen.CharAt(22, 1), 192);
  EXPECT_EQ(screen.CharAt(22, 50), 217);
  EXPECT_EQ(screen.CharAt(10, 1), 179);
  EXPECT_NE(screen.RowText(1).find("Coolest Writers!"), std::string::npos);
  EXPECT_EQ(screen.RowText(2, 52, 4), "[ 1]");
  EXPECT_EQ(screen.RowText(11, 52, 4), "[10]");
  EXPECT_NE(screen.RowText(14).find("Total Lines Written:"), std::string::npos);

  // The top table: most oneliners first, names cut to 16, counts right-aligned on column 78,
  // rows beyond the writers with no name and the count 0.
  EXPECT_EQ(screen.RowText(2, 57, 16), "Bartholomew Alex");
  EXPECT_EQ(screen.AttrAt(2, 57), MakeAttr(11, 0));
  EXPECT_EQ(screen.RowText(2, 77, 2), "12");
  EXPECT_EQ(screen.AttrAt(2, 78), MakeAttr(15, 0));
  EXPECT_EQ(screen.RowText(3, 57, 11), "Ann Example");
  EXPECT_EQ(screen.AttrAt(3, 57), MakeAttr(3, 0));
  EXPECT_EQ(screen.RowText(3, 77, 2), "05");
  EXPECT_EQ(screen.AttrAt(3, 78), MakeAttr(11, 0));
  for (int row = 4; row <= 11; ++row) {
    EXPECT_EQ(screen.CharAt(row, 78), '0') << "row " << row;
    EXPECT_EQ(screen.RowText(row, 57, 16).find_first_not_of(". "), std::string::npos)
        << "row " << row << ": " << screen.RowText(row);
  }

  // The three counters.
  EXPECT_EQ(screen.RowText(14, 74, 5), "00025");
  EXPECT_EQ(screen.RowText(15, 74, 4), "0005");
  EXPECT_EQ(screen.RowText(16, 54, 2), "25");  // 1 oneliner in 4 uses today
  EXPECT_EQ(screen.AttrAt(14, 74), MakeAttr(11, 0));
  Leave(*run);
}

// A user file of thousands of users with many equal counts and damaged records, HANDLES on:
// the table holds the ten best in user-file order among equals, under their handles, the caller
// under the alias the BBS gives now.
TEST_F(MainScreenTest, TopTableOfThousandsOfUsersWithTheCallersNewAlias) {
  std::vector<User> users = {{"Quillboard", "Quillboard"}};
  for (int i = 1; i < 3000; ++i) {
    users.push_back({"User " + std::to_string(i), i % 3 == 0 ? "" : "H" + std::to_string(i), 0x39,
                     static_cast<std::uint16_t>((i * 37) % 48)});
  }
  users[2500] = {"Ann Example", "Old Annie", 0x39, 48};
  users[10].messages = 60;
  users[1800].messages = 50;
  Bytes file = UserFile(users);
  for (const int damaged : {10, 1800}) {
    file[testkit::UserRecordAt(damaged) + 5] ^= 0x01;
  }
  m_Bbs.Write("QuilUser.Dbf", file);
  users[2500].handle = "Annie";

  std::vector<int> ranked;
  for (int i = 1; i < 3000; ++i) {
    if (i != 10 && i != 1800) {
      ranked.push_back(i);
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&](int a, int b) { return users[a].messages > users[b].messages; });

  auto run = Visit("HANDLES ON\r\n");
  ASSERT_NE(run, nullptr);
  const testkit::VtermScreen& screen = run->Screen();
  for (int row = 0; row < 10; ++row) {
    const User& user = users[ranked[row]];
    const std::string name = user.handle.empty() ? user.name : user.handle;
    const std::string count = std::to_string(user.messages);
    EXPECT_EQ(screen.RowText(2 + row, 57, static_cast<int>(name.size())), name) << row;
    EXPECT_EQ(screen.RowText(2 + row, 79 - static_cast<int>(count.size()),
                             static_cast<int>(count.size())),
              count)
        << row;
  }
  EXPECT_EQ(screen.RowText(2, 57, 5), "Annie");
  Leave(*run);
}

TEST_F(MainScreenTest, DisplayFileReplacesTheBuiltInBackground) {
  m_Bbs.Write("QUILMAIN.ANS",
              "\x1b[2J\x1b[5;60HMY OWN BACKGROUND\x1a"
              "SAUCE00 not shown");
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  const testkit::VtermScreen& screen = run->Screen();
  EXPECT_EQ(screen.RowText(5, 60, 17), "MY OWN BACKGROUND");
  EXPECT_FALSE(screen.Contains("SAUCE00"));
  EXPECT_FALSE(screen.Contains("Coolest Writers!"));
  EXPECT_NE(screen.CharAt(22, 1), 192);
  // Drawn over it at their places all the same.
  EXPECT_EQ(screen.RowText(1, 18, 16), "QUILLBOARD v2.00");
  EXPECT_EQ(screen.RowText(14, 74, 5), "00000");
  Leave(*run);
}

TEST_F(MainScreenTest, WallShowsTheNewestOnelinersInEachView) {
  DataFile data = TwentyFiveOneliners();
  data.Slot(10, "Hello World", 2, 1, 0);
  data.Slot(11, "No writer", 7, -1, 0);
  data.Slot(12, kDeletedMarker, 5, 2, 0);
  data.Slot(13, "Late one", 7, 2, 0, {1996, 7, 3}, {9, 5, 3, 0});
  m_Bbs.Write("QuilUser.Dbf", UserFile(FourUsers()));
  m_Bbs.Write("QuilData.Dbf", data.bytes());
  auto run = Visit();
  ASSERT_NE(run, nullptr);
  const testkit::VtermScreen& screen = run->Screen();

  // 25 stored and ONELINERLINES 20: slots 5 to 24 on rows 2 to 21, each between quotes.
  EXPECT_EQ(screen.RowText(2, WallColumn(7) - 1, 9), "\"" + LineText(5) + "\"");
  EXPECT_EQ(screen.RowText(21, WallColumn(7) - 1, 9), "\"" + LineText(24) + "\"");
  EXPECT_FALSE(screen.Contains(LineText(4)));
  EXPECT_EQ(screen.AttrAt(2, WallColumn(7) - 1), MakeAttr(8, 0));
  EXPECT_EQ(screen.AttrAt(2, WallColumn(7)), MakeAttr(15, 0));     // L: a capital, white
  EXPECT_EQ(screen.AttrAt(2, WallColumn(7) + 1), MakeAttr(7, 0));  // colour 7 stays grey

  // Slot 10 on row 7: capitals white, the letter after each bright, the rest plain green.
  const int row = 7;
  const int c = WallColumn(11);
  ASSERT_EQ(screen.RowText(row, c, 11), "Hello World");
  const int expected[11] = {15, 10, 2, 2, 2, 2, 15, 10, 2, 2, 2};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(screen.AttrAt(row, c + i), MakeAttr(expected[i], 0)) << "position " << i;
  }

  const std::string deleted = "[Deleted] - By the Sysop";
  EXPECT_TRUE(WallShows(*run, 9, deleted));
  EXPECT_EQ(screen.AttrAt(9, WallColumn(24)), MakeAttr(7, 0));

  // Each view key switches the wall directly; the same key again goes back to the texts.
  struct Step {
    const char* key;  // typed before looking, or empty
    int row;
    std::string text;
  };
  const Step steps[] = {
      {"w", 2, "Ann Example"},
      {"", 8, "Unknown Writer"},
      {"", 10, "Bartholomew Alexander Fitzgerald"},
      {"b", 2, "The Test Board"},
      {"t", 2, "07/03/1996 09:05.03"},
      {"", 10, "07/03/1996 09:05.03"},
      {"t", 2, LineText(5)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("after key '") + step.key + "', row " + std::to_string(step.row));
    const std::size_t from = run->Output().size();
    run->Type(step.key);
    if (*step.key) {
      ASSERT_TRUE(WaitForMenu(*run, from));
    }
    ASSERT_TRUE(WallShows(*run, step.row, step.text));
    ASSERT_TRUE(WallShows(*run, 9, deleted));
  }
  Leave(*run);
}

TEST_F(MainScreenTest, IncrementalAndRandomColourPatterns) {
  DataFile data;
  for (int slot = 0; slot < 25; ++slot) {
    data.Slot(slot, "line " + std::to_string(slot), 7, 1, 0);
  }
  m_Bbs.Write("QuilData.Dbf", data.TotalMessages(0, 25).bytes());

  auto run = Visit("ONELINEFOREGROUNDCOLOUR IncrementalPattern\r\n");
  ASSERT_NE(run, nullptr);
  for (int slot = 5; slot < 25; ++slot) {
    const std::string text = "line " + std::to_string(slot);
    const int row = 2 + slot - 5;
    ASSERT_EQ(run->Screen().RowText(row, WallColumn(text.size()), text.size()), text);
    EXPECT_EQ(run->Screen().AttrAt(row, WallColumn(text.size())), MakeAttr(slot % 8, 0))
        << "slot " << slot;
  }
  Leave(*run);

  run = Visit("ONELINEFOREGROUNDCOLOUR RANDOMPATTERN\r\n");
  ASSERT_NE(run, nullptr);
  std::set<int> seen;
  for (int slot = 5; slot < 25; ++slot) {
    const std::string text = "line " + std::to_string(slot);
    const int row = 2 + slot - 5;
    const std::uint8_t attr = run->Screen().AttrAt(row, WallColumn(text.size()));
    EXPECT_LT(attr, 8) << "slot " << slot;
    seen.insert(attr);
  }
  EXPECT_GT(seen.size(), 1u);  // twenty lines in one colour: one chance in 8^19
  Leave(*run);
}

}  // namespace
}  // namespace doortest
