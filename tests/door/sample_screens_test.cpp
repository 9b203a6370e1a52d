// The sample display files a sysop starts from (examples/screens): the door draws its title,
// table, counters, prompts and the typed oneliner into the room they leave, and never shows
// their SAUCE records.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

constexpr const char* kScreens[] = {"QuilMain.Ans", "QuilEntr.Ans", "QuilHelp.Ans"};

std::string SampleScreen(const std::string& name) {
  return testkit::ReadWholeFile(std::filesystem::path(QUILLBOARD_SOURCE_DIR) / "examples" /
                                "screens" / name);
}

TEST(SampleScreens, EachEndsItsArtAtTheEndOfFileByteBeforeItsSauceRecord) {
  for (const char* name : kScreens) {
    SCOPED_TRACE(name);
    const std::string file = SampleScreen(name);
    ASSERT_GT(file.size(), 129u);
    const std::string record = file.substr(file.size() - 128);
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    EXPECT_EQ(file[file.size() - 129], '\x1a');
    // The record's file size counts the art before the end-of-file byte.
    EXPECT_EQ(GetLe(record, 90, 4), file.size() - 129);
    EXPECT_EQ(file.find('\x1a'), file.size() - 129);
  }
}

TEST(SampleScreens, DoorDrawsIntoTheRoomTheyLeave) {
  Bbs bbs;
  for (const char* name : kScreens)
    bbs.Write(name, SampleScreen(name));
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  // The menu reads keys only once it has dropped those typed ahead: wait for it, not for its text.
  ASSERT_TRUE(WaitForMenu(*run));
  ASSERT_TRUE(run->WaitForText("Top Writers"));
  const testkit::VtermScreen& main = run->Screen();
  // The title and the notice sit in the gaps of the frame, the counters in their fields.
  EXPECT_EQ(main.RowText(1, 17, 18), " QUILLBOARD v2.00 ");
  EXPECT_EQ(main.RowText(22, 14, 24), " (C) QUILLBOARD authors ");
  EXPECT_EQ(main.RowText(14, 74, 5), "00000");
  EXPECT_EQ(main.RowText(15, 74, 4), "0000");
  EXPECT_EQ(main.RowText(16, 54, 3), "00%");
  EXPECT_EQ(main.FindRow(kMenuPrompt), 23);

  run->Type("?");
  ASSERT_TRUE(run->WaitForText("Press [ENTER] to continue"));
  // The prompt comes below the page without scrolling it.
  EXPECT_EQ(run->Screen().FindRow("Write a oneliner on the wall"), 9);
  EXPECT_GT(run->Screen().FindRow("Press [ENTER] to continue"), 19);
  const std::size_t from = run->Output().size();
  run->Key(keys::kEnter);
  ASSERT_TRUE(WaitForMenu(*run, from));
  ASSERT_TRUE(run->WaitForText("Top Writers"));

  run->Type("y");
  ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
  EXPECT_EQ(run->Screen().FindRow("Enter your Oneliner below"), 9);
  run->Type("Hello wall");
  ASSERT_TRUE(run->WaitForText("\"Hello wall...."));
  EXPECT_EQ(run->Screen().RowText(12, 17, 12), "\"Hello wall.");
  run->Key(keys::kEnter);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(bbs.Data().Text(0), "Hello wall");
  EXPECT_EQ(run->Output().find("SAUCE"), std::string::npos);
}

}  // namespace
}  // namespace doortest
