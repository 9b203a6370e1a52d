#include "datastore/record_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::FileExists;
using testkit::FileSizeLimit;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd', '!'};

// One row per mode rule: what Open does to a missing and to an existing file.
struct ModeCase {
  const char* name;
  std::int16_t mode;
  bool opensMissing;        // Open succeeds when the file is missing
  bool opensExisting;       // Open succeeds when the file holds "old!"
  std::size_t lengthAfter;  // of the existing file after Open and Close (when it opened)
  std::int32_t position;    // right after opening the existing file
};

constexpr std::int16_t R = RecordFile::ModeRead, W = RecordFile::ModeWrite,
                       E = RecordFile::ModeAtEnd, A = RecordFile::ModeAppend,
                       T = RecordFile::ModeTruncate, NC = RecordFile::ModeNoCreate,
                       NR = RecordFile::ModeNoReplace;

const ModeCase kModeCases[] = {
    {"read", R, false, true, 4, 0},
    {"write empties", W, true, true, 0, 0},
    {"read-write keeps", R | W, true, true, 4, 0},
    {"update keeps, at end", W | E, true, true, 4, 4},
    {"append keeps", W | A, true, true, 4, 0},
    {"append implies write", A, true, true, 4, 0},
    {"read-write truncate", R | W | T, true, true, 0, 0},
    {"update no-create", W | E | NC, false, true, 4, 4},
    {"update no-replace", W | E | NR, true, false, 4, 0},
    {"write no-create", W | NC, false, true, 0, 0},
    {"no direction", 0, false, false, 4, 0},
    {"at end alone", E, false, false, 4, 0},
};

}  // namespace

TEST(RecordFile, OpenModeRules) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string path = dir.File("f.dat");
    {
      RecordFile file(path.c_str(), c.mode);
      EXPECT_EQ(file.Open(-1), c.opensMissing);
      EXPECT_EQ(file.IsOpen(), c.opensMissing);
      file.Close();
      EXPECT_EQ(FileExists(path), c.opensMissing);
    }
    WriteBytes(path, kOld);
    RecordFile file(path.c_str(), c.mode);
    ASSERT_EQ(file.Open(-1), c.opensExisting);
    if (c.opensExisting) {
      EXPECT_TRUE(file.Seek(c.position));
      if (c.mode & R) {
        char byte;
        // Reading from where Open put us: at the end nothing is left.
        EXPECT_EQ(file.Read(&byte, 1), c.position < static_cast<std::int32_t>(c.lengthAfter));
      }
      file.Close();
    }
    EXPECT_EQ(ReadBytes(path).size(), c.lengthAfter);
  }
}

TEST(RecordFile, StartPositionFollowsAtEnd) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile file(path.c_str(), R | W | E);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("+", 1));
  file.Close();
  EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd', '!', '+'}));
}

TEST(RecordFile, UpdateModeReplacesBytesInPlace) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile file(path.c_str(), RecordFile::kUpdateMode);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Seek(1));
  ASSERT_TRUE(file.Write("LD", 2));
  file.Close();
  EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'o', 'L', 'D', '!'}));
}

TEST(RecordFile, AppendWritesAtTheEndWhereverTheSeek) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile file(path.c_str(), R | A);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Write("+", 1));
  file.Close();
  EXPECT_EQ(ReadBytes(path).back(), '+');
  EXPECT_EQ(ReadBytes(path).size(), 5u);
}

TEST(RecordFile, OpenWithMinusOneKeepsTheStoredMode) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile file(path.c_str(), RecordFile::kWriteMode);
  ASSERT_TRUE(file.Open(-1));
  file.Close();
  EXPECT_TRUE(ReadBytes(path).empty());
  RecordFile missing(dir.File("none").c_str(), 0);
  EXPECT_FALSE(missing.Open(RecordFile::kReadMode));
  EXPECT_FALSE(missing.IsOpen());
}

TEST(RecordFile, ModeChangesOnlyWhileClosed) {
  ScratchDir dir;
  RecordFile file(dir.File("f.dat").c_str(), RecordFile::kWriteMode);
  EXPECT_EQ(file.GetMode(), RecordFile::kWriteMode);
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.SetMode(RecordFile::kReadMode));
  // An Open of an open file keeps its mode and counts as success.
  EXPECT_TRUE(file.Open(RecordFile::kReadMode));
  EXPECT_EQ(file.GetMode(), RecordFile::kWriteMode);
  file.Close();
  file.Close();  // harmless
  EXPECT_TRUE(file.SetMode(RecordFile::kReadMode));
  EXPECT_EQ(file.GetMode(), RecordFile::kReadMode);
}

TEST(RecordFile, SeekRules) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile file(path.c_str(), RecordFile::kReadMode);
  EXPECT_FALSE(file.Seek(0));  // closed
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.Seek(-1));
  EXPECT_TRUE(file.Seek(3));
  char c;
  ASSERT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, '!');
  file.Close();
  RecordFile neither(path.c_str(), RecordFile::ModeAtEnd);
  EXPECT_FALSE(neither.Seek(0));
}

TEST(RecordFile, ShortReadFailsAndSetsEof) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, std::vector<std::uint8_t>(50, 7));
  RecordFile file(path.c_str(), RecordFile::kReadMode);
  ASSERT_TRUE(file.Open());
  std::uint8_t buffer[87] = {};
  EXPECT_FALSE(file.Read(buffer, 87));
  EXPECT_TRUE(file.IsEof());
  EXPECT_EQ(buffer[49], 7);  // what arrived stays
  EXPECT_TRUE(file.Seek(0));
  EXPECT_FALSE(file.IsEof());
}

TEST(RecordFile, ShortWriteFails) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  bool opened, bigWrite, later;
  {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    RecordFile file(path.c_str(), RecordFile::kWriteMode);
    opened = file.Open();
    std::vector<std::uint8_t> big(FileStream::kBufferSize, 'x');
    bigWrite = file.Write(big.data(), 0x7FFF) && file.Flush();
    later = file.Write("y", 1);
    file.Close();
  }

  ASSERT_TRUE(opened);
  EXPECT_FALSE(bigWrite);
  EXPECT_FALSE(later);
  EXPECT_EQ(ReadBytes(path).size(), 100u);  // what was transferred stays
}

TEST(RecordFile, WritesOnDeviceFullFailAtFlush) {
  RecordFile file("/dev/full", RecordFile::kUpdateMode);
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.Write("abc", 3) && file.Flush());
  file.Close();
  EXPECT_FALSE(file.Exists());  // not a plain file
}

TEST(RecordFile, ClosedOrWrongDirectionTouchesNothing) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile file(path.c_str(), RecordFile::kReadMode);
  char c = 0;
  EXPECT_FALSE(file.Read(&c, 1));
  EXPECT_FALSE(file.PutChars('x', 3));  // closed: three attempts, false
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.PutChar('x'));
  EXPECT_TRUE(file.PutChars('x', 0));
  file.Close();
  RecordFile writer(path.c_str(), RecordFile::kUpdateMode);
  ASSERT_TRUE(writer.Open());
  EXPECT_FALSE(writer.Read(&c, 1));
  writer.Close();
  EXPECT_EQ(ReadBytes(path), kOld);
}

TEST(RecordFile, LineAndTextWriters) {
  ScratchDir dir;
  std::string path = dir.File("f.txt");
  RecordFile file(path.c_str(), RecordFile::kWriteMode);
  ASSERT_TRUE(file.Open());
  EXPECT_TRUE(file.WriteLine(""));
  EXPECT_TRUE(file.WriteLine("ab"));
  EXPECT_TRUE(file.WriteString(nullptr));
  EXPECT_TRUE(file.Printf("%d-%s", 42, "x"));
  EXPECT_TRUE(file.PutChars('z', 3));
  EXPECT_FALSE(file.Printf("%600s", "too long for the buffer"));
  file.Close();
  std::vector<std::uint8_t> expected = {0x0A, 0x0D, 'a', 'b', 0x0A, 0x0D, '4',
                                        '2',  '-',  'x', 'z', 'z',  'z'};
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(RecordFile, FileNamesKeepEightyCharacters) {
  std::string longName(100, 'n');
  RecordFile file(longName.c_str(), 0);
  char buffer[RecordFile::kMaxFileName + 1];
  file.GetFileName(buffer);
  EXPECT_EQ(std::string(buffer), std::string(80, 'n'));
  file.SetFileName("short");
  file.GetFileName(buffer);
  EXPECT_STREQ(buffer, "short");
}

TEST(RecordFile, ExistsMeansAPlainFileFoundIgnoringCase) {
  ScratchDir dir;
  WriteBytes(dir.File("QUILDATA.DBF"), kOld);
  RecordFile file(dir.File("QuilData.Dbf").c_str(), RecordFile::kReadMode);
  EXPECT_TRUE(file.Exists());
  ASSERT_TRUE(file.Open());
  char buffer[4];
  EXPECT_TRUE(file.Read(buffer, 4));
  file.Close();
  mkdir(dir.File("folder").c_str(), 0755);
  RecordFile folder(dir.File("folder").c_str(), RecordFile::kReadMode);
  EXPECT_FALSE(folder.Exists());
  EXPECT_FALSE(folder.Open());
  EXPECT_FALSE(RecordFile(dir.File("none").c_str(), 0).Exists());
}

TEST(RecordFile, SeekInsideTheBufferKeepsReadingTheSameBytes) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  std::vector<std::uint8_t> bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7);
  WriteBytes(path, bytes);
  RecordFile file(path.c_str(), RecordFile::kReadWriteMode);
  ASSERT_TRUE(file.Open());
  std::uint8_t record[114];
  for (std::int32_t pos : {0, 114, 65500, 100, 199900, 65536}) {
    ASSERT_TRUE(file.Seek(pos));
    ASSERT_TRUE(file.Read(record, 100));
    EXPECT_EQ(record[0], bytes[pos]) << pos;
    EXPECT_EQ(record[99], bytes[pos + 99]) << pos;
  }
  // A write between reads is seen by the next read of the same place.
  ASSERT_TRUE(file.Seek(10));
  ASSERT_TRUE(file.Write("Q", 1));
  ASSERT_TRUE(file.Seek(10));
  ASSERT_TRUE(file.Read(record, 1));
  EXPECT_EQ(record[0], 'Q');
  file.Close();
  EXPECT_EQ(ReadBytes(path)[10], 'Q');
}

TEST(RecordFile, BytesBuiltInPlaceGoWhereWritesWould) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  std::vector<std::uint8_t> expected;
  for (std::size_t buffer : {FileStream::kBufferSize, 4 * FileStream::kBufferSize + 100}) {
    SCOPED_TRACE(buffer);
    RecordFile file(path.c_str(), RecordFile::kWriteMode);
    file.SetBufferSize(buffer);
    ASSERT_TRUE(file.Open());
    expected.clear();
    // Pieces of many sizes, in place and written, across several buffers; more room asked for
    // than used.
    for (int i = 0; expected.size() < 3 * buffer; ++i) {
      const std::size_t size = 1 + static_cast<std::size_t>(i * 37) % 300;
      const char c = static_cast<char>('a' + i % 26);
      if (i % 3 == 0) {
        const std::string piece(size, c);
        ASSERT_TRUE(file.Write(piece.data(), static_cast<std::int16_t>(size)));
      } else {
        char* space = file.WriteSpace(size + 100);
        ASSERT_NE(space, nullptr);
        std::memset(space, c, size + 100);
        file.Wrote(size);
      }
      expected.insert(expected.end(), size, static_cast<std::uint8_t>(c));
    }
    file.Close();
    EXPECT_EQ(ReadBytes(path), expected);
  }

  // After reading, bytes built in place go at the read position.
  RecordFile both(path.c_str(), RecordFile::kReadWriteMode);
  ASSERT_TRUE(both.Open());
  char first[10];
  ASSERT_TRUE(both.Read(first, 10));
  char* space = both.WriteSpace(2);
  ASSERT_NE(space, nullptr);
  std::memcpy(space, "XY", 2);
  both.Wrote(2);
  both.Close();
  expected[10] = 'X';
  expected[11] = 'Y';
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(RecordFile, NoRoomInPlaceWhereWritesFail) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteBytes(path, kOld);
  RecordFile closed(path.c_str(), RecordFile::kWriteMode);
  EXPECT_EQ(closed.WriteSpace(1), nullptr);
  RecordFile reader(path.c_str(), RecordFile::kReadMode);
  ASSERT_TRUE(reader.Open());
  EXPECT_EQ(reader.WriteSpace(1), nullptr);
  reader.Close();
  RecordFile appender(path.c_str(), RecordFile::ModeAppend);
  ASSERT_TRUE(appender.Open());
  EXPECT_EQ(appender.WriteSpace(1), nullptr);  // each append goes to the end, as written
  appender.Close();
  EXPECT_EQ(ReadBytes(path), kOld);

  RecordFile writer(path.c_str(), RecordFile::kWriteMode);
  ASSERT_TRUE(writer.Open());
  EXPECT_EQ(writer.WriteSpace(FileStream::kBufferSize + 1), nullptr);
  EXPECT_NE(writer.WriteSpace(FileStream::kBufferSize), nullptr);
  writer.SetBufferSize(2 * FileStream::kBufferSize);  // from the next Open on
  EXPECT_EQ(writer.WriteSpace(FileStream::kBufferSize + 1), nullptr);
  writer.Close();
  ASSERT_TRUE(writer.Open());
  EXPECT_NE(writer.WriteSpace(2 * FileStream::kBufferSize), nullptr);
  writer.Close();

  RecordFile full("/dev/full", RecordFile::kUpdateMode);
  ASSERT_TRUE(full.Open());
  char* space = full.WriteSpace(FileStream::kBufferSize);
  ASSERT_NE(space, nullptr);
  full.Wrote(FileStream::kBufferSize);
  EXPECT_EQ(full.WriteSpace(1), nullptr);  // the flush to make room failed
  EXPECT_FALSE(full.Flush());
}
