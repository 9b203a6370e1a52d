#include "console/window/fake_console.h"

#include <gtest/gtest.h>

TEST(FakeConsoleTest, WindowRestrictsOutputToItsRows) {
  FakeConsole console;
  console.SetAttr(0x1E);
  console.GotoXY(5, 2);
  console.PutText("top");
  console.SetWindow(10, 25);
  console.SetAttr(0x07);
  console.GotoXY(3, 1);
  console.PutText("inside");
  console.GotoXY(1, 17);  // screen row 26: outside
  console.PutText("lost");
  console.GotoXY(78, 16);
  console.PutText("edge");
  EXPECT_EQ(console.RowText(2), "    top");
  EXPECT_EQ(console.AttrAt(2, 5), 0x1E);
  EXPECT_EQ(console.RowText(10), "  inside");
  EXPECT_EQ(console.RowText(25, 78, 3), "edg");
  console.SetAttr(0x10);
  console.ClearWindow();
  EXPECT_EQ(console.RowText(10), "");
  EXPECT_EQ(console.AttrAt(10, 1), 0x10);
  EXPECT_EQ(console.RowText(2), "    top");
  EXPECT_EQ(console.CursorRow(), 10);
  EXPECT_EQ(console.CursorCol(), 1);
}

TEST(FakeConsoleTest, ScriptedKeysThenEndOfInput) {
  FakeConsole console;
  console.Type("a\r");
  console.Press(kKeyExtended);
  console.Press(kScanDelete);
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), kKeyEnter);
  EXPECT_EQ(console.ReadKey(), kKeyExtended);
  EXPECT_EQ(console.ReadKey(), kScanDelete);
  EXPECT_EQ(console.ReadKey(), kKeyEndOfInput);
  EXPECT_EQ(console.ReadKey(), kKeyEndOfInput);
}

TEST(FakeConsoleTest, StepsRunBetweenKeys) {
  FakeConsole console;
  int ran = 0;
  console.Type("a");
  console.Then([&] { ++ran; });
  console.Type("b");
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(console.ReadKey(), 'b');
  EXPECT_EQ(ran, 1);
}
