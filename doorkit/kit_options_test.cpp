#include "doorkit/kit_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

OptionsResult Parse(std::vector<std::string> words, KitOptions& options, std::string& problem) {
  words.insert(words.begin(), "door");
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  return ParseKitOptions(static_cast<int>(argv.size()), argv.data(), options, problem);
}

TEST(KitOptionsTest, ReadsTheKitOptionsAndIgnoresTheDoors) {
  KitOptions options;
  std::string problem;
  ASSERT_EQ(Parse({"/N",        "3",       "-d",        "/bbs/node3/door32.sys",
                   "/BAD",      "bad.cfg", "/g",        "2",
                   "/B",        "57600",   "/P",        "2",
                   "/SECURITY", "70000",   "/TIMELEFT", "30",
                   "/MAXTIME",  "20",      "/BBSNAME",  "Quill",
                   "/USERNAME", "Ann",     "/LOCATION", "Here",
                   "/SOCKET",   "5",       "/UTF8",     "/NOFOSSIL",
                   "/IRQ",      "4",       "/SILENT",   "/TOP",
                   "100"},
                  options, problem),
            OptionsResult::kOk);
  EXPECT_EQ(options.node, 3u);
  EXPECT_EQ(options.dropFile, "/bbs/node3/door32.sys");
  EXPECT_EQ(options.graphics, 2);
  EXPECT_EQ(options.bps, 57600u);
  EXPECT_EQ(options.port, 2);
  EXPECT_EQ(options.security, 65535);
  EXPECT_EQ(options.timeLeft, 30);
  EXPECT_EQ(options.maxTime, 20);
  EXPECT_EQ(options.bbsName, "Quill");
  EXPECT_EQ(options.userName, "Ann");
  EXPECT_EQ(options.location, "Here");
  EXPECT_EQ(options.socketFd, 5);
  EXPECT_TRUE(options.utf8);
  EXPECT_TRUE(options.silent);
  EXPECT_FALSE(options.local);
}

// A node the option cannot give leaves the drop file's node alone.
TEST(KitOptionsTest, NodeWithoutAUsableNumberIsNoNode) {
  const struct {
    const char* value;
    std::optional<unsigned> node;
  } cases[] = {
      {"3", 3u},           {" 12", 12u},         {"99999", 65535u},  {"abc", std::nullopt},
      {"0", std::nullopt}, {"-2", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    KitOptions options;
    std::string problem;
    ASSERT_EQ(Parse({"/N", c.value}, options, problem), OptionsResult::kOk);
    EXPECT_EQ(options.node, c.node) << "/N " << c.value;
  }
}

TEST(KitOptionsTest, HelpAndMissingValues) {
  const struct {
    std::vector<std::string> words;
    OptionsResult result;
  } cases[] = {
      {{"/N", "1", "/HELP"}, OptionsResult::kHelp},
      {{"-?"}, OptionsResult::kHelp},
      {{"/local", "/help"}, OptionsResult::kHelp},
      {{"/N"}, OptionsResult::kMissingValue},
      {{"/LOCAL", "/D"}, OptionsResult::kMissingValue},
      {{"/LOCAL"}, OptionsResult::kOk},
      {{"/BAD"}, OptionsResult::kOk},  // the door's option: not the kit's matter
  };
  for (const auto& c : cases) {
    KitOptions options;
    std::string problem;
    EXPECT_EQ(Parse(c.words, options, problem), c.result) << c.words.back();
  }
  KitOptions options;
  std::string problem;
  Parse({"/C"}, options, problem);
  EXPECT_EQ(problem, "/C");
}

TEST(KitOptionsTest, LeadingNumbers) {
  EXPECT_EQ(ParseLeadingNumber("  42abc"), 42);
  EXPECT_EQ(ParseLeadingNumber("-7"), -7);
  EXPECT_EQ(ParseLeadingNumber("2700.00"), 2700);
  EXPECT_FALSE(ParseLeadingNumber("KB").has_value());
  EXPECT_FALSE(ParseLeadingNumber("").has_value());
  EXPECT_GT(*ParseLeadingNumber(std::string(50, '9')), 1LL << 39);
}

TEST(KitOptionsTest, SummaryListsTheOptions) {
  std::string summary = KitOptionSummary();
  for (const char* option : {"/C [path]", "/D [path]", "/N [node]", "/G [N]", "/LOCAL", "/UTF8",
                             "/SOCKET [fd]", "/TIMELEFT [n]"})
    EXPECT_NE(summary.find(option), std::string::npos) << option;
}

}  // namespace
