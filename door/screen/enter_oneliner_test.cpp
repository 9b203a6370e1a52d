#include "door/screen/enter_oneliner.h"

#include <gtest/gtest.h>

#include <cstring>

#include "door/screen/screen_test_support.h"

namespace {

class EnterOnelinerTest : public screen_test::ScreenTest {
 protected:
  struct Entry {
    bool entered = false;
    char text[kOnelinerBufferSize] = {};
    std::int16_t colour = -1;
    DosDate date;
    DosTime time;
  };
  Entry Enter(const std::string& keys) {
    KitTestType(keys);
    Entry entry;
    EXPECT_EQ(Run([&] {
                entry.entered =
                    EnterOneliner(m_Call, entry.text, &entry.colour, &entry.date, &entry.time);
              }),
              -1);
    return entry;
  }
};

TEST_F(EnterOnelinerTest, TypedOnelinerWithTheFixedColour) {
  m_Call.Settings.ONELINEFOREGROUNDCOLOUR.Fixed = 5;
  StartKit();
  const Entry entry = Enter("Hello there\r");
  EXPECT_TRUE(entry.entered);
  EXPECT_STREQ(entry.text, "Hello there");
  EXPECT_EQ(entry.colour, 5);
  EXPECT_FALSE(entry.date.IsUnset());
  EXPECT_EQ(Text(9, 28, 25), "Enter your Oneliner below");
  EXPECT_EQ(Cell(9, 28).attribute, 11);
  // The field of 46 positions starts at column 41 - 23.
  EXPECT_EQ(Text(12, 18, 11), "Hello there");
  EXPECT_TRUE(Logged("User entered a oneliner"));
  EXPECT_TRUE(Logged("Checking oneliner against bad words list"));
  EXPECT_FALSE(Logged("Bad word found! - Corrected oneliner"));
}

TEST_F(EnterOnelinerTest, FieldPlaceFollowsTheLength) {
  for (int length : {76, 1}) {
    SCOPED_TRACE(length);
    m_Call.Settings.ONELINERLENGTH = static_cast<std::int16_t>(length);
    StartKit();
    const Entry entry = Enter("ab\r");
    EXPECT_TRUE(entry.entered);
    const int column = 41 - length / 2;
    EXPECT_EQ(Cell(12, column).character, 'a');
    EXPECT_STREQ(entry.text, length == 1 ? "a" : "ab");
    KitTestStop();
  }
}

TEST_F(EnterOnelinerTest, EmptyFieldEntersNothing) {
  StartKit();
  for (const char* keys : {"\r", "abc\b\b\b\r", "\x1b"}) {
    SCOPED_TRACE(keys);
    const Entry entry = Enter(keys);
    EXPECT_FALSE(entry.entered);
    EXPECT_STREQ(entry.text, "");
  }
  EXPECT_FALSE(Logged("User entered a oneliner"));
}

TEST_F(EnterOnelinerTest, BadWordsAreCorrected) {
  ASSERT_TRUE(m_Dir.WriteFile("BadWords.Cfg", "darn\r\nheck   gosh golly ; comment\r\n"));
  StartKit();
  const Entry entry = Enter("Darn it, what the heck\r");
  EXPECT_TRUE(entry.entered);
  EXPECT_STREQ(entry.text, "**** it, what the gosh golly");
  EXPECT_TRUE(Logged("Bad word found! - Corrected oneliner"));
}

TEST_F(EnterOnelinerTest, ControlCharactersBecomeBlanks) {
  StartKit();
  const Entry entry = Enter(
      "a\x01"
      "b\x7f"
      "c\r");
  ASSERT_TRUE(entry.entered);
  for (const char* c = entry.text; *c != '\0'; ++c) {
    EXPECT_GE(static_cast<unsigned char>(*c), 0x20);
    EXPECT_NE(*c, '\x7f');
  }
}

TEST_F(EnterOnelinerTest, ColourSelectionKeys) {
  StartKit();
  struct Case {
    std::string keys;
    int colour;
  };
  const std::string right = "\x1b[C";
  const std::string left = "\x1b[D";
  const Case cases[] = {
      {"\r", 1},
      {right + right + "\r", 3},
      {left + "\r", 7},  // left of blue wraps to light grey
      {left + right + "\r", 1},
      {right + right + right + right + right + right + right + "\r", 1},  // and back to blue
      // A zero byte is no key on this kit (it drops NUL), so a scan code after it is a plain
      // key and ignored.
      {std::string("\0\x4D\r", 3), 1},
      {"\x1bx" + right + "\r", 2},  // Escape and anything but [ is ignored
      {"\x1b[A\x1b[Bq" + right + "\r", 2},
      {"\x1b\r", 1},  // Escape then Enter ends the choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    KitTestType(c.keys);
    int colour = -1;
    ASSERT_EQ(Run([&] { colour = ReadColourChoice(m_Call.Settings); }), -1);
    EXPECT_EQ(colour, c.colour);
  }
}

TEST_F(EnterOnelinerTest, ColourSelectionScreen) {
  StartKit();
  KitTestType("\x1b[C\r");
  ASSERT_EQ(Run([&] {
              DrawColourChoices(m_Call.Settings);
              ReadColourChoice(m_Call.Settings);
            }),
            -1);
  EXPECT_EQ(Text(16, 27, 27), "Select your Oneliner colour");
  // Seven swatches on row 19, each five blanks on its background; the choice in brackets.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(Cell(19, 8 * i + 7).attribute, 16 * i) << i;
    EXPECT_EQ(Cell(19, 8 * i + 11).attribute, 16 * i) << i;
  }
  EXPECT_EQ(Cell(19, 14).character, ' ');
  EXPECT_EQ(Cell(19, 20).character, ' ');
  EXPECT_EQ(Cell(19, 22).character, '[');
  EXPECT_EQ(Cell(19, 28).character, ']');
  EXPECT_EQ(Cell(19, 22).attribute, 15);
  EXPECT_EQ(Text(21, 33, 15), "[\x11/\x10] to select");
  EXPECT_EQ(Cell(21, 34).attribute, 8);
}

TEST_F(EnterOnelinerTest, UserSelectAsksForTheColourWithFreshKeys) {
  m_Call.Settings.ONELINEFOREGROUNDCOLOUR.Mode = OnelinerColourMode::UserSelect;
  StartKit();
  // Keys typed ahead of the colour choice are dropped; with no more keys the call ends.
  KitTestType("hi\r\x1b[C\r");
  Entry entry;
  EXPECT_EQ(
      Run([&] { EnterOneliner(m_Call, entry.text, &entry.colour, &entry.date, &entry.time); }), 2);
  EXPECT_EQ(Text(16, 27, 27), "Select your Oneliner colour");
  EXPECT_EQ(Cell(19, 14).character, '[');
}

TEST_F(EnterOnelinerTest, NextTimeFadesInTheBox) {
  StartKit();
  ASSERT_EQ(Run([&] {
              KitSetCursor(17, 52);
              KitPutString("old text in the box");
              ShowNextTime(m_Call.Settings);
            }),
            -1);
  // Row (14 + 21) / 2, column (52 + 79) / 2 - 8; the last of its 16 showings in dark grey.
  EXPECT_EQ(KitTestScreen().Row(17), std::string(56, ' ') + "Maybe next time!");
  EXPECT_EQ(Cell(17, 57).attribute, 8);
}

}  // namespace
