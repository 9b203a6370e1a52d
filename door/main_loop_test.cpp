#include "door/main_loop.h"

#include <gtest/gtest.h>

TEST(MainLoop, NumberTypedCountsTheLinesOnShow) {
  struct Case {
    int answer;
    std::int32_t totalMessages;
    int lines;
    int slot;
  };
  const Case cases[] = {
      {-1, 25, 20, -1},                    // cancelled
      {0, 7, 20, 0},    {6, 7, 20, 6},     // fewer oneliners than lines: the slot itself
      {0, 25, 20, 5},   {19, 25, 20, 24},  // the top line on show is slot 5
      {0, 20, 20, 0},   {0, 60, 20, 30},  {19, 60, 20, 49}, {0, 70000, 50, 0}, {49, 70000, 50, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << c.answer << ", total " << c.totalMessages
                                    << ", lines " << c.lines);
    EXPECT_EQ(SlotOnShow(c.answer, c.totalMessages, c.lines), c.slot);
  }
}

TEST(MainLoop, AnswerKeysInTheOrderOfTheActions) {
  Settings settings;
  EXPECT_EQ(MenuAnswerKeys(settings), "ynwbtvdpre?\x1b\r");
  // A key left empty in the configuration must not cut off Escape and Enter.
  settings.YESKEY = 0;
  settings.HELPKEY = 0;
  EXPECT_EQ(MenuAnswerKeys(settings), "nwbtvdpre\x1b\r");
}
