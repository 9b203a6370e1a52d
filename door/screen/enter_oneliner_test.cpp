#include "door/screen/enter_oneliner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "door/screen/kit_wall_log.h"
#include "door/screen/screen_test_support.h"

namespace {

using screen_test::DataFileBytes;
using screen_test::Get16;
using screen_test::Get32;
using screen_test::User;
using screen_test::UserFileBytes;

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
                    EnterOneliner(call_, entry.text, &entry.colour, &entry.date, &entry.time);
              }),
              -1);
    return entry;
  }
  void LoadFiles(const UserFileBytes& users) {
    WriteDataFiles(DataFileBytes(), users);
    StartKit();
    LoadDataFiles();
    call_.DoorUserIndex = 0;
  }
  static UserFileBytes Users() {
    UserFileBytes users;
    users.Add(User{"Quillboard", "", 0}).Add(User{"Ann Example", "Ann", 4});
    return users;
  }
};

TEST_F(EnterOnelinerTest, TypedOnelinerWithTheFixedColour) {
  call_.Settings.ONELINEFOREGROUNDCOLOUR.Fixed = 5;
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
    call_.Settings.ONELINERLENGTH = static_cast<std::int16_t>(length);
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
  ASSERT_TRUE(dir_.WriteFile("BadWords.Cfg", "darn\r\nheck   gosh golly ; comment\r\n"));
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
    ASSERT_EQ(Run([&] { colour = ReadColourChoice(call_.Settings); }), -1);
    EXPECT_EQ(colour, c.colour);
  }
}

TEST_F(EnterOnelinerTest, ColourSelectionScreen) {
  StartKit();
  KitTestType("\x1b[C\r");
  ASSERT_EQ(Run([&] {
              DrawColourChoices(call_.Settings);
              ReadColourChoice(call_.Settings);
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
  call_.Settings.ONELINEFOREGROUNDCOLOUR.Mode = OnelinerColourMode::UserSelect;
  StartKit();
  // Keys typed ahead of the colour choice are dropped; with no more keys the call ends.
  KitTestType("hi\r\x1b[C\r");
  Entry entry;
  EXPECT_EQ(Run([&] { EnterOneliner(call_, entry.text, &entry.colour, &entry.date, &entry.time); }),
            2);
  EXPECT_EQ(Text(16, 27, 27), "Select your Oneliner colour");
  EXPECT_EQ(Cell(19, 14).character, '[');
}

TEST_F(EnterOnelinerTest, StoreCreditsTheWriter) {
  LoadFiles(Users());
  const DosDate date{2024, 5, 6};
  const DosTime time{7, 21, 50, 9};
  bool stored = false;
  ASSERT_EQ(Run([&] {
              stored = StoreOneliner(call_, "Hi\x01there", 3, 1, "Ann Example", 0, date, time,
                                     false, KitWallLog());
            }),
            -1);
  EXPECT_TRUE(stored);

  const std::string data = dir_.ReadFile("QuilData.Dbf");
  ASSERT_EQ(data.size(), 8845u);
  EXPECT_EQ(data.substr(4195, 9), std::string("Hi there\0", 9));
  EXPECT_EQ(Get16(data, 4195 + 77), 3);
  EXPECT_EQ(Get32(data, 4195 + 79), 1u);
  EXPECT_EQ(Get32(data, 2147), 1u);  // TotalMessages[0]

  const std::string users = dir_.ReadFile("QuilUser.Dbf");
  const std::size_t at = UserFileBytes::RecordAt(1);
  ASSERT_GE(users.size(), at + 114);
  EXPECT_EQ(Get16(users, at + 92), 5);                           // Messages 4 + 1
  const std::string stamp = "\xE8\x07\x05\x06\x07\x15\x32\x09";  // 2024, day 5, month 6, 21:07
  EXPECT_EQ(users.substr(at + 94, 8), stamp);
  EXPECT_EQ(users.substr(at + 102, 8), stamp);
  EXPECT_EQ(testkit::Crc32Of(std::string_view(users).substr(at, 114)), testkit::kCrc32Residue);
  EXPECT_TRUE(Logged("Oneliner written to database"));
  EXPECT_TRUE(Logged("User record updated"));
}

TEST_F(EnterOnelinerTest, StoreWithUnreadableWriterKeepsTheOneliner) {
  UserFileBytes users = Users();
  users.Damage(1);
  LoadFiles(users);
  const std::string before = dir_.ReadFile("QuilUser.Dbf");
  bool stored = true;
  ASSERT_EQ(Run([&] {
              stored = StoreOneliner(call_, "text", 7, 1, "Ann Example", 0, DosDate{2024, 1, 1},
                                     DosTime{}, false, KitWallLog());
            }),
            -1);
  EXPECT_FALSE(stored);
  EXPECT_TRUE(Logged("Error: Updating user record - Open() failed"));
  EXPECT_EQ(dir_.ReadFile("QuilUser.Dbf"), before);
  EXPECT_EQ(Get32(dir_.ReadFile("QuilData.Dbf"), 2147), 1u);
}

TEST_F(EnterOnelinerTest, StoreThatCannotWriteTheWallCreditsNobody) {
  LoadFiles(Users());
  std::filesystem::remove(dir_ / "QuilData.Dbf");
  std::filesystem::create_directory(dir_ / "QuilData.Dbf");
  const std::string before = dir_.ReadFile("QuilUser.Dbf");
  bool stored = true;
  ASSERT_EQ(Run([&] {
              stored = StoreOneliner(call_, "text", 7, 1, "Ann Example", 0, DosDate{2024, 1, 1},
                                     DosTime{}, false, KitWallLog());
            }),
            -1);
  EXPECT_FALSE(stored);
  EXPECT_TRUE(Logged("Error: Writting oneliner to database failed"));
  EXPECT_EQ(dir_.ReadFile("QuilUser.Dbf"), before);
}

TEST_F(EnterOnelinerTest, NextTimeFadesInTheBox) {
  StartKit();
  ASSERT_EQ(Run([&] {
              KitSetCursor(17, 52);
              KitPutString("old text in the box");
              ShowNextTime(call_.Settings);
            }),
            -1);
  // Row (14 + 21) / 2, column (52 + 79) / 2 - 8; the last of its 16 showings in dark grey.
  EXPECT_EQ(KitTestScreen().Row(17), std::string(56, ' ') + "Maybe next time!");
  EXPECT_EQ(Cell(17, 57).attribute, 8);
}

}  // namespace

namespace {

// The editor compacted the user file after the door took the caller's index: record 1 is Bob's
// now, and the caller (Ann) moved to record 2.
TEST_F(EnterOnelinerTest, StoreFindsTheWriterAgainAfterACompaction) {
  UserFileBytes users;
  users.Add(User{"Quillboard", "", 0})
      .Add(User{"Bob Writer", "", 9})
      .Add(User{"Ann Example", "", 4});
  LoadFiles(users);
  bool stored = false;
  ASSERT_EQ(Run([&] {
              stored = StoreOneliner(call_, "moved", 7, 1, "ANN EXAMPLE", 0, DosDate{2024, 1, 2},
                                     DosTime{}, false, KitWallLog());
            }),
            -1);
  EXPECT_TRUE(stored);
  const std::string bytes = dir_.ReadFile("QuilUser.Dbf");
  EXPECT_EQ(Get16(bytes, UserFileBytes::RecordAt(1) + 92), 9);
  EXPECT_EQ(Get16(bytes, UserFileBytes::RecordAt(2) + 92), 5);
  EXPECT_EQ(Get32(dir_.ReadFile("QuilData.Dbf"), 4195 + 79), 2u);  // the oneliner's writer
}

}  // namespace
