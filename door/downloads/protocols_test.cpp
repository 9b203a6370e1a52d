#include "door/downloads/protocols.h"

#include <gtest/gtest.h>

#include "door/downloads/download_test_support.h"

namespace {

using download_test::DownloadTest;

TEST(Protocols, EntriesWithAKeyAreInUse) {
  ProtocolTable table;
  EXPECT_EQ(CountProtocols(table), 0);
  table.Entry(1).Key = 'Z';
  table.Entry(256).Key = 'x';
  std::strcpy(table.Entry(7).Description, "No key, not in use");
  EXPECT_EQ(CountProtocols(table), 2);
}

using SelectProtocolTest = DownloadTest;

TEST_F(SelectProtocolTest, MenuListsTheEntriesInUseInTableOrder) {
  SetProtocol(9, 'X', "Xmodem", "sx *F", 0x0E);
  SetProtocol(2, 'Z', "Zmodem", "sz *F");  // no colour: 15
  StartKit();
  KitTestType("qz");  // q is no protocol's key
  char chosen = 0;
  ASSERT_EQ(KitTestRun([&] { chosen = SelectProtocol(m_Call); }), -1);
  EXPECT_EQ(chosen, 'Z');
  const ShadowScreen& screen = KitTestScreen();
  EXPECT_EQ(screen.Row(1), "Select Protocol");
  EXPECT_EQ(screen.At(1, 1).attribute, 9);
  EXPECT_EQ(screen.Row(2), "");
  EXPECT_EQ(screen.Row(3), "[Z]  Zmodem");
  EXPECT_EQ(screen.At(3, 1).attribute, 15);
  EXPECT_EQ(screen.Row(4), "[X]  Xmodem");
  EXPECT_EQ(screen.At(4, 1).attribute, 0x0E);
  EXPECT_EQ(screen.Row(6), "Select:");
  EXPECT_EQ(screen.At(6, 1).attribute, 11);
  EXPECT_EQ(screen.CursorColumn(), 9);  // after "Select: "
}

TEST_F(SelectProtocolTest, KeysDifferingInCaseChooseTheFirstEntry) {
  SetProtocol(1, 'a', "Ascii", "ascii-send *F");
  SetProtocol(2, 'A', "Another", "other-send *F");
  StartKit();
  for (const char* typed : {"a", "A"}) {
    KitTestType(typed);
    char chosen = 0;
    ASSERT_EQ(KitTestRun([&] { chosen = SelectProtocol(m_Call); }), -1);
    EXPECT_EQ(chosen, 'a') << typed;
    EXPECT_EQ(KitTestScreen().Row(3), "[a]  Ascii");
    EXPECT_EQ(KitTestScreen().Row(4), "[A]  Another");
  }
}

TEST_F(SelectProtocolTest, WithoutProtocolsOnlyTheScreenIsCleared) {
  StartKit();
  KitTestRun([] { KitPutString("The wall"); });
  char chosen = 'x';
  ASSERT_EQ(KitTestRun([&] { chosen = SelectProtocol(m_Call); }), -1);
  EXPECT_EQ(chosen, 0);
  for (int row = 1; row <= ShadowScreen::kRows; ++row) {
    EXPECT_EQ(KitTestScreen().Row(row), "") << row;
  }
}

}  // namespace
