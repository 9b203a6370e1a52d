/*
 * Runs the start-up preparation of the oneliner data file and the user file against files built
 * byte by byte, then checks the bytes left on disk, the log lines and the caller's globals. The
 * helpers build headers, records and checksums on their own, so a layout change in the door shows
 * up as a failure here. The fixture points the two global file objects at a temporary directory
 * and puts their names back afterwards. Log lines pile up in log_ during a test, so a test clears
 * it before checking a later step.
 */
#include "door/data_files_at_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "door/door_state.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// The revision header as the data files carry it, built here byte by byte.
Bytes RevisionHeader(const std::string& title, int revision) {
  // Layout: the title text from 0, zeros up to 79, 0x1A at 80 and the revision in 81 and 82, low
  // byte first. The text takes 27 characters besides the title, so a title must stay below 54 to
  // leave byte 80 free.
  Bytes header(83, '\0');
  std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  header.replace(0, text.size(), text);
  header[80] = '\x1A';
  header[81] = static_cast<char>(revision & 0xFF);
  header[82] = static_cast<char>((revision >> 8) & 0xFF);
  return header;
}

// Low byte first: 1996 is 0x07CC and is stored as CC 07. The bytes must already exist, as nothing
// here grows the string.
void PutLe(Bytes& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t GetLe(const Bytes& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    // The cast to unsigned char comes first because a plain char may be signed: CC would otherwise
    // widen to FFFFFFCC and spoil the higher bytes.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

// The usual reflected CRC-32, one bit at a time: it starts with all bits set and is inverted at
// the end. The nine characters "123456789" give CBF43926.
std::uint32_t Crc32Of(const Bytes& bytes, std::size_t offset, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[offset + i]);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
  }
  return ~crc;
}

// The title says Revision 2 whatever number is passed, so only bytes 81 and 82 tell these files
// apart. The size must be at least the header's 83 bytes.
Bytes DataFileOfRevision(int revision, std::size_t size) {
  Bytes file(size, '\0');
  const Bytes header = RevisionHeader(" Quillboard Data File - Revision 2 ", revision);
  file.replace(0, header.size(), header);
  return file;
}

// A user record: name, handle, rights, messages and its CRC-32.
Bytes UserRecord(const std::string& name, const std::string& handle, std::uint8_t rights,
                 std::uint16_t messages) {
  // The name has bytes 0 to 40 and the handle 41 to 81, each with room for 40 characters and a
  // zero. The checksum covers the first 110 bytes, so it has to be written last.
  Bytes record(114, '\0');
  record.replace(0, name.size(), name);
  record.replace(41, handle.size(), handle);
  record[82] = static_cast<char>(rights);
  PutLe(record, 92, messages, 2);
  PutLe(record, 110, Crc32Of(record, 0, 110), 4);
  return record;
}

Bytes UserFileWith(const std::vector<Bytes>& records) {
  Bytes file = RevisionHeader(" QUILLBOARD User File - Revision 2 ", 2);
  file += Bytes(4, '\0');
  // The record count stands right behind the header, which puts record n (from 0) at 87 + 114 × n.
  PutLe(file, 83, static_cast<std::uint32_t>(records.size()), 4);
  for (const Bytes& record : records) {
    file += record;
  }
  return file;
}

class DataFilesAtStartup : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/quill-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    dataName_ = (dir_ / "QuilData.Dbf").string();
    userName_ = (dir_ / "QuilUser.Dbf").string();
    OnelinerDataFile.SetFileName(dataName_.c_str());
    UserDataFile.SetFileName(userName_.c_str());
    ResetDoorState();
  }
  void TearDown() override {
    // The file objects are global and outlive the fixture, so they must not keep names inside the
    // directory removed below.
    OnelinerDataFile.SetFileName(kOnelinerDataFileName);
    UserDataFile.SetFileName(kUserDataFileName);
    // A test may have taken permissions away. The directory comes first, since it has to be
    // readable before its entries can be listed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(dir_);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  Bytes Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  bool PrepareData(const DosDate& today) {
    return PrepareOnelinerDataFile(today,
                                   [this](const std::string& line) { log_.push_back(line); });
  }
  bool PrepareUsers(const std::string& name, const std::string& alias) {
    // The four time values all differ, so a swapped field would show in the stored bytes.
    return PrepareUserFile(name, alias, DosStamp{kToday, DosTime{5, 9, 0, 3}},
                           [this](const std::string& line) { log_.push_back(line); });
  }

  static constexpr DosDate kToday{1996, 7, 3};
  fs::path dir_;
  std::string dataName_;
  std::string userName_;
  std::vector<std::string> log_;
};

TEST_F(DataFilesAtStartup, UsesOfTheDayCountAndRollOver) {
  ASSERT_TRUE(PrepareData(kToday));
  Bytes file = Read("QuilData.Dbf");
  // The full length of a data file, also for one just created.
  ASSERT_EQ(file.size(), 8845u);
  PutLe(file, 1119, 3, 4);  // TodayMessages
  Write("QuilData.Dbf", file);

  log_.clear();
  ASSERT_TRUE(PrepareData(kToday));
  file = Read("QuilData.Dbf");
  EXPECT_EQ(GetLe(file, 1115, 4), 2u);  // UsesToday
  EXPECT_EQ(GetLe(file, 1119, 4), 3u);
  EXPECT_TRUE(log_.empty());

  // Same day of the month, one month later: a comparison of the day alone would miss the change.
  // The use count starts again at 1 for this run and the day's messages at 0.
  ASSERT_TRUE(PrepareData(DosDate{1996, 8, 3}));
  file = Read("QuilData.Dbf");
  EXPECT_EQ(GetLe(file, 87, 2), 1996u);
  EXPECT_EQ(file[89], 8);
  EXPECT_EQ(file[90], 3);
  EXPECT_EQ(GetLe(file, 1115, 4), 1u);
  EXPECT_EQ(GetLe(file, 1119, 4), 0u);
}

TEST_F(DataFilesAtStartup, OtherRevisionOrEmptyFileIsReplaced) {
  struct Case {
    const char* name;
    Bytes contents;
  };
  // 1123 bytes end right after the counter at 1119. The revision 3 file has the full length, so
  // its revision number is what gets it replaced.
  const Case cases[] = {
      {"revision 1 data file", DataFileOfRevision(1, 1123)},
      {"revision 3, full length", DataFileOfRevision(3, 8845)},
      {"empty file", Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    Write("QuilData.Dbf", c.contents);
    ASSERT_TRUE(PrepareData(kToday));
    const Bytes file = Read("QuilData.Dbf");
    ASSERT_EQ(file.size(), 8845u);
    EXPECT_EQ(GetLe(file, 81, 2), 2u);
    EXPECT_EQ(GetLe(file, 1115, 4), 1u);
    EXPECT_EQ(log_, (std::vector<std::string>{"Deleting old quildata.dbf file",
                                              "Creating quildata.dbf"}));
  }
}

// A short file of the current revision is kept, not replaced: its counters carry on (41 uses
// become 42) and the missing tail is written.
TEST_F(DataFilesAtStartup, ShortFileOfThisRevisionIsUsedAndWrittenInFull) {
  Bytes file = DataFileOfRevision(2, 4195);  // the counters, no oneliner slots
  PutLe(file, 87, 1996, 2);
  file[89] = 7;
  file[90] = 3;
  PutLe(file, 1115, 41, 4);
  PutLe(file, 2147, 12, 4);  // TotalMessages[0]
  Write("QuilData.Dbf", file);
  ASSERT_TRUE(PrepareData(kToday));
  file = Read("QuilData.Dbf");
  ASSERT_EQ(file.size(), 8845u);
  EXPECT_EQ(GetLe(file, 1115, 4), 42u);
  EXPECT_EQ(GetLe(file, 2147, 4), 12u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(DataFilesAtStartup, DataFileThatCannotBeReadIsKept) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The link must stay the last case, because the checks after the loop look at what it left
  // behind.
  const Case cases[] = {
      {"a directory",
       [this] {
         fs::create_directory(dir_ / "QuilData.Dbf");
         Write("QuilData.Dbf/keep", "x");
       }},
      {"too short for a revision", [this] { Write("QuilData.Dbf", Bytes(40, 'x')); }},
      {"a dangling link", [this] { fs::create_symlink(dir_ / "nowhere", dir_ / "QuilData.Dbf"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // remove_all, since the first case leaves a directory with a file in it, which fs::remove
    // would refuse.
    fs::remove_all(dir_ / "QuilData.Dbf");
    c.make();
    EXPECT_FALSE(PrepareData(kToday));
    EXPECT_EQ(log_, (std::vector<std::string>{
                        "Error: Reading quildata.dbf failed - the file is kept as it is"}));
  }
  // Reading goes through the link to a missing target and gives no bytes; a file created there
  // would have shown.
  EXPECT_EQ(Read("QuilData.Dbf"), Bytes());  // the dangling link is still there
  EXPECT_TRUE(fs::is_symlink(dir_ / "QuilData.Dbf"));
  // Without this the next Write would follow the link and create its target instead.
  fs::remove(dir_ / "QuilData.Dbf");
  // The 40 bytes end before the revision at 81. This case is repeated so that the contents can be
  // compared as well.
  Write("QuilData.Dbf", Bytes(40, 'x'));
  EXPECT_FALSE(PrepareData(kToday));
  EXPECT_EQ(Read("QuilData.Dbf"), Bytes(40, 'x'));
}

TEST_F(DataFilesAtStartup, DataFileWithoutReadPermissionIsKept) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  Write("QuilData.Dbf", DataFileOfRevision(1, 1123));
  fs::permissions(dir_ / "QuilData.Dbf", fs::perms::none);
  EXPECT_FALSE(PrepareData(kToday));
  // Read permission is given back only so that the contents can be compared.
  fs::permissions(dir_ / "QuilData.Dbf", fs::perms::owner_read);
  EXPECT_EQ(Read("QuilData.Dbf"), DataFileOfRevision(1, 1123));
}

TEST_F(DataFilesAtStartup, CallerFoundIgnoringCaseKeepsRightsAndCount) {
  const std::uint8_t rights = 0x07;  // write, delete, replace
  // Record 0 belongs to the door and record 1 to the caller, which gives the two indexes expected
  // below.
  Write("QuilUser.Dbf", UserFileWith({UserRecord("Quillboard", "Quillboard", 0x39, 0),
                                      UserRecord("Ann Example", "Annie", rights, 17)}));
  ASSERT_TRUE(PrepareUsers("ANN EXAMPLE", ""));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(DoorUserIndex, 0);
  EXPECT_EQ(CallerIndex, 1);
  EXPECT_EQ(CallerMessages, 17);
  EXPECT_TRUE(CallerRights.WriteOneliners);
  EXPECT_TRUE(CallerRights.DeleteOneliners);
  EXPECT_TRUE(CallerRights.ReplaceOneliners);
  EXPECT_FALSE(CallerRights.ViewBulletins);
  EXPECT_FALSE(CallerRights.DownloadBulletins);
  EXPECT_FALSE(CallerRights.SendInterBBS);

  const Bytes file = Read("QuilUser.Dbf");
  ASSERT_EQ(file.size(), 87u + 2 * 114u);
  const Bytes record = file.substr(87 + 114, 114);
  // The length is passed so that the closing zero is compared too; a plain literal would stop
  // before it.
  EXPECT_EQ(record.substr(0, 12), Bytes("Ann Example\0", 12));  // the stored name stays
  // An empty alias: the handle becomes the name the kit reported.
  EXPECT_EQ(record.substr(41, 12), Bytes("ANN EXAMPLE\0", 12));
  EXPECT_EQ(static_cast<std::uint8_t>(record[82]), rights);
  EXPECT_EQ(GetLe(record, 92, 2), 17u);
  EXPECT_EQ(GetLe(record, 94, 2), 1996u);  // LastOnDate
  EXPECT_EQ(record[96], 7);
  EXPECT_EQ(record[97], 3);
  EXPECT_EQ(record.substr(98, 4), Bytes("\x05\x09\x00\x03", 4));  // LastOnTime
  // The checksum must match the record after its handle, date and time have changed.
  EXPECT_EQ(GetLe(record, 110, 4), Crc32Of(record, 0, 110));

  // "Nan" is shorter than the handle it replaces, so the zero behind it shows that the old text
  // was ended properly.
  ASSERT_TRUE(PrepareUsers("Ann Example", "Nan"));
  EXPECT_EQ(Read("QuilUser.Dbf").substr(87 + 114 + 41, 4), Bytes("Nan\0", 4));
}

TEST_F(DataFilesAtStartup, LongOrControlCharacterNameIsFoundAgainOnTheNextCall) {
  // 47 characters, of which a record keeps 40. The search has to cut the name in the same way, or
  // the second call would add the caller again and the count would be 3.
  const std::string longName = "Bartholomew Alexander Fitzgerald-Kensington III";
  ASSERT_GT(longName.size(), 40u);
  ASSERT_TRUE(PrepareUsers(longName, ""));
  EXPECT_EQ(log_.back(), "Added " + longName.substr(0, 40) + " to user base");
  ASSERT_TRUE(PrepareUsers(longName, ""));
  EXPECT_EQ(CallerIndex, 1);
  EXPECT_EQ(UserDataFile.GetUserCount(), 2);

  log_.clear();
  // The escape character is stored and logged as a blank, and the rest of the name stays.
  ASSERT_TRUE(PrepareUsers("Eve\x1b[2J", "\x1b[31mRed"));
  EXPECT_EQ(log_, (std::vector<std::string>{"Added Eve [2J to user base"}));
  const Bytes record = Read("QuilUser.Dbf").substr(87 + 2 * 114, 114);
  EXPECT_EQ(record.substr(0, 8), Bytes("Eve [2J\0", 8));
  EXPECT_EQ(record.substr(41, 9), Bytes(" [31mRed\0", 9));
}

TEST_F(DataFilesAtStartup, UserFileThatCannotBeReadIsKept) {
  // 50 bytes end before the revision, so the file cannot be judged old and must not be deleted.
  Write("QuilUser.Dbf", Bytes(50, '\x01'));
  EXPECT_FALSE(PrepareUsers("Ann Example", ""));
  EXPECT_EQ(
      log_,
      (std::vector<std::string>{"Error: Reading quiluser.dbf failed - the file is kept as it is"}));
  EXPECT_EQ(Read("QuilUser.Dbf"), Bytes(50, '\x01'));
}

TEST_F(DataFilesAtStartup, UserFileOfRevisionOneIsReplaced) {
  Bytes old = RevisionHeader(" Quillboard User File - Revision 1 ", 1) + Bytes(4, '\0');
  PutLe(old, 83, 1, 4);
  // The 60 bytes stand for old records. None of them may survive: the new file holds just the
  // door's record and the caller's.
  old += Bytes(60, 'x');
  Write("QuilUser.Dbf", old);
  ASSERT_TRUE(PrepareUsers("Ann Example", ""));
  EXPECT_EQ(log_,
            (std::vector<std::string>{"Deleting old quiluser.dbf file", "Creating quiluser.dbf",
                                      "Added Ann Example to user base"}));
  const Bytes file = Read("QuilUser.Dbf");
  ASSERT_EQ(file.size(), 87u + 2 * 114u);
  EXPECT_EQ(GetLe(file, 83, 4), 2u);
  EXPECT_EQ(file.substr(87, 11), Bytes("Quillboard\0", 11));
}

}  // namespace
