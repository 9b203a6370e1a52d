#include "door/config/keyword_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

Lines Parse(std::string_view text) {
  Lines lines;
  ParseKeywordText(text,
                   [&](const char* word, const char* rest) { lines.emplace_back(word, rest); });
  return lines;
}

struct KeywordCase {
  const char* name;
  std::string text;
  Lines expected;
};

const std::string k33 = "abcdefghijklmnopqrstuvwxyzABCDEFG";  // 33 characters

const KeywordCase kKeywordCases[] = {
    {"word alone", "darn\r\n", {{"darn", ""}}},
    {"word kept as written", "DaRn Gosh\n", {{"DaRn", "Gosh"}}},
    {"replacement of several words", "heck oh my  goodness\n", {{"heck", "oh my  goodness"}}},
    {"comment after the replacement", "darn gosh ; keeps it clean\n", {{"darn", "gosh"}}},
    {"comment line", "; the list\ndarn\n", {{"darn", ""}}},
    {"any white space around", "\v\f \tdarn \t gosh \t\v\r\n", {{"darn", "gosh"}}},
    {"empty and blank lines ignored", "\n \t\n\r\n;\ndarn\n", {{"darn", ""}}},
    {"word counts with its first 32 characters", k33 + " x\n", {{k33.substr(0, 32), "x"}}},
    {"lines in file order", "a 1\nb\na 2", {{"a", "1"}, {"b", ""}, {"a", "2"}}},
    {"LF and CR LF", "a 1\nb 2\r\nc 3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    {"0x1A ends the text",
     "a 1\r\n\x1a"
     "b 2\r\n",
     {{"a", "1"}}},
    {"128 characters are one line",
     "w " + std::string(126, 'r') + "\n",
     {{"w", std::string(126, 'r')}}},
    {"129 characters are two lines",
     "w " + std::string(126, 'r') + "s\n",
     {{"w", std::string(126, 'r')}, {"s", ""}}},
};

TEST(KeywordFileTest, ReadsLinesByTheListRules) {
  for (const KeywordCase& c : kKeywordCases)
    EXPECT_EQ(Parse(c.text), c.expected) << c.name;
}

TEST(KeywordFileTest, ThousandCharacterLineIsReadInPiecesOf128) {
  std::string line = "w";
  while (line.size() < 1000)
    line += " r";
  Lines lines = Parse(line + "\r\n");
  ASSERT_EQ(lines.size(), (1000 + 127) / 128);
  for (const auto& [word, rest] : lines) {
    EXPECT_LE(word.size(), 32u);
    EXPECT_LE(rest.size(), 128u);
  }
  EXPECT_EQ(lines[0].first, "w");
  EXPECT_EQ(lines[0].second, line.substr(2, 125));  // its trailing blank removed
}

class KeywordFileOnDiskTest : public ::testing::Test {
 protected:
  testkit::ScratchDir m_Scratch;
  const std::string m_Dir = m_Scratch.Path().string();
};

TEST_F(KeywordFileOnDiskTest, FoundIgnoringCase) {
  std::ofstream(m_Dir + "/BADWORDS.CFG", std::ios::binary) << "darn gosh\r\nheck\r\n";
  Lines lines;
  EXPECT_TRUE(ReadKeywordFile(m_Dir + "/BadWords.Cfg", [&](const char* word, const char* rest) {
    lines.emplace_back(word, rest);
  }));
  EXPECT_EQ(lines, (Lines{{"darn", "gosh"}, {"heck", ""}}));
}

TEST_F(KeywordFileOnDiskTest, MissingFileIsFalse) {
  bool called = false;
  EXPECT_FALSE(
      ReadKeywordFile(m_Dir + "/BadWords.Cfg", [&](const char*, const char*) { called = true; }));
  EXPECT_FALSE(called);
}

}  // namespace
