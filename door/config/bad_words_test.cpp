#include "door/config/bad_words.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "door/config/keyword_file.h"
#include "door/config/settings.h"
#include "tests/support/scratch_dir.h"

namespace {

class BadWordsTest : public ::testing::Test {
 protected:
  void WriteList(const std::string& text) { std::ofstream(m_List, std::ios::binary) << text; }

  // Filters text in a buffer of exactly 77 bytes, as the door hands it over.
  bool Filter(const std::string& text, std::string* result) {
    char buffer[77];
    std::memset(buffer, 'Z', sizeof buffer);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    bool changed = FilterBadWordsWithFile(m_List, buffer);
    *result = std::string(buffer, strnlen(buffer, sizeof buffer));
    return changed;
  }

  testkit::ScratchDir m_Dir;
  std::string m_List = m_Dir.File("BadWords.Cfg");
};

struct FilterCase {
  const char* name;
  const char* list;
  std::string text;
  std::string expected;
};

const FilterCase kFilterCases[] = {
    {"asterisks, one per character", "darn\r\n", "Oh DARN it", "Oh **** it"},
    {"any case in the text and the list", "DaRn\n", "darn Darn", "**** ****"},
    {"replacement of several words", "heck oh my goodness\n", "what the heck!",
     "what the oh my goodness!"},
    {"followed by a letter: part of a longer word", "ass\n", "assume", "assume"},
    {"followed by a digit", "ass\n", "ass1", "***1"},
    {"followed by punctuation", "ass\n", "ass.", "***."},
    {"followed by a blank", "ass\n", "ass hat", "*** hat"},
    {"at the end of the text", "ass\n", "kick ass", "kick ***"},
    {"at the end of a longer word", "ass\n", "bass", "b***"},
    {"followed by a non-ASCII character", "ass\n", "ass\x84", "***\x84"},
    {"search goes on behind a refused match", "ass\n", "assassin ass", "assassin ***"},
    {"a refused match is skipped whole", "aa\n", "aaab", "aaab"},
    {"every occurrence", "darn\n", "darn it, darn, DARN", "**** it, ****, ****"},
    {"comment not part of the replacement", "darn gosh ; keeps it clean\n", "darn", "gosh"},
    {"comment lines ignored", "; darn\n", "darn", "darn"},
    {"later lines see earlier replacements", "darn heck\nheck gosh\n", "darn", "gosh"},
    {"replacement holding its own bad word", "darn darn it\n", "darn darn", "darn it darn it"},
    {"replacement holding its bad word at the end", "ass bad ass\n", "ass", "bad ass"},
    {"a change only after character 76 is no change", "darn darnation\n",
     std::string(72, '-') + "darn", std::string(72, '-') + "darn"},
    {"cut after 76 characters", "x 0123456789012345678901234567890123456789\n",
     "x " + std::string(70, '-'),
     ("0123456789012345678901234567890123456789 " + std::string(70, '-')).substr(0, 76)},
};

TEST_F(BadWordsTest, ReplacesBadWords) {
  for (const FilterCase& c : kFilterCases) {
    WriteList(c.list);
    std::string result;
    bool changed = Filter(c.text, &result);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(changed, c.text != c.expected) << c.name;
  }
}

// A bad word also matches at the end of a longer word, so the sample list a sysop starts from
// must hold no word that ends an English word ("heck" would turn "check" into "cgosh").
TEST(SampleBadWordsTest, NoEntryEndsAnEnglishWord) {
  const std::string wordList = "/usr/share/dict/american-english";
  std::ifstream dictionary(wordList);
  if (!dictionary) {
    GTEST_SKIP() << "no word list at " << wordList << " (scripts/setup installs wamerican)";
  }
  std::vector<std::string> badWords;
  ASSERT_TRUE(ReadKeywordFile(std::string(QUILLBOARD_SOURCE_DIR) + "/examples/BadWords.Cfg",
                              [&](const char* word, const char*) { badWords.push_back(word); }));
  ASSERT_FALSE(badWords.empty());
  const auto lower = [](std::string text) {
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  int words = 0;
  for (std::string line; std::getline(dictionary, line);) {
    // Each run of letters is a word as the filter sees it ("check's" holds "check").
    std::string run;
    for (std::size_t i = 0; i <= line.size(); ++i) {
      const char c = i < line.size() ? line[i] : ' ';
      if (std::isalpha(static_cast<unsigned char>(c))) {
        run += c;
        continue;
      }
      if (!run.empty()) {
        ++words;
        const std::string word = lower(run);
        for (const std::string& bad : badWords) {
          const std::string b = lower(bad);
          EXPECT_FALSE(word.size() > b.size() && word.ends_with(b))
              << "\"" << bad << "\" would change \"" << run << "\"";
        }
      }
      run.clear();
    }
  }
  EXPECT_GT(words, 50000);
}

TEST_F(BadWordsTest, UnchangedTextIsNotReported) {
  WriteList("darn\n");
  std::string result;
  EXPECT_FALSE(Filter("nothing bad here", &result));
  EXPECT_EQ(result, "nothing bad here");
  WriteList("darn darn\n");  // replaced by itself
  EXPECT_FALSE(Filter("a darn day", &result));
  WriteList("");
  EXPECT_FALSE(Filter("darn", &result));
}

TEST_F(BadWordsTest, MissingListLeavesTheText) {
  std::string result;
  EXPECT_FALSE(Filter("darn", &result));
  EXPECT_EQ(result, "darn");
}

TEST_F(BadWordsTest, ListFoundIgnoringCase) {
  std::ofstream(m_Dir.File("BADWORDS.CFG"), std::ios::binary) << "darn\r\n\x1a";
  std::string result;
  EXPECT_TRUE(Filter("darn", &result));
  EXPECT_EQ(result, "****");
}

std::string Word(int i) {
  std::string word = "bad";
  for (int place : {26 * 26, 26, 1})
    word += static_cast<char>('a' + i / place % 26);
  return word;
}

TEST_F(BadWordsTest, TenThousandLineList) {
  std::string list;
  for (int i = 0; i < 10000; ++i)
    list += Word(i) + " [" + std::to_string(i) + "]\r\n";
  WriteList(list);
  std::string result;
  EXPECT_TRUE(Filter(Word(0) + " " + Word(5000) + " " + Word(9999) + " badzzz", &result));
  EXPECT_EQ(result, "[0] [5000] [9999] badzzz");
}

TEST_F(BadWordsTest, ThousandCharacterLinesEndAndStayBounded) {
  // Read in pieces of 128: "darn" becomes "a a ... a", and every later piece replaces "a" by
  // another "a a ... a", which holds its own bad word.
  std::string line = "darn";
  while (line.size() < 1000)
    line += " a";
  WriteList(line + "\r\n" + std::string(1000, 'q') + "\r\n");
  std::string result;
  EXPECT_TRUE(Filter("darn", &result));
  std::string expected;
  while (expected.size() < 76)
    expected += "a ";
  EXPECT_EQ(result, expected);
}

TEST_F(BadWordsTest, LongReplacementsOfAFullOneliner) {
  WriteList("darn " + std::string(120, 'r') + "\n");
  std::string text;
  while (text.size() + 5 <= 76)
    text += "darn ";
  std::string result;
  EXPECT_TRUE(Filter(text, &result));
  EXPECT_EQ(result, std::string(76, 'r'));
}

TEST(ReplaceBadWordTest, WorkingTextStaysBounded) {
  std::string working(150, '.');
  working += " darn";
  ReplaceBadWord(working, "darn", std::string(100, 'r'));
  EXPECT_EQ(working.size(), kWorkingTextLength);
  EXPECT_EQ(working, std::string(150, '.') + " rrrr");

  // Each "x" becomes "x x" once; the inserted "x"s are not searched again.
  std::string many = "x x x x x x x x";
  ReplaceBadWord(many, "x", "x x");
  std::string expected = "x";
  for (int i = 1; i < 16; ++i)
    expected += " x";
  EXPECT_EQ(many, expected);
}

TEST_F(BadWordsTest, ProgramWideFilterUsesTheConfiguredList) {
  WriteList("heck\n");
  Settings settings;
  std::strcpy(settings.BADWORDSFILENAME, m_List.c_str());
  char text[77] = "what the heck";
  EXPECT_TRUE(FilterBadWords(settings, text));
  EXPECT_STREQ(text, "what the ****");
}

}  // namespace
