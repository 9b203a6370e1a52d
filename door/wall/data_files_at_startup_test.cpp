#include "door/wall/data_files_at_startup.h"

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

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::Crc32Of;
using testkit::GetLe;
using testkit::PutLe;
using testkit::RevisionHeader;

Bytes DataFileOfRevision(int revision, std::size_t size) {
  Bytes file(size, '\0');
  const Bytes header = RevisionHeader(testkit::DataFileTitle(2), revision);
  file.replace(0, header.size(), header);
  return file;
}

// A user record: name, handle, rights, messages and its CRC-32.
Bytes UserRecord(const std::string& name, const std::string& handle, std::uint8_t rights,
                 std::uint16_t messages) {
  return testkit::UserRecord({name, handle, rights, messages});
}

Bytes UserFileWith(const std::vector<Bytes>& records) {
  Bytes file = testkit::UserFileHeader(static_cast<std::int32_t>(records.size()));
  for (const Bytes& record : records) {
    file += record;
  }
  return file;
}

class DataFilesAtStartup : public testing::Test {
 protected:
  void Write(const std::string& name, const Bytes& bytes) { m_Scratch.WriteFile(name, bytes); }
  Bytes Read(const std::string& name) { return m_Scratch.ReadFile(name); }

  bool PrepareData(const DosDate& today) {
    return PrepareOnelinerDataFile(m_Call, today,
                                   [this](const std::string& line) { m_Log.push_back(line); });
  }
  bool PrepareUsers(const std::string& name, const std::string& alias) {
    return PrepareUserFile(m_Call, name, alias, DosStamp{kToday, DosTime{5, 9, 0, 3}},
                           [this](const std::string& line) { m_Log.push_back(line); });
  }

  static constexpr DosDate kToday{1996, 7, 3};
  testkit::ScratchDir m_Scratch;
  const fs::path m_Dir = m_Scratch.Path();
  DoorCall m_Call{m_Dir.string()};
  std::vector<std::string> m_Log;
};

TEST_F(DataFilesAtStartup, UsesOfTheDayCountAndRollOver) {
  ASSERT_TRUE(PrepareData(kToday));
  Bytes file = Read("QuilData.Dbf");
  ASSERT_EQ(file.size(), 8845u);
  PutLe(file, 1119, 3, 4);  // TodayMessages
  Write("QuilData.Dbf", file);

  m_Log.clear();
  ASSERT_TRUE(PrepareData(kToday));
  file = Read("QuilData.Dbf");
  EXPECT_EQ(GetLe(file, 1115, 4), 2u);  // UsesToday
  EXPECT_EQ(GetLe(file, 1119, 4), 3u);
  EXPECT_TRUE(m_Log.empty());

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
  const Case cases[] = {
      {"revision 1 data file", DataFileOfRevision(1, 1123)},
      {"revision 3, full length", DataFileOfRevision(3, 8845)},
      {"empty file", Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Log.clear();
    Write("QuilData.Dbf", c.contents);
    ASSERT_TRUE(PrepareData(kToday));
    const Bytes file = Read("QuilData.Dbf");
    ASSERT_EQ(file.size(), 8845u);
    EXPECT_EQ(GetLe(file, 81, 2), 2u);
    EXPECT_EQ(GetLe(file, 1115, 4), 1u);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"Deleting old quildata.dbf file",
                                               "Creating quildata.dbf"}));
  }
}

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
  EXPECT_TRUE(m_Log.empty());
}

TEST_F(DataFilesAtStartup, DataFileThatCannotBeReadIsKept) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a directory",
       [this] {
         fs::create_directory(m_Dir / "QuilData.Dbf");
         Write("QuilData.Dbf/keep", "x");
       }},
      {"too short for a revision", [this] { Write("QuilData.Dbf", Bytes(40, 'x')); }},
      {"a dangling link",
       [this] { fs::create_symlink(m_Dir / "nowhere", m_Dir / "QuilData.Dbf"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Log.clear();
    fs::remove_all(m_Dir / "QuilData.Dbf");
    c.make();
    EXPECT_FALSE(PrepareData(kToday));
    EXPECT_EQ(m_Log, (std::vector<std::string>{
                         "Error: Reading quildata.dbf failed - the file is kept as it is"}));
  }
  EXPECT_EQ(Read("QuilData.Dbf"), Bytes());  // the dangling link is still there
  EXPECT_TRUE(fs::is_symlink(m_Dir / "QuilData.Dbf"));
  fs::remove(m_Dir / "QuilData.Dbf");
  Write("QuilData.Dbf", Bytes(40, 'x'));
  EXPECT_FALSE(PrepareData(kToday));
  EXPECT_EQ(Read("QuilData.Dbf"), Bytes(40, 'x'));
}

TEST_F(DataFilesAtStartup, DataFileWithoutReadPermissionIsKept) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  Write("QuilData.Dbf", DataFileOfRevision(1, 1123));
  fs::permissions(m_Dir / "QuilData.Dbf", fs::perms::none);
  EXPECT_FALSE(PrepareData(kToday));
  fs::permissions(m_Dir / "QuilData.Dbf", fs::perms::owner_read);
  EXPECT_EQ(Read("QuilData.Dbf"), DataFileOfRevision(1, 1123));
}

TEST_F(DataFilesAtStartup, CallerFoundIgnoringCaseKeepsRightsAndCount) {
  const std::uint8_t rights = 0x07;  // write, delete, replace
  Write("QuilUser.Dbf", UserFileWith({UserRecord("Quillboard", "Quillboard", 0x39, 0),
                                      UserRecord("Ann Example", "Annie", rights, 17)}));
  ASSERT_TRUE(PrepareUsers("ANN EXAMPLE", ""));
  EXPECT_TRUE(m_Log.empty());
  EXPECT_EQ(m_Call.DoorUserIndex, 0);
  EXPECT_EQ(m_Call.CallerIndex, 1);
  EXPECT_EQ(m_Call.CallerMessages, 17);
  EXPECT_TRUE(m_Call.CallerRights.WriteOneliners);
  EXPECT_TRUE(m_Call.CallerRights.DeleteOneliners);
  EXPECT_TRUE(m_Call.CallerRights.ReplaceOneliners);
  EXPECT_FALSE(m_Call.CallerRights.ViewBulletins);
  EXPECT_FALSE(m_Call.CallerRights.DownloadBulletins);
  EXPECT_FALSE(m_Call.CallerRights.SendInterBBS);

  const Bytes file = Read("QuilUser.Dbf");
  ASSERT_EQ(file.size(), 87u + 2 * 114u);
  const Bytes record = file.substr(87 + 114, 114);
  EXPECT_EQ(record.substr(0, 12), Bytes("Ann Example\0", 12));  // the stored name stays
  // An empty alias: the handle becomes the name the kit reported.
  EXPECT_EQ(record.substr(41, 12), Bytes("ANN EXAMPLE\0", 12));
  EXPECT_EQ(static_cast<std::uint8_t>(record[82]), rights);
  EXPECT_EQ(GetLe(record, 92, 2), 17u);
  EXPECT_EQ(GetLe(record, 94, 2), 1996u);  // LastOnDate
  EXPECT_EQ(record[96], 7);
  EXPECT_EQ(record[97], 3);
  EXPECT_EQ(record.substr(98, 4), Bytes("\x05\x09\x00\x03", 4));  // LastOnTime
  EXPECT_EQ(GetLe(record, 110, 4), Crc32Of(std::string_view(record).substr(0, 110)));

  ASSERT_TRUE(PrepareUsers("Ann Example", "Nan"));
  EXPECT_EQ(Read("QuilUser.Dbf").substr(87 + 114 + 41, 4), Bytes("Nan\0", 4));
}

TEST_F(DataFilesAtStartup, LongOrControlCharacterNameIsFoundAgainOnTheNextCall) {
  const std::string longName = "Bartholomew Alexander Fitzgerald-Kensington III";
  ASSERT_GT(longName.size(), 40u);
  ASSERT_TRUE(PrepareUsers(longName, ""));
  EXPECT_EQ(m_Log.back(), "Added " + longName.substr(0, 40) + " to user base");
  ASSERT_TRUE(PrepareUsers(longName, ""));
  EXPECT_EQ(m_Call.CallerIndex, 1);
  EXPECT_EQ(m_Call.UserDataFile.GetUserCount(), 2);

  m_Log.clear();
  ASSERT_TRUE(PrepareUsers("Eve\x1b[2J", "\x1b[31mRed"));
  EXPECT_EQ(m_Log, (std::vector<std::string>{"Added Eve [2J to user base"}));
  const Bytes record = Read("QuilUser.Dbf").substr(87 + 2 * 114, 114);
  EXPECT_EQ(record.substr(0, 8), Bytes("Eve [2J\0", 8));
  EXPECT_EQ(record.substr(41, 9), Bytes(" [31mRed\0", 9));
}

TEST_F(DataFilesAtStartup, UserFileThatCannotBeReadIsKept) {
  Write("QuilUser.Dbf", Bytes(50, '\x01'));
  EXPECT_FALSE(PrepareUsers("Ann Example", ""));
  EXPECT_EQ(
      m_Log,
      (std::vector<std::string>{"Error: Reading quiluser.dbf failed - the file is kept as it is"}));
  EXPECT_EQ(Read("QuilUser.Dbf"), Bytes(50, '\x01'));
}

TEST_F(DataFilesAtStartup, UserFileOfRevisionOneIsReplaced) {
  Bytes old = RevisionHeader(" Quillboard User File - Revision 1 ", 1) + Bytes(4, '\0');
  PutLe(old, 83, 1, 4);
  old += Bytes(60, 'x');
  Write("QuilUser.Dbf", old);
  ASSERT_TRUE(PrepareUsers("Ann Example", ""));
  EXPECT_EQ(m_Log,
            (std::vector<std::string>{"Deleting old quiluser.dbf file", "Creating quiluser.dbf",
                                      "Added Ann Example to user base"}));
  const Bytes file = Read("QuilUser.Dbf");
  ASSERT_EQ(file.size(), 87u + 2 * 114u);
  EXPECT_EQ(GetLe(file, 83, 4), 2u);
  EXPECT_EQ(file.substr(87, 11), Bytes("Quillboard\0", 11));
}

}  // namespace
