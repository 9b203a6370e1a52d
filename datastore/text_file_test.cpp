#include "datastore/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::FileSizeLimit;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// What one ReadLine is expected to give.
struct Read {
  std::string line;
  bool eof;
};

struct ReadCase {
  const char* name;
  std::string contents;
  std::uint16_t maximum;
  std::vector<Read> reads;
};

const ReadCase kReadCases[] = {
    {"LF line ends", "ab\ncd\n", 80, {{"ab", false}, {"cd", false}, {"", true}}},
    {"CR LF line ends", "ab\r\ncd\r\n", 80, {{"ab", false}, {"cd", false}, {"", true}}},
    {"mixed line ends", "ab\r\ncd\nef\r\n", 80, {{"ab", false}, {"cd", false}, {"ef", false}}},
    {"last line without line end", "ab\ncd", 80, {{"ab", false}, {"cd", true}}},
    {"lone CR stays in the line", "a\rb\r\n", 80, {{"a\rb", false}, {"", true}}},
    {"CR at the very end stays", "ab\r", 80, {{"ab\r", true}}},
    {"0x1A ends the text",
     "ab\r\n\x1A"
     "cd\r\n",
     80,
     {{"ab", false}, {"", true}, {"", true}}},
    {"0x1A inside a line",
     "ab\x1A"
     "cd\n",
     80,
     {{"ab", true}}},
    {"CR before 0x1A", "ab\r\x1A", 80, {{"ab\r", true}}},
    {"long line in two reads",
     std::string(50, 'x') + "\n",
     40,
     {{std::string(40, 'x'), false}, {std::string(10, 'x'), false}, {"", true}}},
    {"line of exactly maximum leaves its line end",
     "abcd\nef\n",
     4,
     {{"abcd", false}, {"", false}, {"ef", false}}},
    {"empty file", "", 80, {{"", true}}},
};

}  // namespace

TEST(TextFile, ReadLineCases) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteBytes(dir.File("t.txt"), Bytes(c.contents));
    TextFile file(dir.File("t.txt").c_str(), RecordFile::kReadMode);
    ASSERT_TRUE(file.Open());
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE("read " + std::to_string(i));
      std::vector<char> buffer(c.maximum + 1u, '#');
      ASSERT_TRUE(file.ReadLine(buffer.data(), '\n', c.maximum));
      EXPECT_EQ(std::string(buffer.data()), c.reads[i].line);
      EXPECT_EQ(file.IsEof(), c.reads[i].eof);
    }
  }
}

TEST(TextFile, ReadLineRefusesClosedAndWriteOnlyFiles) {
  ScratchDir dir;
  WriteBytes(dir.File("t.txt"), Bytes("ab\n"));
  char buffer[8];
  TextFile closed(dir.File("t.txt").c_str(), RecordFile::kReadMode);
  EXPECT_FALSE(closed.ReadLine(buffer, '\n', 7));
  TextFile writing(dir.File("w.txt").c_str(), RecordFile::kUpdateMode);
  ASSERT_TRUE(writing.Open());
  EXPECT_FALSE(writing.ReadLine(buffer, '\n', 7));
}

TEST(TextFile, ReadLineWithAnotherDelimiter) {
  ScratchDir dir;
  WriteBytes(dir.File("t.txt"), Bytes("a,b\r\nc"));
  TextFile file(dir.File("t.txt").c_str(), RecordFile::kReadMode);
  ASSERT_TRUE(file.Open());
  char buffer[8];
  ASSERT_TRUE(file.ReadLine(buffer, ',', 7));
  EXPECT_STREQ(buffer, "a");
  ASSERT_TRUE(file.ReadLine(buffer, ',', 7));
  EXPECT_STREQ(buffer, "b\nc");  // the CR LF pair reads as one LF
}

TEST(TextFile, ReadLineSkipping) {
  struct Case {
    const char* name;
    std::string contents;
    const char* skip;
    std::vector<std::string> lines;  // the lines returned before it returns false
  };
  const Case cases[] = {
      {"empty lines skipped", "\n\r\nab\n\n\ncd\n\n", "", {"ab", "cd"}},
      {"last line without line end", "\nab", "", {"ab"}},
      {"null skip is the empty text", "\n\nab\n", nullptr, {"ab"}},
      {"another text to skip", "--\nab\n--\n\n", "--", {"ab", ""}},
      {"nothing but skipped lines", "\n\n\n", "", {}},
      {"empty file", "", "", {}},
      {"empty file, another skip", "", "--", {}},
      {"0x1A ends the text",
       "\nab\n\x1A"
       "cd\n",
       "",
       {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteBytes(dir.File("t.txt"), Bytes(c.contents));
    TextFile file(dir.File("t.txt").c_str(), RecordFile::kReadMode);
    ASSERT_TRUE(file.Open());
    char out[41];
    for (const std::string& line : c.lines) {
      ASSERT_TRUE(file.ReadLineSkipping(out, c.skip, '\n', 40));
      EXPECT_EQ(std::string(out), line);
    }
    EXPECT_FALSE(file.ReadLineSkipping(out, c.skip, '\n', 40));
  }
}

TEST(TextFile, ReadLineSkippingWithMaximumZeroEnds) {
  ScratchDir dir;
  WriteBytes(dir.File("t.txt"), Bytes("ab\n"));
  TextFile file(dir.File("t.txt").c_str(), RecordFile::kReadMode);
  ASSERT_TRUE(file.Open());
  char out[1];
  EXPECT_FALSE(file.ReadLineSkipping(out, "", '\n', 0));
}

TEST(TextFile, WritesCrLfLineEnds) {
  ScratchDir dir;
  TextFile file(dir.File("t.txt").c_str(), RecordFile::kWriteMode);
  ASSERT_TRUE(file.Open());
  EXPECT_TRUE(file.WriteLine("ab"));
  EXPECT_TRUE(file.WriteLine(""));
  EXPECT_TRUE(file.WriteString("c\n"));
  EXPECT_TRUE(file.PutChars('-', 300));
  EXPECT_TRUE(file.PutChars('-', 0));
  file.Close();
  EXPECT_TRUE(file.WroteWhole());
  EXPECT_EQ(ReadBytes(dir.File("t.txt")), Bytes("ab\r\n\r\nc\n" + std::string(300, '-')));
}

TEST(TextFile, PutCharsOnAClosedFileFails) {
  TextFile file("never-opened.txt", RecordFile::kWriteMode);
  EXPECT_FALSE(file.PutChars('x', 3));
  EXPECT_TRUE(file.PutChars('x', 0));
}

TEST(TextFile, ReplacementShowsOnlyWholeFiles) {
  ScratchDir dir;
  const std::string path = dir.File("t.txt");
  WriteBytes(path, Bytes("old\r\n"));
  {
    TextFile file(path.c_str(), RecordFile::kWriteMode);
    file.SetReplaceOnWrite(true);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.WriteLine("new"));
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadBytes(path), Bytes("old\r\n"));  // readers still see the old file
    file.Close();
    EXPECT_TRUE(file.WroteWhole());
  }
  EXPECT_EQ(ReadBytes(path), Bytes("new\r\n"));
  {
    TextFile abandoned(path.c_str(), RecordFile::kWriteMode);
    abandoned.SetReplaceOnWrite(true);
    ASSERT_TRUE(abandoned.Open());
    ASSERT_TRUE(abandoned.WriteLine("half"));
  }  // destroyed without Close: the new file is dropped
  EXPECT_EQ(ReadBytes(path), Bytes("new\r\n"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextFile, ReplacementKeepsTheOldFileWhenAWriteFails) {
  ScratchDir dir;
  const std::string path = dir.File("t.txt");
  WriteBytes(path, Bytes("old\r\n"));
  TextFile file(path.c_str(), RecordFile::kWriteMode);
  bool opened;
  {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    file.SetReplaceOnWrite(true);
    opened = file.Open();
    for (int i = 0; i < 1000; ++i)
      file.WriteLine("a line that does not fit");
    file.Close();
  }

  ASSERT_TRUE(opened);
  EXPECT_FALSE(file.WroteWhole());
  EXPECT_EQ(ReadBytes(path), Bytes("old\r\n"));
}
