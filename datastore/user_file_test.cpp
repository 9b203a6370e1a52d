#include "datastore/user_file.h"

#include <sys/stat.h>

#include <random>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::FileExists;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

// The file format from the shared fixtures, independent of UserFile's writer.
std::vector<std::uint8_t> HeaderBytes(std::int32_t count, std::uint8_t revision = 2) {
  return testkit::ToVector(testkit::UserFileHeader(count, revision));
}

std::vector<std::uint8_t> RecordBytes(const std::string& name, std::uint8_t rights = 0x39,
                                      std::uint16_t messages = 0) {
  return testkit::ToVector(testkit::UserRecord({name, name, rights, messages}));
}

// Writes the CRC-32 of the record's first 110 bytes after them.
void Seal(std::vector<std::uint8_t>& record) {
  const std::uint32_t crc =
      testkit::Crc32Of(std::string_view(reinterpret_cast<const char*>(record.data()), 110));
  for (int i = 0; i < 4; ++i)
    record[110 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

std::vector<std::uint8_t> UserFileBytes(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> bytes = HeaderBytes(static_cast<std::int32_t>(names.size()));
  for (const std::string& name : names) {
    std::vector<std::uint8_t> r = RecordBytes(name);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

class UserFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.File("QuilUser.Dbf"); }
  // A user file on disk, its header read.
  void Load(UserFile& users) {
    ASSERT_TRUE(users.Initialise());
    ASSERT_TRUE(users.Open(RecordFile::kReadMode));
    ASSERT_TRUE(users.ReadHeader());
  }
  ScratchDir dir;
};

}  // namespace

TEST_F(UserFileTest, RecordCarriesTheCrcOfItsFirst110Bytes) {
  WriteBytes(Path(), HeaderBytes(1));
  UserFile users(Path().c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  users.Current().SetName("abc");
  ASSERT_TRUE(users.Open(RecordFile::kUpdateMode));
  ASSERT_TRUE(users.WriteUser(0));
  users.Close();
  std::vector<std::uint8_t> b = ReadBytes(Path());
  ASSERT_EQ(b.size(), 87u + 114u);
  std::vector<std::uint8_t> expected(114, 0);
  expected[0] = 'a';
  expected[1] = 'b';
  expected[2] = 'c';
  Seal(expected);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 87, b.end()), expected);
  EXPECT_EQ(testkit::Crc32Of(std::string_view(reinterpret_cast<const char*>(b.data()) + 87, 114)),
            testkit::kCrc32Residue);
}

TEST_F(UserFileTest, FreshFileFromFindOrAddUser) {
  UserFile users(Path().c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  EXPECT_EQ(users.FindOrAddUser("Quillboard", nullptr, 0), 0);
  EXPECT_EQ(users.FindOrAddUser("John Doe", "JD", 3), 1);
  EXPECT_FALSE(users.IsOpen());
  std::vector<std::uint8_t> expected = HeaderBytes(2);
  std::vector<std::uint8_t> first = RecordBytes("Quillboard");
  std::vector<std::uint8_t> second(114, 0);
  std::string name = "John Doe";
  std::copy(name.begin(), name.end(), second.begin());
  second[41] = 'J';
  second[42] = 'D';
  second[82] = 0x39;
  second[92] = 3;
  Seal(second);
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadBytes(Path()), expected);
  EXPECT_EQ(users.GetUserCount(), 2);
  EXPECT_EQ(users.Current().Handle(), "JD");
}

TEST_F(UserFileTest, FindIgnoresTheCaseOfAsciiLettersOnly) {
  WriteBytes(Path(), UserFileBytes({"Quillboard", "John Doe", "Ren\x82", "Liza"}));
  UserFile users(Path().c_str(), 0);
  Load(users);
  struct {
    const char* name;
    std::int32_t index;
  } cases[] = {{"JOHN DOE", 1}, {"john doe", 1}, {"John Doe ", -1}, {"quillboard", 0},
               {"REN\x82", 2},  {"Ren\x90", -1}, {"", -1},          {"LIZA", 3},
               {"lIZa", 3}};  // the first and last letters fold too
  for (const auto& c : cases)
    EXPECT_EQ(users.FindUser(c.name), c.index) << c.name;
  EXPECT_EQ(users.FindUser("JOHN DOE"), 1);
  EXPECT_EQ(users.Current().Name(), "John Doe");  // the record found is in the buffer
  users.Close();
  EXPECT_EQ(users.FindUser("John Doe"), -1);  // closed
}

TEST_F(UserFileTest, ExistingUserIsNotChanged) {
  std::vector<std::uint8_t> bytes = HeaderBytes(2);
  for (auto r : {RecordBytes("Quillboard"), RecordBytes("Sysop", 0x3F, 12)})
    bytes.insert(bytes.end(), r.begin(), r.end());
  WriteBytes(Path(), bytes);
  UserFile users(Path().c_str(), 0);
  Load(users);
  users.Close();
  EXPECT_EQ(users.FindOrAddUser("SYSOP", "other", 99), 1);
  EXPECT_EQ(users.Current().Handle(), "Sysop");
  EXPECT_EQ(users.Current().Rights(), 0x3F);
  EXPECT_EQ(users.Current().Messages(), 12);
  EXPECT_EQ(ReadBytes(Path()), bytes);
}

TEST_F(UserFileTest, NewUserGetsTheDefaultsWhateverWasReadBefore) {
  std::vector<std::uint8_t> bytes = HeaderBytes(1);
  std::vector<std::uint8_t> full = RecordBytes("Sysop", 0x3F, 12);
  for (int i = 83; i < 110; ++i)
    full[i] = 0xAA;  // stamps and reserved bytes
  Seal(full);
  bytes.insert(bytes.end(), full.begin(), full.end());
  WriteBytes(Path(), bytes);
  UserFile users(Path().c_str(), 0);
  Load(users);
  ASSERT_TRUE(users.ReadUser(0));
  users.Close();
  EXPECT_EQ(users.FindOrAddUser("New One", nullptr, 0), 1);
  std::vector<std::uint8_t> b = ReadBytes(Path());
  std::vector<std::uint8_t> added(b.begin() + 87 + 114, b.end());
  EXPECT_EQ(added, RecordBytes("New One"));
  EXPECT_TRUE(users.Current().WriteOneliners());
  EXPECT_FALSE(users.Current().DeleteOneliners());
  EXPECT_FALSE(users.Current().ReplaceOneliners());
  EXPECT_TRUE(users.Current().ViewBulletins());
  EXPECT_TRUE(users.Current().DownloadBulletins());
  EXPECT_TRUE(users.Current().SendInterBBS());
}

TEST_F(UserFileTest, DamagedRecordReadsAsZeros) {
  std::vector<std::uint8_t> bytes = UserFileBytes({"Alice", "Bob"});
  bytes[87 + 114 + 5] ^= 0x01;  // one byte of Bob's record
  WriteBytes(Path(), bytes);
  UserFile users(Path().c_str(), 0);
  Load(users);
  EXPECT_TRUE(users.ReadUser(0));
  EXPECT_FALSE(users.ReadUser(1));
  EXPECT_THAT(std::vector<std::uint8_t>(users.Record(), users.Record() + 114), ::testing::Each(0));
  EXPECT_FALSE(users.ReadUser(2));  // beyond the end
  EXPECT_EQ(users.FindUser("Bob"), -1);
}

TEST_F(UserFileTest, NamesKeepFortyCharacters) {
  UserFile users(Path().c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  std::string name45(45, 'N');
  EXPECT_EQ(users.FindOrAddUser(name45.c_str(), nullptr, 0), 0);
  EXPECT_EQ(users.Current().Name(), std::string(40, 'N'));
  EXPECT_EQ(users.Record()[40], 0);
  ASSERT_TRUE(users.Open(RecordFile::kReadMode));
  EXPECT_EQ(users.FindUser(name45.c_str()), -1);
  EXPECT_EQ(users.FindUser(std::string(40, 'n').c_str()), 0);
  users.Close();
  char buffer[41];
  users.Current().CopyName(buffer);
  EXPECT_EQ(std::string(buffer), std::string(40, 'N'));
}

TEST_F(UserFileTest, FieldArithmeticAndRights) {
  UserFile users(Path().c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  users.Current().DecrementMessages();
  EXPECT_EQ(users.Current().Messages(), 65535);
  users.Current().IncrementMessages();
  EXPECT_EQ(users.Current().Messages(), 0);
  users.Current().SetRights(0xFF);
  EXPECT_EQ(users.Current().Rights(), 0x3F);
  users.Current().SetReplaceOneliners(false);
  EXPECT_EQ(users.Current().Rights(), 0x3B);
  DosDate date{1996, 1, 2};
  DosTime time{3, 4, 5, 6};
  users.Current().SetLastWriteDate(date);
  users.Current().SetLastWriteTime(time);
  EXPECT_EQ(users.Current().LastWriteDate(), date);
  EXPECT_EQ(users.Current().LastWriteTime(), time);
  EXPECT_EQ(users.Record()[102], 0xCC);
  EXPECT_EQ(users.Record()[109], 6);
}

TEST_F(UserFileTest, FindOrAddUserRereadsTheHeader) {
  // Two nodes with their own header copies, both read while the file held one user.
  WriteBytes(Path(), UserFileBytes({"Quillboard"}));
  UserFile first(Path().c_str(), 0), second(Path().c_str(), 0);
  Load(first);
  first.Close();
  Load(second);
  second.Close();
  EXPECT_EQ(first.FindOrAddUser("Alice", nullptr, 0), 1);
  EXPECT_EQ(second.FindOrAddUser("Bob", nullptr, 0), 2);
  EXPECT_EQ(second.FindOrAddUser("ALICE", nullptr, 0), 1);
  EXPECT_EQ(ReadBytes(Path()), UserFileBytes({"Quillboard", "Alice", "Bob"}));
}

TEST_F(UserFileTest, ShortAndDamagedFiles) {
  WriteBytes(Path(), std::vector<std::uint8_t>(50, 1));
  UserFile users(Path().c_str(), 0);
  ASSERT_TRUE(users.Initialise());
  ASSERT_TRUE(users.Open(RecordFile::kReadMode));
  EXPECT_FALSE(users.ReadHeader());
  users.Close();

  // A count far beyond the records: the search ends at the end of the file, and the offsets of
  // impossible indexes fail instead of overflowing.
  std::vector<std::uint8_t> bytes = UserFileBytes({"Alice"});
  bytes[83] = bytes[84] = bytes[85] = 0xFF;
  bytes[86] = 0x7F;
  WriteBytes(Path(), bytes);
  Load(users);
  EXPECT_EQ(users.GetUserCount(), 0x7FFFFFFF);
  EXPECT_EQ(users.FindUser("Nobody"), -1);
  EXPECT_FALSE(users.ReadUser(0x7FFFFFFE));
  users.Close();
}

// A header count that disagrees with the records on disk: the new user goes after the last
// record really there and the count is repaired with it, so no user is written over, no hole of
// records that fail their CRC is made, and the sink hears both numbers.
TEST_F(UserFileTest, DamagedCountAppendsAfterTheLastRecordOnDisk) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::size_t tornBytes;  // part of a record after the two whole ones
  } cases[] = {
      {"count below the records", 1, 0},
      {"count of no records", 0, 0},
      {"negative count", -5, 0},
      {"count above the records", 100000, 0},
      {"the largest count", 0x7FFFFFFF, 0},
      {"right count, a torn record after them", 2, 50},
      {"count above, a torn record after them", 3, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = HeaderBytes(c.count);
    for (const char* name : {"Quillboard", "Old"}) {
      const std::vector<std::uint8_t> r = RecordBytes(name);
      bytes.insert(bytes.end(), r.begin(), r.end());
    }
    bytes.resize(bytes.size() + c.tornBytes, 0x55);
    WriteBytes(Path(), bytes);
    UserFile users(Path().c_str(), 0);
    ASSERT_TRUE(users.Initialise());
    using Repairs = std::vector<std::pair<std::int64_t, std::int64_t>>;
    Repairs repairs;
    users.SetCountRepairSink(
        [&](const CountRepair& r) { repairs.emplace_back(r.counted, r.present); });

    EXPECT_EQ(users.FindOrAddUser("New", nullptr, 0), 2);
    EXPECT_EQ(ReadBytes(Path()), UserFileBytes({"Quillboard", "Old", "New"}));
    const bool repaired = c.count != 2;
    EXPECT_EQ(repairs, (repaired ? Repairs{{c.count, 2}} : Repairs{}));
    struct stat st {};
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_GE(static_cast<std::int64_t>(st.st_blocks) * 512, st.st_size) << "a sparse file";
    // Old keeps its index, and the next user follows without another repair.
    EXPECT_EQ(users.FindOrAddUser("OLD", nullptr, 0), 1);
    EXPECT_EQ(users.FindOrAddUser("Next", nullptr, 0), 3);
    EXPECT_EQ(repairs.size(), repaired ? 1u : 0u);
  }
}

TEST_F(UserFileTest, RandomFilesNeverCrash) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint8_t> bytes(random() % 3000);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(random());
    if (bytes.size() > 87) {
      // A count within reach, so the new user lands near the records (a count in the millions
      // would make a sparse file of gigabytes).
      bytes[84] = bytes[85] = bytes[86] = 0;
    }
    WriteBytes(Path(), bytes);
    UserFile users(Path().c_str(), 0);
    ASSERT_TRUE(users.Initialise());
    if (users.Open(RecordFile::kReadMode))
      users.ReadHeader();
    users.Close();
    users.FindOrAddUser("Somebody", nullptr, 1);
    struct stat st;
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_GE(static_cast<std::size_t>(st.st_size), bytes.size());
  }
}

TEST(UserFileDeathTest, AssertionsNameTheSourceAndStopWithStatusThree) {
  UserFile users("QuilUser.Dbf", 0);
  EXPECT_EXIT(users.ReadUser(0), ::testing::ExitedWithCode(3),
              "^Assertion failed: m_pUser != NULL, file USER2, line [0-9]+\n$");
  EXPECT_EXIT(users.ReadHeader(), ::testing::ExitedWithCode(3),
              "Assertion failed: m_pContents != NULL, file USER2, line [0-9]+");
  ASSERT_TRUE(users.Initialise());
  EXPECT_EXIT(users.WriteUser(-1), ::testing::ExitedWithCode(3),
              "Assertion failed: lUser >= 0, file USER2, line [0-9]+");
}

// FindUser skips the CRC of records that cannot match; the plain rule (ReadUser of every record,
// then compare) must give the same index and leave the same record in the buffer.
// FindUser as the rule states it: ReadUser of every record and a comparison of its name.
std::int32_t PlainFind(UserFile& plain, const std::string& wanted) {
  auto fold = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  for (std::int32_t i = 0; i < plain.GetUserCount(); ++i) {
    plain.ReadUser(i);
    if (fold(std::string(plain.Current().Name())) == fold(wanted))
      return i;
  }
  return -1;
}

TEST_F(UserFileTest, FastFindAgreesWithThePlainRule) {
  std::mt19937 random(3);
  const char* pool[] = {"", "Bob", "BOB", "bob", "Alice", "Ren\x82", "REN\x82", "x"};
  for (int round = 0; round < 200; ++round) {
    int records = static_cast<int>(random() % 8);
    std::vector<std::string> names;
    for (int i = 0; i < records; ++i)
      names.push_back(pool[random() % 8]);
    std::vector<std::uint8_t> bytes = UserFileBytes(names);
    // Damage some records, cut some files, claim more records than there are.
    for (int i = 0; i < records; ++i) {
      if (random() % 4 == 0)
        bytes[87 + 114 * i + random() % 114] ^= static_cast<std::uint8_t>(1 + random() % 255);
    }
    if (random() % 4 == 0 && bytes.size() > 87)
      bytes.resize(87 + random() % (bytes.size() - 87));
    if (random() % 4 == 0)
      bytes[83] = static_cast<std::uint8_t>(bytes[83] + random() % 3);
    WriteBytes(Path(), bytes);
    std::string wanted = pool[random() % 8];

    UserFile fast(Path().c_str(), 0), plain(Path().c_str(), 0);
    Load(fast);
    Load(plain);
    ASSERT_EQ(fast.FindUser(wanted.c_str()), PlainFind(plain, wanted)) << round;
    ASSERT_EQ(std::vector<std::uint8_t>(fast.Record(), fast.Record() + 114),
              std::vector<std::uint8_t>(plain.Record(), plain.Record() + 114))
        << round;
  }
}

// Files of many records, read in blocks: matches, damage and the end of the file on either side
// of a block's edge, names of 40 characters and longer.
TEST_F(UserFileTest, FastFindAgreesWithThePlainRuleOverManyRecords) {
  std::mt19937 random(7);
  const std::string forty(40, 'q');
  const std::string pool[] = {"", "Bob", "BOB", forty, std::string(40, 'Q'), forty + "q", "Zed"};
  for (int round = 0; round < 40; ++round) {
    const int records = 500 + static_cast<int>(random() % 1300);
    std::vector<std::string> names(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i)
      names[static_cast<std::size_t>(i)] = "Caller " + std::to_string(i);
    for (int i = 0; i < 3; ++i)
      names[random() % names.size()] = pool[random() % 7];
    std::vector<std::uint8_t> bytes = UserFileBytes(names);
    for (int i = 0; i < 4; ++i)
      bytes[87 + 114 * (random() % records) + random() % 114] ^= 0x40;
    if (round % 3 == 0)
      bytes.resize(87 + random() % (bytes.size() - 87));
    if (round % 5 == 0)
      bytes[84] = static_cast<std::uint8_t>(bytes[84] + 1);  // 256 more than there are
    WriteBytes(Path(), bytes);
    const std::string wanted = round % 4 == 0 ? names[random() % names.size()] : pool[random() % 7];

    UserFile fast(Path().c_str(), 0), plain(Path().c_str(), 0);
    Load(fast);
    Load(plain);
    ASSERT_EQ(fast.FindUser(wanted.c_str()), PlainFind(plain, wanted)) << round;
    ASSERT_EQ(std::vector<std::uint8_t>(fast.Record(), fast.Record() + 114),
              std::vector<std::uint8_t>(plain.Record(), plain.Record() + 114))
        << round;
  }
}

// The compaction's copy of a record, its CRC worked out from the old one, and a record built
// from its fields, both in the stream's buffer, against the plain way (ClearUser, the four
// setters, AppendUserBuffered) on random records: names and handles with bytes behind their
// terminator or without one, any rights, reserved bytes and stamps.
TEST_F(UserFileTest, KeptCopyAgreesWithThePlainWay) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> record(114);
    for (std::uint8_t& b : record)
      b = static_cast<std::uint8_t>(random());
    // Mostly tidy records, as files hold them: text, then zeros; some fields left as they are.
    for (int field : {0, 41}) {
      if (random() % 4 != 0) {
        const std::size_t length = random() % 41;
        std::fill(record.begin() + field + static_cast<long>(length), record.begin() + field + 41,
                  0);
      }
    }
    if (random() % 2 == 0)
      std::fill(record.begin() + 83, record.begin() + 110, 0);
    Seal(record);
    std::vector<std::uint8_t> file = HeaderBytes(1);
    file.insert(file.end(), record.begin(), record.end());
    WriteBytes(Path(), file);

    UserFile source(Path().c_str(), 0);
    Load(source);
    ASSERT_TRUE(source.ReadUser(0)) << round;
    const std::string keptName = dir.File("Kept.Tmp"), fieldsName = dir.File("Fields.Tmp"),
                      plainName = dir.File("Plain.Tmp");
    UserFile kept(keptName.c_str(), 0), fields(fieldsName.c_str(), 0), plain(plainName.c_str(), 0);
    for (UserFile* copy : {&kept, &fields, &plain}) {
      ASSERT_TRUE(copy->Initialise());
      ASSERT_TRUE(copy->Open(RecordFile::kWriteMode));
    }
    // Twice each, so that the second is built where the first ended.
    for (int twice = 0; twice < 2; ++twice) {
      ASSERT_TRUE(kept.AppendKeptUserBuffered(source.Record())) << round;
      ASSERT_TRUE(fields.AppendUserBuffered(source.Current().Name(), source.Current().Handle(),
                                            source.Current().Rights(), source.Current().Messages()))
          << round;
      plain.Current().Clear();
      plain.Current().SetName(source.Current().Name());
      plain.Current().SetHandle(source.Current().Handle());
      plain.Current().SetRights(source.Current().Rights());
      plain.Current().SetMessages(source.Current().Messages());
      ASSERT_TRUE(plain.AppendUserBuffered());
    }
    for (UserFile* copy : {&kept, &fields, &plain}) {
      ASSERT_TRUE(copy->WriteHeader());
      copy->Close();
    }
    const std::vector<std::uint8_t> expected = ReadBytes(plainName);
    ASSERT_EQ(expected.size(), 87u + 2 * 114) << round;
    ASSERT_EQ(ReadBytes(keptName), expected) << round;
    ASSERT_EQ(ReadBytes(fieldsName), expected) << round;
  }
}

// The search that also hands every block over: blocks follow each other from record 0 to the
// last whole record, however early the name is found, and the found record stays in the buffer.
TEST_F(UserFileTest, SearchHandsOverEveryRecordOnce) {
  std::vector<std::string> names;
  for (int i = 0; i < 1300; ++i)
    names.push_back("Caller " + std::to_string(i));
  struct Case {
    const char* wanted;
    std::size_t cut;  // bytes cut from the end of the file
    std::int32_t index;
    std::int32_t seen;
  };
  const Case cases[] = {
      {"CALLER 1", 0, 1, 1300},  // found first, read on to the end
      {"Caller 1299", 0, 1299, 1300},
      {"Nobody", 0, 1300, 1300},  // added after the records seen
      {"Caller 5", 60, 5, 1299},  // the cut last record is not handed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    std::vector<std::uint8_t> bytes = UserFileBytes(names);
    bytes.resize(bytes.size() - c.cut);
    WriteBytes(Path(), bytes);
    UserFile users(Path().c_str(), 0);
    Load(users);
    users.Close();
    std::int32_t next = 0;
    std::vector<std::string> order;
    const std::int32_t index =
        users.FindOrAddUser(c.wanted, nullptr, 0, [&](const UserFile::RecordBlock& block) {
          EXPECT_EQ(block.first, next);
          next += block.count;
          order.emplace_back(UserRecordView(block.Record(0)).Name());
          return false;  // not looked at: the search goes on
        });
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(next, c.seen);
    EXPECT_EQ(order.front(), "Caller 0");
    EXPECT_GT(order.size(), 1u);
    EXPECT_EQ(users.Current().Name(),
              index < 1300 ? names[static_cast<std::size_t>(index)] : c.wanted);
  }
}

TEST_F(UserFileTest, ScanFromAnIndexAndStopped) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i)
    names.push_back("U" + std::to_string(i));
  WriteBytes(Path(), UserFileBytes(names));
  UserFile users(Path().c_str(), 0);
  Load(users);
  std::vector<std::int32_t> firsts;
  const std::int32_t end = users.ScanRecords(700, [&](const UserFile::RecordBlock& block) {
    firsts.push_back(block.first);
    EXPECT_EQ(UserRecordView(block.Record(0)).Name(), "U" + std::to_string(block.first));
    EXPECT_TRUE(users.IsValidRecord(block.Record(block.count - 1)));
    return false;
  });
  EXPECT_EQ(firsts, std::vector<std::int32_t>{700});
  EXPECT_GT(end, 700);
  EXPECT_EQ(users.ScanRecords(1000, [](const UserFile::RecordBlock&) { return true; }), 1000);
  EXPECT_EQ(users.ScanRecords(990, [](const UserFile::RecordBlock&) { return true; }), 1000);
}

TEST_F(UserFileTest, BlocksCheckedWholeAgreeWithEachRecord) {
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i)
    names.push_back("U" + std::to_string(i));
  std::vector<std::uint8_t> bytes = UserFileBytes(names);
  const std::size_t header = HeaderBytes(1500).size();
  for (std::size_t damaged : {0, 574, 575, 1000, 1499})
    bytes[header + damaged * UserFile::kRecordSize + 20] ^= 0x01;
  WriteBytes(Path(), bytes);
  UserFile users(Path().c_str(), 0);
  Load(users);
  std::vector<std::int32_t> invalid;
  users.ScanRecords(0, [&](const UserFile::RecordBlock& block) {
    EXPECT_LE(block.count, UserFile::kMaxBlockRecords);
    bool valid[UserFile::kMaxBlockRecords];
    users.CheckRecords(block, valid);
    for (std::int32_t r = 0; r < block.count; ++r) {
      EXPECT_EQ(valid[r], users.IsValidRecord(block.Record(r)));
      if (!valid[r])
        invalid.push_back(block.first + r);
    }
    return true;
  });
  EXPECT_EQ(invalid, (std::vector<std::int32_t>{0, 574, 575, 1000, 1499}));
}
