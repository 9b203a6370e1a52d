#include "door/screen/main_screen.h"

#include <gtest/gtest.h>

#include "door/screen/screen_test_support.h"
#include "door/screen/top_table.h"
#include "door/wall/top_writers.h"
#include "door/wall/wall_writers.h"

namespace {

using screen_test::DataFileBytes;
using screen_test::Slot;
using screen_test::User;
using screen_test::UserFileBytes;

class MainScreenTest : public screen_test::ScreenTest {
 protected:
  void SetUpCall() {
    std::vector<Slot> wall;
    for (int i = 0; i < 25; ++i) {
      wall.push_back(Slot{"Oneliner number " + std::to_string(i), 7, 1});
    }
    DataFileBytes data;
    data.Wall(wall).UsesToday(4).TodayMessages(3);
    UserFileBytes users;
    users.Add(User{"Quillboard", "", 40})
        .Add(User{"Ann Example", "Ann", 7})
        .Add(User{"Bartholomew Longname-Smith", "", 12})
        .Add(User{"Cy", "", 0});
    WriteDataFiles(data, users);
    StartKit();
    LoadDataFiles();
    m_Call.DoorUserIndex = 0;
    m_Call.CallerIndex = 1;
    m_Call.CallerMessages = 7;
    ASSERT_EQ(Run([&] {
                BuildTopTable(m_Call, KitLogSink());
                LoadWallWriters(m_Call);
                DrawMainScreen(m_Call, m_Screen);
              }),
              -1);
  }
};

TEST_F(MainScreenTest, BuiltInScreenWithTitleTableAndCounters) {
  SetUpCall();
  // The title in the sweep colours at row 1, column 18.
  EXPECT_EQ(Text(1, 18, 16), "QUILLBOARD v2.00") << Screen();
  EXPECT_EQ(Attributes(1, 18, 16),
            (std::vector<int>{1, 9, 9, 3, 11, 11, 15, 15, 15, 15, 11, 11, 3, 9, 9, 1}));
  EXPECT_EQ(Text(22, 15, 22), "(C) QUILLBOARD authors");

  // The wall's frame with its gaps.
  struct Corner {
    int row, column, character;
  };
  for (const Corner& c :
       {Corner{1, 1, 218}, Corner{1, 17, 180}, Corner{1, 34, 195}, Corner{1, 50, 191},
        Corner{9, 1, 179}, Corner{9, 50, 179}, Corner{22, 1, 192}, Corner{22, 14, 180},
        Corner{22, 37, 195}, Corner{22, 50, 217}, Corner{12, 52, 196}, Corner{22, 79, 196}}) {
    EXPECT_EQ(Cell(c.row, c.column).character, c.character) << c.row << "," << c.column;
  }
  EXPECT_EQ(Text(1, 58, 16), "Coolest Writers!");
  EXPECT_EQ(Text(11, 52, 4), "[10]");
  EXPECT_EQ(Text(14, 52, 21), "Total Lines Written: ");
  EXPECT_EQ(Text(17, 53, 26), "today have written a line!");

  // Top table: names cut to 16, the first bright; counts right-aligned on column 78, the first
  // white; the door's own record left out; rows past the users show no name and 0.
  EXPECT_EQ(Text(2, 57, 17), "Bartholomew Long.");
  EXPECT_EQ(Cell(2, 57).attribute, 11);
  EXPECT_EQ(Text(2, 77, 2), "12");
  EXPECT_EQ(Cell(2, 77).attribute, 15);
  EXPECT_EQ(Text(3, 57, 12), "Ann Example.");
  EXPECT_EQ(Cell(3, 57).attribute, 3);
  EXPECT_EQ(Text(3, 78, 1), "7");
  EXPECT_EQ(Cell(3, 78).attribute, 11);
  for (int row = 4; row <= 11; ++row) {
    EXPECT_EQ(Text(row, 57, 16), std::string(16, '.')) << row;
    EXPECT_EQ(Text(row, 78, 1), "0") << row;
  }

  // Counters: all oneliners, the caller's own, the share of today's callers who wrote.
  EXPECT_EQ(Text(14, 74, 5), "00025");
  EXPECT_EQ(Cell(14, 74).attribute, 11);
  EXPECT_EQ(Text(15, 74, 4), "0007");
  EXPECT_EQ(Text(16, 54, 2), "75");

  // The wall starts with slot 5 of 25.
  EXPECT_EQ(Text(2, 17, 20), "\"Oneliner number 5\" ");
}

TEST_F(MainScreenTest, DisplayFileIsTheBackground) {
  ASSERT_TRUE(m_Dir.WriteFile("QUILMAIN.ANS",
                              "\x1b[2J\x1b[24;1HBACKGROUND ART\x1a"
                              "after eof"));
  SetUpCall();
  EXPECT_EQ(KitTestScreen().Row(24), "BACKGROUND ART");
  EXPECT_EQ(Cell(1, 1).character, ' ');
  EXPECT_EQ(Text(1, 18, 16), "QUILLBOARD v2.00");
  EXPECT_EQ(Text(14, 74, 5), "00025");
  EXPECT_EQ(Text(2, 77, 2), "12");
}

TEST_F(MainScreenTest, SwitchedOffPartsAreNotDrawn) {
  m_Call.Settings.TOPTABLE = false;
  m_Call.Settings.TOTALLINES = false;
  m_Call.Settings.YOURLINES = false;
  m_Call.Settings.PERCENTAGE = false;
  SetUpCall();
  EXPECT_EQ(Text(2, 57, 16), std::string(16, '.'));
  EXPECT_EQ(Text(2, 75, 4), "0000");
  EXPECT_EQ(Text(14, 73, 7), "[     ]");
  EXPECT_EQ(Text(15, 73, 6), "[    ]");
  EXPECT_EQ(Text(16, 53, 4), "[  ]");
}

TEST_F(MainScreenTest, BetaTitleStartsOneColumnLeft) {
  Kit().ProgramVersion = "2.00b3";
  SetUpCall();
  EXPECT_EQ(Text(1, 17, 18), "QUILLBOARD v2.00b3");
  Kit().ProgramVersion = "2.00 beta 3";
  SetUpCall();
  EXPECT_EQ(Text(1, 17, 23), "QUILLBOARD v2.00 beta 3");
}

TEST_F(MainScreenTest, EnterScreenFramesTheField) {
  StartKit();
  ASSERT_EQ(Run([&] { DrawEnterScreen(m_Call); }), -1);
  // ONELINERLENGTH 46 on row 12: the frame from column 16 to 65, the dots from 18 to 63.
  EXPECT_EQ(Cell(11, 16).character, 218);
  EXPECT_EQ(Text(11, 17, 48), std::string(48, '\xC4'));
  EXPECT_EQ(Cell(11, 65).character, 191);
  EXPECT_EQ(Cell(11, 16).attribute, 1);
  EXPECT_EQ(Text(12, 17, 48), "\"" + std::string(46, '.') + "\"");
  EXPECT_EQ(Cell(12, 17).attribute, 8);
  EXPECT_EQ(Cell(13, 16).character, 192);
  EXPECT_EQ(Cell(13, 65).character, 217);
  // The banner over it and the tagline swept with a blank after each letter.
  EXPECT_EQ(Text(6, 23, 6), "W r i ");
  EXPECT_EQ(Cell(3, 3).character, 219);
  EXPECT_EQ(Cell(3, 3).attribute, 9 + 16 * 1);
}

TEST_F(MainScreenTest, EnterScreenDisplayFileReplacesIt) {
  ASSERT_TRUE(m_Dir.WriteFile("QuilEntr.ans", "\x1b[2J\x1b[5;5HTYPE HERE"));
  StartKit();
  ASSERT_EQ(Run([&] { DrawEnterScreen(m_Call); }), -1);
  EXPECT_EQ(Text(5, 5, 9), "TYPE HERE");
  EXPECT_EQ(Cell(11, 16).character, ' ');
}

}  // namespace
