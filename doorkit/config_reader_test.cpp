#include "doorkit/config_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::pair<std::string, std::string>>;

Lines Parse(std::string_view text) {
  Lines lines;
  ParseConfigText(
      text, [&](const char* keyword, const char* value) { lines.emplace_back(keyword, value); });
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string text;
  Lines expected;
};

const std::string k300(300, 'x');
const std::string k33Keyword = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456";  // 33 characters

const ReaderCase kReaderCases[] = {
    {"keyword and value", "TITLEX 18\r\n", {{"TITLEX", "18"}}},
    {"keyword upper-cased, value as written", "titleStyle gothic\n", {{"TITLESTYLE", "gothic"}}},
    {"comment line ignored", "; a comment\nNAMESX 3\n", {{"NAMESX", "3"}}},
    {"comment after value cut with trailing blank",
     "MENUPROMPTTEXT Choose ; the prompt\r\n",
     {{"MENUPROMPTTEXT", "Choose"}}},
    {"value cannot hold a semicolon", "A b;c\n", {{"A", "b"}}},
    {"leading blanks and tabs skipped", " \t  KEY\t \tvalue\n", {{"KEY", "value"}}},
    {"blank lines ignored", "\n   \n\t\r\n\r\nKEY v\n", {{"KEY", "v"}}},
    {"value keeps inner blanks, trailing ones removed",
     "TEXT  Which Bulletin  do you want? \t \n",
     {{"TEXT", "Which Bulletin  do you want?"}}},
    {"empty value", "HANDLES\nHANDLES   \t\n", {{"HANDLES", ""}, {"HANDLES", ""}}},
    {"keyword counts with its first 32 characters",
     k33Keyword + " value\n",
     {{k33Keyword.substr(0, 32), "value"}}},
    {"every line handed over, repeats in order",
     "A 1\nB 2\nA 3\n",
     {{"A", "1"}, {"B", "2"}, {"A", "3"}}},
    {"LF line ends", "A 1\nB 2\n", {{"A", "1"}, {"B", "2"}}},
    {"CR LF line ends", "A 1\r\nB 2\r\n", {{"A", "1"}, {"B", "2"}}},
    {"last line without a line end", "A 1\nB 2", {{"A", "1"}, {"B", "2"}}},
    {"0x1A ends the text",
     "A 1\r\n\x1a"
     "B 2\r\n",
     {{"A", "1"}}},
    {"0x1A inside a line ends it",
     "A 1\x1a"
     "B 2\n",
     {{"A", "1"}}},
    {"256 characters are one line",
     "K " + std::string(254, 'v') + "\r\n",
     {{"K", std::string(254, 'v')}}},
    {"257 characters are read as two lines",
     "K " + std::string(254, 'v') + "W\n",
     {{"K", std::string(254, 'v')}, {"W", ""}}},
    {"a long line is read in pieces of 256",
     "K " + k300 + " tail\n",
     {{"K", k300.substr(0, 254)}, {std::string(32, 'X'), "tail"}}},
};

TEST(ConfigReaderTest, ReadsLinesByTheFileRules) {
  for (const ReaderCase& c : kReaderCases) {
    EXPECT_EQ(Parse(c.text), c.expected) << c.name;
  }
}

TEST(ConfigReaderTest, EmptyTextCallsNothing) {
  EXPECT_TRUE(Parse("").empty());
  EXPECT_TRUE(Parse("\x1a").empty());
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Dir = m_Scratch.Path().string(); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(m_Dir + "/" + name, std::ios::binary) << text;
  }

  testkit::ScratchDir m_Scratch;
  std::string m_Dir;
};

TEST_F(ConfigFileTest, ReadsTheFileFoundIgnoringCase) {
  Write("QUILLBRD.CFG", "TitleX 20\r\nNAMESY 3\r\n\x1a");
  Lines lines;
  EXPECT_TRUE(ReadConfigFile(m_Dir + "/Quillbrd.Cfg", [&](const char* keyword, const char* value) {
    lines.emplace_back(keyword, value);
  }));
  EXPECT_EQ(lines, (Lines{{"TITLEX", "20"}, {"NAMESY", "3"}}));
}

TEST_F(ConfigFileTest, MissingFileIsFalseAndCallsNothing) {
  bool called = false;
  std::string why = "left over";
  EXPECT_FALSE(ReadConfigFile(
      m_Dir + "/Quillbrd.Cfg", [&](const char*, const char*) { called = true; }, &why));
  EXPECT_FALSE(called);
  EXPECT_EQ(why, "");
}

// What stands there but cannot be read counts as missing, and says why.
TEST_F(ConfigFileTest, FolderOrFifoIsFalseWithTheReason) {
  ASSERT_TRUE(fs::create_directory(m_Dir + "/Quillbrd.Cfg"));
  ASSERT_EQ(mkfifo((m_Dir + "/BadWords.Cfg").c_str(), 0644), 0);
  for (const auto& [name, reason] :
       {std::pair{"Quillbrd.Cfg", "is a folder"}, std::pair{"BadWords.Cfg", "is a FIFO"}}) {
    SCOPED_TRACE(name);
    bool called = false;
    std::string why;
    EXPECT_FALSE(ReadConfigFile(
        m_Dir + "/" + name, [&](const char*, const char*) { called = true; }, &why));
    EXPECT_FALSE(called);
    EXPECT_EQ(why, reason);
  }
}

}  // namespace
