// Entering a oneliner: typed, coloured, filtered, stored and credited, then the call ends.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

// Matches whole lines: a log entry with extra text around the expected words does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each case gets a new Bbs, so its oneliner lands in slot 0 with totals of 1; just the arrows and
// the resulting colour vary.
TEST(Entering, OnelinerInTheChosenColourIsFilteredStoredAndCredited) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arrows;
    int colour;
  };
  // The marker starts on 1, blue, and moves round a ring of 1 to 7: one left gives 7, two rights
  // give 3, seven rights pass 7 and return to 1.
  const Case cases[] = {
      {"Enter at once", {}, 1},
      {"left of blue wraps to light grey", {keys::kLeft}, 7},
      {"right twice", {keys::kRight, keys::kRight}, 3},
      {"right of light grey wraps to blue",
       {keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight,
        keys::kRight},
       1},
      {"right and back left", {keys::kRight, keys::kRight, keys::kLeft}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs(Caller(), "ONELINEFOREGROUNDCOLOUR userselect\r\n");
    // A word alone on its line is masked letter by letter, whatever its case, so Darn becomes
    // ****. A second word replaces the first, so heck becomes gosh; what follows the semicolon
    // stays out of the text.
    bbs.Write("BadWords.Cfg", "darn\r\nheck gosh ; polite\r\n");
    // Ann is record 1, behind the board's own record 0, and starts with 4 messages, so the writer
    // index must be 1 and her count 5 afterwards.
    bbs.Write("QuilUser.Dbf",
              UserFile({{"Quillboard", "Quillboard"}, {"Ann Example", "Annie", 0x39, 4}}));
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
    run->Type("Darn it, what the heck");
    run->Key(keys::kEnter);
    // The choice marked on blue, drawn once the door reads the arrows.
    ASSERT_TRUE(run->WaitUntil(
        [](const testkit::VtermScreen& screen) {
          return screen.Contains("Select your Oneliner colour") && screen.CharAt(19, 14) == '[' &&
                 screen.CharAt(19, 20) == ']';
        },
        "the colour choice on blue"));
    for (std::string_view arrow : c.arrows) {
      run->Key(arrow);
    }
    run->Key(keys::kEnter);
    // The door saves and then ends by itself; the files are read once it has gone, when its writes
    // are finished.
    ASSERT_TRUE(run->ExitsWith(10));

    const DataFile data = bbs.Data();
    EXPECT_EQ(data.TotalMessages(0), 1);
    EXPECT_EQ(data.ResetMessages(0), 1);
    EXPECT_EQ(data.TodayMessages(), 1);
    EXPECT_EQ(data.Text(0), "**** it, what the gosh");
    EXPECT_EQ(data.Colour(0), c.colour);
    EXPECT_EQ(data.Writer(0), 1);
    EXPECT_EQ(data.Bbs(0), 0);
    const Date today = Today();
    EXPECT_EQ(data.SlotDate(0).year, today.year);
    EXPECT_EQ(data.SlotDate(0).day, today.day);

    const Bytes users = bbs.Read("QuilUser.Dbf");
    const StoredUser writer = ReadUser(users, 1);
    EXPECT_TRUE(writer.crcOk);
    EXPECT_EQ(writer.messages, 5);
    EXPECT_EQ(writer.lastWriteDate.year, data.SlotDate(0).year);
    EXPECT_EQ(writer.lastWriteDate.day, data.SlotDate(0).day);
    EXPECT_EQ(writer.lastWriteDate.month, data.SlotDate(0).month);
    // Equal hundredths mean that the slot and the user record share one clock reading; two
    // readings taken in turn could differ.
    EXPECT_EQ(writer.lastWriteTime.hour, data.SlotTime(0).hour);
    EXPECT_EQ(writer.lastWriteTime.minute, data.SlotTime(0).minute);
    EXPECT_EQ(writer.lastWriteTime.second, data.SlotTime(0).second);
    EXPECT_EQ(writer.lastWriteTime.hundredths, data.SlotTime(0).hundredths);
    EXPECT_EQ(writer.lastOnTime.second, writer.lastWriteTime.second);
    EXPECT_EQ(writer.lastOnTime.hundredths, writer.lastWriteTime.hundredths);

    const std::vector<std::string> log = bbs.Log();
    for (const char* line : {"User entered a oneliner", "Checking oneliner against bad words list",
                             "Bad word found! - Corrected oneliner", "Oneliner written to database",
                             "User record updated"}) {
      EXPECT_TRUE(Contains(log, line)) << line;
    }
  }
}

TEST(Entering, FixedColourNeedsNoChoice) {
  Bbs bbs(Caller(), "ONELINEFOREGROUNDCOLOUR bright cyan\r\n");
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("y");
  ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
  run->Type("Clean words only");
  run->Key(keys::kEnter);
  // No key follows the Enter that ends the text. A door that asked for a colour would still be
  // waiting, so the exit itself shows that the choice was skipped.
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_FALSE(run->Screen().Contains("Select your Oneliner colour"));
  const DataFile data = bbs.Data();
  EXPECT_EQ(data.Text(0), "Clean words only");
  EXPECT_EQ(data.Colour(0), 3);  // BRIGHT CYAN without its BRIGHT
  const std::vector<std::string> log = bbs.Log();
  EXPECT_FALSE(Contains(log, "Bad word found! - Corrected oneliner"));
  EXPECT_EQ(ReadUser(bbs.Read("QuilUser.Dbf"), 1).messages, 1);
}

TEST(Entering, EmptiedFieldStoresNothingAndTheMenuComesBack) {
  Bbs bbs;
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("y");
  ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
  run->Type("Never mind");
  // "Never mind" is 10 characters long, the space included, and each 0x7F rubs out one, so Enter
  // meets an empty field.
  run->Type(std::string(10, '\x7f'));
  run->Key(keys::kEnter);
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_TRUE(run->WaitForTextGone("Enter your Oneliner below"));
  EXPECT_EQ(run->Screen().RowText(1, 18, 16), "QUILLBOARD v2.00");
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  // Leaving with n gives the same status 10 as storing does, so the files and the log have to show
  // that nothing was kept.
  EXPECT_EQ(bbs.Data().TotalMessages(0), 0);
  EXPECT_EQ(bbs.Data().Text(0), "");
  EXPECT_FALSE(Contains(bbs.Log(), "User entered a oneliner"));
  EXPECT_EQ(ReadUser(bbs.Read("QuilUser.Dbf"), 1).messages, 0);
}

}  // namespace
}  // namespace doortest
