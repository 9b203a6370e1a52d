#include "datastore/oneliner_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::FileExists;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

// Offsets taken from the file layout, written out here rather than shared with the code.
constexpr int kTodayMessagesAt = 1119;
constexpr int kResetMessagesAt = 1123;
constexpr int kTotalMessagesAt = 2147;
constexpr int kTotalPacketsAt = 3171;
constexpr int kSlotsAt = 4195;

std::int32_t I32(const std::vector<std::uint8_t>& b, int at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

std::int32_t Row(const std::vector<std::uint8_t>& b, int at, int row) {
  return I32(b, at + 4 * row);
}

int SlotAt(int slot) {
  return kSlotsAt + 93 * slot;
}

std::vector<std::uint8_t> TodayBytes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int year = local.tm_year + 1900;
  return {static_cast<std::uint8_t>(year & 0xFF), static_cast<std::uint8_t>(year >> 8),
          static_cast<std::uint8_t>(local.tm_mday), static_cast<std::uint8_t>(local.tm_mon + 1)};
}

const DosDate kDate{1996, 24, 5};
const DosTime kTime{30, 21, 50, 15};

class OnelinerFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.File("QuilData.Dbf"); }
  std::vector<std::uint8_t> Bytes() const { return ReadBytes(Path()); }
  bool Add(OnelinerFile& file, const std::string& text, std::int16_t bbs = 0,
           bool interbbs = false) {
    return file.AddOneliner(text.c_str(), 7, 1, bbs, kDate, kTime, interbbs);
  }
  ScratchDir dir;
};

}  // namespace

TEST_F(OnelinerFileTest, FreshFileIsTheHandBuiltImage) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(file.Open(RecordFile::kWriteMode));
  ASSERT_TRUE(file.WriteContents());
  file.Close();

  std::vector<std::uint8_t> expected(8845, 0);
  const std::string header = testkit::RevisionHeader(testkit::DataFileTitle(2), 2);
  std::copy(header.begin(), header.end(), expected.begin());
  std::vector<std::uint8_t> today = TodayBytes();
  std::copy(today.begin(), today.end(), expected.begin() + 83);  // CreatedDate
  std::copy(today.begin(), today.end(), expected.begin() + 91);  // ResetDate[0]
  std::vector<std::uint8_t> actual = Bytes();
  ASSERT_EQ(actual.size(), 8845u);
  EXPECT_EQ(actual, expected);
}

TEST_F(OnelinerFileTest, FirstOnelinerOfAFreshFile) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(file.AddOneliner("Hello wall", 12, 5, 0, kDate, kTime, false));
  std::vector<std::uint8_t> b = Bytes();
  ASSERT_EQ(b.size(), 8845u);
  EXPECT_EQ(Row(b, kTotalMessagesAt, 0), 1);
  EXPECT_EQ(I32(b, kTodayMessagesAt), 1);
  EXPECT_EQ(Row(b, kResetMessagesAt, 0), 1);
  EXPECT_EQ(Row(b, kTotalPacketsAt, 0), 0);
  int s = SlotAt(0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[s])), "Hello wall");
  EXPECT_EQ(b[s + 77], 12);
  EXPECT_EQ(I32(b, s + 79), 5);
  EXPECT_EQ(b[s + 83] | (b[s + 84] << 8), 0);
  std::vector<std::uint8_t> stamp(b.begin() + s + 85, b.begin() + s + 93);
  EXPECT_EQ(stamp, (std::vector<std::uint8_t>{0xCC, 0x07, 24, 5, 30, 21, 50, 15}));
}

TEST_F(OnelinerFileTest, TheFiftyFirstMovesTheWallDown) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  for (int i = 1; i <= 51; ++i)
    ASSERT_TRUE(Add(file, "line " + std::to_string(i)));
  std::vector<std::uint8_t> b = Bytes();
  EXPECT_EQ(Row(b, kTotalMessagesAt, 0), 51);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[SlotAt(0)])), "line 2");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[SlotAt(48)])), "line 50");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[SlotAt(49)])), "line 51");

  // Counting goes on past 32767 without changing where oneliners land.
  OnelinerFile again(Path().c_str(), 0);
  ASSERT_TRUE(again.Initialise());
  ASSERT_TRUE(again.Open(RecordFile::kReadMode));
  ASSERT_TRUE(again.ReadContents());
  again.Close();
  again.SetTotalMessages(0, 40000);
  ASSERT_TRUE(again.Open(RecordFile::kWriteMode));
  ASSERT_TRUE(again.WriteContents());
  again.Close();
  ASSERT_TRUE(Add(file, "line 52"));
  b = Bytes();
  EXPECT_EQ(Row(b, kTotalMessagesAt, 0), 40001);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[SlotAt(49)])), "line 52");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[SlotAt(48)])), "line 51");
}

TEST_F(OnelinerFileTest, InterBbsOnelinersCountInTheirRow) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(Add(file, "local"));
  ASSERT_TRUE(Add(file, "from three", 3, true));
  std::vector<std::uint8_t> b = Bytes();
  EXPECT_EQ(Row(b, kResetMessagesAt, 3), 1);
  EXPECT_EQ(Row(b, kTotalMessagesAt, 3), 1);
  EXPECT_EQ(Row(b, kTotalPacketsAt, 3), 1);
  EXPECT_EQ(Row(b, kTotalPacketsAt, 0), 1);
  EXPECT_EQ(Row(b, kTotalMessagesAt, 0), 2);
  EXPECT_EQ(I32(b, kTodayMessagesAt), 2);
  EXPECT_EQ(Row(b, kResetMessagesAt, 0), 1);

  // A BBS number outside the rows is stored, counted in row 0 and touches nothing else.
  std::vector<std::uint8_t> before = Bytes();
  ASSERT_TRUE(Add(file, "from far", 300, true));
  b = Bytes();
  EXPECT_EQ(Row(b, kTotalMessagesAt, 0), 3);
  EXPECT_EQ(Row(b, kTotalPacketsAt, 0), 2);
  EXPECT_EQ(file.GetBbs(2), 300);
  for (int at = kResetMessagesAt + 4; at < kSlotsAt; ++at) {
    if (at >= kTotalMessagesAt && at < kTotalMessagesAt + 4)
      continue;
    if (at >= kTotalPacketsAt && at < kTotalPacketsAt + 4)
      continue;
    ASSERT_EQ(b[at], before[at]) << at;
  }
}

// TotalMessages[0] places a new oneliner while the wall is not full; one that disagrees with the
// slots that hold texts is set to them first, so that no oneliner is written over, no empty slot
// is left in the wall and none is dropped while slots are free.
TEST_F(OnelinerFileTest, DamagedCountPlacesAfterTheLastHeldSlot) {
  struct Case {
    const char* what;
    std::int32_t count;
    int held;
    int slot;            // where the new oneliner lands
    std::int32_t total;  // TotalMessages[0] afterwards
    bool repaired;
  } cases[] = {
      {"count below the slots held", 1, 3, 3, 4, true},
      {"count above the slots held", 10, 3, 3, 4, true},
      {"count past the wall, few slots held", 1000, 3, 3, 4, true},
      {"negative count", -2, 3, 3, 4, true},
      {"right count", 3, 3, 3, 4, false},
      {"a full wall counted past it", 1000, 50, 49, 1001, false},
      {"a full wall counted below it", 20, 50, 49, 51, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::DataFile before;
    before.TotalMessages(0, c.count);
    for (int slot = 0; slot < c.held; ++slot)
      before.Slot(slot, slot == 1 ? testkit::kDeletedMarker : "line " + std::to_string(slot), 7,
                  slot, 0);
    WriteBytes(Path(), testkit::ToVector(before.bytes()));
    OnelinerFile file(Path().c_str(), 0);
    ASSERT_TRUE(file.Initialise());
    using Repairs = std::vector<std::pair<std::int64_t, std::int64_t>>;
    Repairs repairs;
    file.SetCountRepairSink(
        [&](const CountRepair& r) { repairs.emplace_back(r.counted, r.present); });
    ASSERT_TRUE(Add(file, "new"));
    const std::vector<std::uint8_t> written = Bytes();
    const testkit::DataFile after(std::string(written.begin(), written.end()));
    EXPECT_EQ(after.Text(c.slot), "new");
    EXPECT_EQ(after.TotalMessages(0), c.total);
    EXPECT_EQ(repairs, (c.repaired ? Repairs{{c.count, c.held}} : Repairs{}));
    // Every oneliner held before is still there, in order (a full wall drops its oldest).
    const int dropped = c.held == 50 ? 1 : 0;
    for (int slot = dropped; slot < c.held; ++slot)
      EXPECT_EQ(after.Text(slot - dropped), before.Text(slot)) << "slot " << slot;
  }
}

TEST_F(OnelinerFileTest, ReplaceAndDeleteChangeTheFirstMatchOnly) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(Add(file, "same"));
  ASSERT_TRUE(Add(file, "other"));
  ASSERT_TRUE(Add(file, "same"));
  ASSERT_TRUE(file.DeleteByText("same"));
  EXPECT_TRUE(file.IsDeleted(0));
  EXPECT_FALSE(file.IsDeleted(2));
  // A deleted oneliner keeps everything but its text.
  EXPECT_EQ(file.GetColour(0), 7);
  EXPECT_EQ(file.GetWriter(0), 1);
  EXPECT_EQ(file.GetDate(0), kDate);
  EXPECT_EQ(file.GetTime(0), kTime);
  std::vector<std::uint8_t> b = Bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[SlotAt(0)])), "\n\n[Deleted]\n\n");

  DosDate newDate{1997, 1, 2};
  ASSERT_TRUE(file.ReplaceByText("same", "changed", 9, -1, 4, &newDate));
  EXPECT_EQ(file.GetText(2), "changed");
  EXPECT_EQ(file.GetColour(2), 9);
  EXPECT_EQ(file.GetWriter(2), 1);
  EXPECT_EQ(file.GetBbs(2), 4);
  EXPECT_EQ(file.GetDate(2), newDate);
  EXPECT_EQ(file.GetTime(2), kTime);
  EXPECT_EQ(file.GetText(1), "other");
}

TEST_F(OnelinerFileTest, ReplaceOfAnUnknownTextWritesNothing) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(Add(file, "Case"));
  struct stat before;
  ASSERT_EQ(stat(Path().c_str(), &before), 0);
  EXPECT_FALSE(file.ReplaceByText("case", "x", -1, -1, -1, nullptr));
  EXPECT_FALSE(file.DeleteByText("nothing"));
  struct stat after;
  ASSERT_EQ(stat(Path().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // never replaced
  EXPECT_EQ(file.GetText(0), "Case");
}

TEST_F(OnelinerFileTest, SlotAndRowBounds) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  EXPECT_EQ(file.GetText(50), "");
  EXPECT_EQ(file.GetColour(-1), -1);
  EXPECT_EQ(file.GetWriter(50), -1);
  EXPECT_EQ(file.GetBbs(50), -1);
  EXPECT_EQ(file.GetTotalMessages(256), 0);
  std::vector<std::uint8_t> before(file.Image(), file.Image() + 8845);
  file.SetText(50, "x");
  file.SetWriter(-1, 3);
  file.SetTotalMessages(256, 9);
  file.IncrementResetMessages(-1);
  file.SetDate(50, kDate);
  EXPECT_EQ(std::vector<std::uint8_t>(file.Image(), file.Image() + 8845), before);
  EXPECT_FALSE(file.IsDeleted(50));
  EXPECT_TRUE(OnelinerFile::IsDeletedText("\n\n[Deleted]\n\n"));
  EXPECT_FALSE(OnelinerFile::IsDeletedText("[Deleted]"));
}

TEST_F(OnelinerFileTest, TextsAreCutAndTheRestOfTheSlotKept) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  file.SetText(0, std::string(76, 'a').c_str());
  file.SetText(0, "bc");
  const std::uint8_t* slot = file.Image() + SlotAt(0);
  EXPECT_EQ(slot[2], 0);
  EXPECT_EQ(slot[3], 'a');  // what the slot held
  file.SetText(1, std::string(90, 'z').c_str());
  EXPECT_EQ(file.GetText(1), std::string(76, 'z'));
  EXPECT_EQ(file.Image()[SlotAt(1) + 76], 0);
}

TEST_F(OnelinerFileTest, UnsetCreatedDateIsFilledWhenWritten) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  DosDate noDay{1995, 0, 3};
  file.SetCreatedDate(&noDay);
  DosDate reset{1995, 2, 3};
  file.SetResetDate(0, &reset);
  ASSERT_TRUE(file.Open(RecordFile::kWriteMode));
  ASSERT_TRUE(file.WriteContents());
  file.Close();
  std::vector<std::uint8_t> b = Bytes();
  std::vector<std::uint8_t> today = TodayBytes();
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 83, b.begin() + 87), today);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 91, b.begin() + 95),
            (std::vector<std::uint8_t>{0xCB, 0x07, 2, 3}));
  file.SetCreatedDate(nullptr);
  EXPECT_TRUE(file.GetCreatedDate().IsUnset());
}

TEST_F(OnelinerFileTest, ShortFileFailsToReadAndLongFileIsCut) {
  std::vector<std::uint8_t> shortFile(8844, 0);
  shortFile[81] = 2;
  WriteBytes(Path(), shortFile);
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(file.Open(RecordFile::kReadMode));
  EXPECT_FALSE(file.ReadContents());
  file.Close();
  EXPECT_EQ(file.GetRevision(), 2);  // the part read stays

  std::vector<std::uint8_t> longFile(9000, 0);
  longFile[81] = 2;
  longFile[kTotalMessagesAt] = 3;
  for (int slot = 0; slot < 3; ++slot)
    longFile[SlotAt(slot)] = 'x';
  WriteBytes(Path(), longFile);
  ASSERT_TRUE(file.Open(RecordFile::kReadMode));
  EXPECT_TRUE(file.ReadContents());
  file.Close();
  EXPECT_EQ(file.GetTotalMessages(0), 3);
  ASSERT_TRUE(Add(file, "four"));
  EXPECT_EQ(Bytes().size(), 8845u);
  EXPECT_EQ(file.GetText(3), "four");
}

TEST_F(OnelinerFileTest, FailedReplacementLeavesTheFileAsItWas) {
  OnelinerFile file(Path().c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  ASSERT_TRUE(Add(file, "kept"));
  std::vector<std::uint8_t> before = Bytes();
  // Opened for writing but closed before the image was written: nothing changes.
  ASSERT_TRUE(file.Open(RecordFile::kWriteMode));
  file.Close();
  EXPECT_EQ(Bytes(), before);
  // A directory that cannot take the new file: the add fails, the file stays. Root may write
  // anywhere, so the attempt runs in a child without privileges.
  chmod(dir.Path().c_str(), 0555);
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    OnelinerFile other(Path().c_str(), 0);
    bool added = other.Initialise() && Add(other, "lost?");
    _exit(added ? 1 : 0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  chmod(dir.Path().c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Bytes(), before);
  // No new file is left behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    entries += entry.path().filename().string().find(".new") != std::string::npos;
  EXPECT_EQ(entries, 0);
}

TEST_F(OnelinerFileTest, RandomFilesNeverCrashAnOperation) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint8_t> bytes(random() % 10000);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(random());
    WriteBytes(Path(), bytes);
    OnelinerFile file(Path().c_str(), 0);
    ASSERT_TRUE(file.Initialise());
    if (file.Open(RecordFile::kReadMode))
      file.ReadContents();
    file.Close();
    for (int slot = 0; slot < 50; ++slot) {
      EXPECT_LE(file.GetText(slot).size(), 76u);
      file.IsDeleted(slot);
    }
    EXPECT_TRUE(Add(file, "after noise", static_cast<std::int16_t>(random()), true));
    file.DeleteByText(file.GetText(static_cast<int>(random() % 50)).c_str());
    EXPECT_EQ(Bytes().size(), 8845u);
  }
}
