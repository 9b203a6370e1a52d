#include "console/text/utility_command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const UtilityIdentity kTool = {"quill-tool", "QUILL Tool", "1.23", "Usage: quill-tool\n"};

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;)
    text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

Answer Ask(std::vector<const char*> args) {
  args.insert(args.begin(), "quill-tool");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer answer;
  answer.status =
      AnswerUtilityArguments(static_cast<int>(args.size()), args.data(), kTool, out, err);
  answer.out = Contents(out);
  answer.err = Contents(err);
  return answer;
}

TEST(UtilityCommandLine, AnswersHelpVersionAndUnknownArguments) {
  struct Case {
    std::vector<const char*> args;
    std::optional<int> status;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: quill-tool\n", ""},
      {{"-h"}, 0, "Usage: quill-tool\n", ""},
      {{"--version"}, 0, "quill-tool (QUILL Tool) 1.23\n", ""},
      // A help request after a mistake is still answered.
      {{"-x", "--help"}, 0, "Usage: quill-tool\n", ""},
      {{"-x", "y"}, 2, "", "quill-tool: unknown option '-x'; try 'quill-tool --help'\n"},
      {{""}, 2, "", "quill-tool: unknown option ''; try 'quill-tool --help'\n"},
      {{"--HELP"}, 2, "", "quill-tool: unknown option '--HELP'; try 'quill-tool --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const Answer answer = Ask(c.args);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.out, c.out);
    EXPECT_EQ(answer.err, c.err);
  }
}

}  // namespace
