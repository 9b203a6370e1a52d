#include "base/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

class WholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/whole_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + m_Dir + "'").c_str()); }

  std::string m_Dir;
};

// Each thing a sysop may find in place of a file: read, missing, or unreadable with its reason;
// none of them blocks (a FIFO without a writer) or throws.
TEST_F(WholeFileTest, TellsFilesFromWhatStandsInTheirPlace) {
  std::ofstream(m_Dir + "/plain", std::ios::binary) << "line 1\r\n\x1a tail";
  std::ofstream(m_Dir + "/empty", std::ios::binary);
  ASSERT_EQ(mkdir((m_Dir + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((m_Dir + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/proc/self/mem", (m_Dir + "/failing").c_str()), 0);
  struct Case {
    const char* name;
    WholeFileRead result;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"plain", WholeFileRead::kRead, std::string("line 1\r\n\x1a tail"), ""},
      {"empty", WholeFileRead::kRead, "", ""},
      {"missing", WholeFileRead::kMissing, "", ""},
      {"missing/below", WholeFileRead::kMissing, "", ""},
      {"plain/below", WholeFileRead::kMissing, "", ""},
      {"folder", WholeFileRead::kUnreadable, "", "is a folder"},
      {"fifo", WholeFileRead::kUnreadable, "", "is a FIFO"},
      // A regular file whose read fails (EIO at the start of a process's memory).
      {"failing", WholeFileRead::kUnreadable, "", "could not be read (Input/output error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "left over";
    std::string why;
    EXPECT_EQ(ReadWholeFile(m_Dir + "/" + c.name, text, &why), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(why, c.why);
  }
  std::string ignored;
  EXPECT_EQ(ReadWholeFile("/dev/null", ignored), WholeFileRead::kUnreadable);
}

TEST_F(WholeFileTest, ReadsALargeFileWhole) {
  std::string big(300000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 997)
    big[i] = static_cast<char>(i % 251);
  std::ofstream(m_Dir + "/big", std::ios::binary) << big;
  std::string text;
  EXPECT_EQ(ReadWholeFile(m_Dir + "/big", text), WholeFileRead::kRead);
  EXPECT_EQ(text, big);
}

TEST_F(WholeFileTest, AFileThatCannotBeOpenedSaysWhy) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root opens every file";
  std::ofstream(m_Dir + "/secret") << "x";
  ASSERT_EQ(chmod((m_Dir + "/secret").c_str(), 0), 0);
  std::string text, why;
  EXPECT_EQ(ReadWholeFile(m_Dir + "/secret", text, &why), WholeFileRead::kUnreadable);
  EXPECT_EQ(why, "could not be opened (Permission denied)");
}

}  // namespace
