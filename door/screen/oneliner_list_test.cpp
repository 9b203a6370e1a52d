#include "door/screen/oneliner_list.h"

#include <gtest/gtest.h>

#include "door/config/random.h"
#include "door/screen/screen_test_support.h"
#include "door/screen/top_table.h"
#include "door/wall/wall_writers.h"

namespace {

using screen_test::DataFileBytes;
using screen_test::Slot;
using screen_test::User;
using screen_test::UserFileBytes;

constexpr char kDeleted[] = "\n\n[Deleted]\n\n";

class OnelinerListTest : public screen_test::ScreenTest {
 protected:
  void Load(const std::vector<Slot>& wall, const UserFileBytes& users) {
    DataFileBytes data;
    data.Wall(wall).UsesToday(1);
    WriteDataFiles(data, users);
    StartKit();
    LoadDataFiles();
    m_Call.DoorUserIndex = 0;
  }
  void Draw(WallView view) {
    m_Screen.ViewMode = view;
    ASSERT_EQ(Run([&] {
                LoadWallWriters(m_Call);
                DrawOnelinerList(m_Call, m_Screen.ViewMode);
              }),
              -1);
  }
  static UserFileBytes Users() {
    UserFileBytes users;
    users.Add(User{"Quillboard", "", 0})
        .Add(User{"Ann Example", "Annie", 3})
        .Add(User{"Bob", "", 1});
    return users;
  }
};

TEST_F(OnelinerListTest, ShowsTheNewestLinesThatFit) {
  std::vector<Slot> wall;
  for (int i = 0; i < 25; ++i) {
    wall.push_back(Slot{"slot " + std::to_string(i)});
  }
  Load(wall, Users());
  Draw(ViewText);
  // ONELINERLINES 20: rows 2 to 21 show slots 5 to 24, oldest on top; each line centred in a
  // 48-column field from column 2 ("slot 5": 6 characters from column 23).
  for (int row = 2; row <= 21; ++row) {
    const std::string text = "slot " + std::to_string(row + 3);
    const int column = 2 + 23 + 1 - static_cast<int>(text.size()) / 2;
    EXPECT_EQ(Text(row, column - 1, static_cast<int>(text.size()) + 2), "\"" + text + "\"")
        << Screen();
  }
  EXPECT_EQ(KitTestScreen().Row(22), "");
}

TEST_F(OnelinerListTest, TextViewQuotesAndCapitals) {
  Load({Slot{"Hello World", 4}, Slot{"Hello World", 7}, Slot{"HELLO", 12}}, Users());
  Draw(ViewText);
  // "Hello World" (11 characters) from column 21, its quotes at 20 and 32 in dark grey.
  EXPECT_EQ(Text(2, 20, 13), "\"Hello World\"");
  EXPECT_EQ(Attributes(2, 20, 13), (std::vector<int>{8, 15, 12, 4, 4, 4, 4, 15, 12, 4, 4, 4, 8}));
  // Light grey: capitals white, everything else light grey.
  EXPECT_EQ(Attributes(3, 21, 11), (std::vector<int>{15, 7, 7, 7, 7, 7, 15, 7, 7, 7, 7}));
  // Bright red counts as red; the two letters after a capital are taken with it.
  EXPECT_EQ(Attributes(4, 24, 5), (std::vector<int>{15, 12, 4, 15, 12}));
}

TEST_F(OnelinerListTest, WriterBbsAndDateViews) {
  Slot written{"first", 7, 1};
  written.day = 7;
  written.month = 3;
  written.year = 1996;
  written.hour = 9;
  written.minute = 5;
  written.second = 3;
  Load({written, Slot{"second", 7, -1}, Slot{"third", 7, 2}}, Users());

  Draw(ViewWriter);
  EXPECT_EQ(KitTestScreen().Row(2), std::string(20, ' ') + "Ann Example");
  EXPECT_EQ(KitTestScreen().Row(3), std::string(18, ' ') + "Unknown Writer");
  EXPECT_EQ(Text(4, 25, 3), "Bob");
  EXPECT_EQ(Cell(4, 24).character, ' ');  // no quotes outside the text view

  m_Call.Settings.HANDLES = true;
  Draw(ViewWriter);
  EXPECT_EQ(Text(2, 24, 5), "Annie");
  EXPECT_EQ(Text(4, 19, 14), "Unknown Writer");  // an empty handle has no fall-back here

  Draw(ViewBbs);
  EXPECT_EQ(Text(2, 19, 15), "Quill Point BBS");
  EXPECT_EQ(Text(4, 19, 15), "Quill Point BBS");

  Draw(ViewDateTime);
  EXPECT_EQ(Text(2, 17, 19), "07/03/1996 09:05.03");
}

TEST_F(OnelinerListTest, LinesFromTheEchoAreaShowTheirSourceWithOrWithoutALeague) {
  Slot echo{"from the echo", 7, 1, 1000};
  Slot unknown{"number unknown", 7, 1, 1001};
  Load({echo, unknown, Slot{"local", 7, 1, 0}}, Users());
  m_Call.EchoSourceName = [](std::int16_t bbs) {
    return bbs == 1000 ? std::string("Far Away") : std::string();
  };
  Draw(ViewBbs);
  EXPECT_EQ(Text(2, 22, 8), "Far Away") << Screen();
  EXPECT_EQ(Text(3, 21, 11), "Unknown BBS");
  EXPECT_EQ(Text(4, 19, 15), "Quill Point BBS");
  // In a league the league's numbers stay the league's; the echo's are above them.
  m_Call.InterBbsActive = true;
  m_Call.OwnNodeIndex = 0;
  m_Call.LeagueNodes.nodeCount = 2;
  m_Call.LeagueNodes.name = [](int slot) { return slot == 0 ? "Home Node" : "Other Node"; };
  Draw(ViewBbs);
  EXPECT_EQ(Text(2, 22, 8), "Far Away");
  EXPECT_EQ(Text(4, 22, 9), "Home Node");
}

TEST_F(OnelinerListTest, DeletedSlotInEveryView) {
  Load({Slot{"kept"}, Slot{kDeleted, 5, 1}}, Users());
  for (WallView view : {ViewText, ViewWriter, ViewBbs, ViewDateTime}) {
    Draw(view);
    // "[Deleted] - By the Sysop" (24 characters) from column 14, in the deleted colours.
    EXPECT_EQ(KitTestScreen().Row(3), std::string(13, ' ') + "[Deleted] - By the Sysop")
        << "view " << view;
    EXPECT_EQ(Cell(3, 14).attribute, 7);
  }
}

TEST_F(OnelinerListTest, EmptyAndControlCharacterTexts) {
  Load({Slot{""}, Slot{"bad\x1b[2Jtext\x07"}}, Users());
  Draw(ViewText);
  EXPECT_EQ(Text(2, 18, 17), "\"Unknown Message\"");
  EXPECT_EQ(Text(3, 19, 14), "\"bad [2Jtext \"");
}

TEST_F(OnelinerListTest, IncrementalAndRandomPatterns) {
  std::vector<Slot> wall;
  for (int i = 0; i < 12; ++i) {
    wall.push_back(Slot{"xx", 7});
  }
  Load(wall, Users());
  m_Call.Settings.ONELINEFOREGROUNDCOLOUR.Mode = OnelinerColourMode::IncrementalPattern;
  Draw(ViewText);
  for (int slot = 0; slot < 12; ++slot) {
    EXPECT_EQ(Cell(2 + slot, 25).attribute, slot % 8) << slot;
  }

  m_Call.Settings.ONELINEFOREGROUNDCOLOUR.Mode = OnelinerColourMode::RandomPattern;
  SeedRandom(m_Call.Random, 77);
  std::vector<int> expected;
  for (int slot = 0; slot < 12; ++slot) {
    expected.push_back(Random(m_Call.Random, 8));
  }
  SeedRandom(m_Call.Random, 77);
  Draw(ViewText);
  for (int slot = 0; slot < 12; ++slot) {
    EXPECT_EQ(Cell(2 + slot, 25).attribute, expected[slot]) << slot;
  }
}

TEST(WallBbsName, LeagueSlotsSwapOwnAndZero) {
  const auto node = [](int slot) {
    return slot == 4 ? std::string() : "Node " + std::to_string(slot);
  };
  struct Case {
    std::int16_t bbs;
    std::string shown;
  };
  // This BBS is slot 3 of a league of 6.
  const Case cases[] = {{0, "Node 3"},      {3, "Node 0"},      {5, "Node 5"},
                        {4, "Unknown BBS"}, {6, "Unknown BBS"}, {-1, "Unknown BBS"}};
  for (const Case& c : cases) {
    EXPECT_EQ(WallBbsName(c.bbs, true, 3, 6, node, "Here", "Unknown BBS"), c.shown) << c.bbs;
    EXPECT_EQ(WallBbsName(c.bbs, false, 3, 6, node, "Here", "Unknown BBS"), "Here") << c.bbs;
  }
}

TEST(WallDateTime, FixedWidthFields) {
  EXPECT_EQ(WallDateTime(7, 3, 1996, 9, 5, 3), "07/03/1996 09:05.03");
  EXPECT_EQ(WallDateTime(31, 12, 2024, 23, 59, 58), "31/12/2024 23:59.58");
}

}  // namespace
