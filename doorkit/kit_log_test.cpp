#include "doorkit/kit_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

TEST(KitLogTest, LineFormatPadsTheHourWithABlank) {
  const struct {
    int hour, minute, second;
    const char* line;
  } cases[] = {
      {0, 0, 0, ">  0:00:00  text"},
      {9, 5, 3, ">  9:05:03  text"},
      {14, 30, 59, "> 14:30:59  text"},
      {23, 59, 7, "> 23:59:07  text"},
  };
  for (const auto& c : cases) {
    std::tm time{};
    time.tm_hour = c.hour;
    time.tm_min = c.minute;
    time.tm_sec = c.second;
    EXPECT_EQ(FormatLogLine(time, "text"), c.line);
  }
}

TEST(KitLogTest, RunSeparatorCarriesTheIsoDate) {
  std::tm date{};
  date.tm_year = 127;
  date.tm_mon = 0;
  date.tm_mday = 5;
  EXPECT_EQ(FormatRunSeparator(date, "QUILLBOARD", "1.10", "node 3  call"),
            "--- 2027-01-05  QUILLBOARD 1.10  node 3  call ---");
}

}  // namespace
