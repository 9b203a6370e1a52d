#include "datastore/user_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"

namespace {

std::vector<std::uint8_t> Bytes(const testkit::User& user) {
  const std::string record = testkit::UserRecord(user);
  return std::vector<std::uint8_t>(record.begin(), record.end());
}

const testkit::User kAnn{"Ann Example", "Annie",      0x2B,         513,
                         {1996, 7, 3},  {2024, 5, 6}, {9, 5, 3, 7}, {21, 7, 50, 9}};

TEST(UserRecord, ReadsEveryFieldOfAHandBuiltRecord) {
  const std::vector<std::uint8_t> bytes = Bytes(kAnn);
  const UserRecordView record(bytes.data());
  EXPECT_EQ(record.Name(), "Ann Example");
  EXPECT_EQ(record.Handle(), "Annie");
  EXPECT_EQ(record.Rights(), 0x2B);
  EXPECT_TRUE(record.WriteOneliners());
  EXPECT_TRUE(record.DeleteOneliners());
  EXPECT_FALSE(record.ReplaceOneliners());
  EXPECT_TRUE(record.ViewBulletins());
  EXPECT_FALSE(record.DownloadBulletins());
  EXPECT_TRUE(record.SendInterBBS());
  EXPECT_EQ(record.Messages(), 513);
  EXPECT_EQ(record.LastOnDate(), (DosDate{1996, 7, 3}));
  EXPECT_EQ(record.LastWriteDate(), (DosDate{2024, 5, 6}));
  EXPECT_EQ(record.LastOnTime().hour, 9);
  EXPECT_EQ(record.LastOnTime().hundredths, 7);
  EXPECT_EQ(record.LastWriteTime().minute, 7);
  char name[UserRecordView::kNameSize];
  record.CopyHandle(name);
  EXPECT_STREQ(name, "Annie");
}

// Every field set on a zero record gives the bytes of the hand-built one (but the Crc, which
// the file stores when it writes).
TEST(UserRecord, SettersWriteTheLayoutByteForByte) {
  std::vector<std::uint8_t> bytes(UserRecordView::kSize, 0xAA);
  UserRecord record(bytes.data());
  record.Clear();
  record.SetName("Ann Example");
  record.SetHandle(std::string_view("Annie"));
  record.SetRights(0xEB);  // bits 6 and 7 are never stored
  record.SetReplaceOneliners(false);
  record.SetMessages(512);
  record.IncrementMessages();
  record.SetLastOnDate({1996, 7, 3});
  record.SetLastOnTime(DosTime{.minute = 5, .hour = 9, .hundredths = 7, .second = 3});
  record.SetLastWriteDate({2024, 5, 6});
  record.SetLastWriteTime(DosTime{.minute = 7, .hour = 21, .hundredths = 9, .second = 50});
  std::vector<std::uint8_t> expected = Bytes(kAnn);
  std::fill(expected.begin() + UserRecordView::kCrc, expected.end(), 0);
  EXPECT_EQ(bytes, expected);
}

TEST(UserRecord, NamesAreCutAndCountsWrap) {
  std::vector<std::uint8_t> bytes(UserRecordView::kSize, 0);
  UserRecord record(bytes.data());
  const struct {
    std::string given;
    std::string stored;
  } names[] = {{std::string(45, 'n'), std::string(40, 'n')},
               {std::string("Ann\0Hidden", 10), "Ann"},
               {"", ""}};
  for (const auto& n : names) {
    record.SetName(std::string_view(n.given));
    EXPECT_EQ(record.Name(), n.stored);
    record.SetHandle(n.given.c_str());
    EXPECT_EQ(record.Handle(), n.stored.substr(0, n.given.find('\0')));
    // The rest of the field is zero, whatever was there before.
    for (int i = static_cast<int>(n.stored.size()); i < UserRecordView::kNameSize; ++i)
      ASSERT_EQ(bytes[UserRecordView::kName + i], 0) << i;
  }
  record.SetName(static_cast<const char*>(nullptr));
  EXPECT_EQ(record.Name(), "");

  record.SetMessages(0);
  record.DecrementMessages();
  EXPECT_EQ(record.Messages(), 65535);
  record.IncrementMessages();
  EXPECT_EQ(record.Messages(), 0);
}

}  // namespace
