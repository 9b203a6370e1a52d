#include "datastore/dos_date_time.h"

#include <ctime>

#include <gtest/gtest.h>

TEST(DosDateTime, FourBytesEach) {
  std::uint8_t bytes[4];
  DosDate date{1996, 31, 12};
  date.Encode(bytes);
  EXPECT_EQ(bytes[0], 0xCC);
  EXPECT_EQ(bytes[1], 0x07);
  EXPECT_EQ(bytes[2], 31);
  EXPECT_EQ(bytes[3], 12);
  EXPECT_EQ(DosDate::Decode(bytes), date);

  DosTime time{59, 23, 99, 58};
  time.Encode(bytes);
  EXPECT_EQ(bytes[0], 59);
  EXPECT_EQ(bytes[1], 23);
  EXPECT_EQ(bytes[2], 99);
  EXPECT_EQ(bytes[3], 58);
  EXPECT_EQ(DosTime::Decode(bytes), time);
}

TEST(DosDateTime, UnsetWhenAnyPartIsZero) {
  EXPECT_TRUE((DosDate{0, 1, 1}).IsUnset());
  EXPECT_TRUE((DosDate{1996, 0, 1}).IsUnset());
  EXPECT_TRUE((DosDate{1996, 1, 0}).IsUnset());
  EXPECT_FALSE((DosDate{1996, 1, 1}).IsUnset());
}

TEST(DosDateTime, CurrentStampIsTheLocalClock) {
  std::time_t before = std::time(nullptr);
  DosStamp stamp = CurrentDosStamp();
  std::time_t after = std::time(nullptr);
  bool matched = false;
  for (std::time_t t : {before, after}) {
    std::tm local{};
    localtime_r(&t, &local);
    matched |= stamp.date.year == local.tm_year + 1900 && stamp.date.month == local.tm_mon + 1 &&
               stamp.date.day == local.tm_mday && stamp.time.hour == local.tm_hour &&
               stamp.time.minute == local.tm_min && stamp.time.second == local.tm_sec;
  }
  EXPECT_TRUE(matched);
  EXPECT_LT(stamp.time.hundredths, 100);
}
