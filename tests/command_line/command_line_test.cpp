// The programs' help, version and unknown options, over pipes as a shell script meets them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::BuiltProgram;
using testkit::Channel;
using testkit::ProgramOptions;
using testkit::ProgramRun;
using testkit::ScratchDir;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program in an empty folder, with nothing on its standard input.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const ScratchDir& dir) {
  ProgramOptions options;
  options.program = BuiltProgram(program);
  options.args = args;
  options.working_dir = dir.Path();
  options.channel = Channel::kPipes;
  std::string error;
  auto run = ProgramRun::Start(options, &error);
  EXPECT_NE(run, nullptr) << error;
  if (!run)
    return {};
  run->HangUp();
  const testkit::ExitStatus status = run->WaitForExit();
  EXPECT_TRUE(status.exited) << run->Describe();
  return {status.code, run->Output(), run->Log()};
}

TEST(CommandLine, HelpAndVersionEndWithStatusZeroOnAllThreePrograms) {
  struct Case {
    const char* program;
    const char* argument;
    const char* shown;  // on standard output
  };
  const Case cases[] = {
      {"quillboard", "--help", "Command Line Options:"},
      {"quillboard", "-h", "/SOCKET [fd]    - Caller's socket"},
      {"quillboard", "--version", "QUILLBOARD 2.00\n"},
      {"quillboard-editor", "--help", "Usage: quillboard-editor"},
      {"quillboard-editor", "-h", "--version  show the version"},
      {"quillboard-editor", "--version", "(QUILLBOARD Editor) 1.10\n"},
      {"quillboard-updater", "--help", "Usage: quillboard-updater"},
      {"quillboard-updater", "-h", "--version  show the version"},
      {"quillboard-updater", "--version", "(QUILLBOARD UpDATER) 1.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.argument);
    ScratchDir dir;
    const Result result = RunProgram(c.program, {c.argument}, dir);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    // Nothing was started: no data file, lock or log appeared.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

TEST(CommandLine, DoorHelpListsTheLinuxOptionsAndTheIgnoredOnes) {
  ScratchDir dir;
  const Result result = RunProgram("quillboard", {"/?"}, dir);
  EXPECT_EQ(result.status, 10);
  for (const char* text :
       {"/SOCKET [fd]", "/UTF8", "Accepted and ignored on Linux: /ADDRESS, /IRQ"})
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

TEST(CommandLine, UnknownArgumentsOfTheEditorAndUpdaterAreErrorsWithAHint) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"quillboard-editor",
       {"-x"},
       "quillboard-editor: unknown option '-x'; try 'quillboard-editor --help'\n"},
      {"quillboard-editor",
       {"/path/to/door"},
       "quillboard-editor: unknown option '/path/to/door'; try 'quillboard-editor --help'\n"},
      {"quillboard-updater",
       {"--verbose", "now"},
       "quillboard-updater: unknown option '--verbose'; try 'quillboard-updater --help'\n"},
      {"quillboard-updater",
       {"-H"},
       "quillboard-updater: unknown option '-H'; try 'quillboard-updater --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
    ScratchDir dir;
    const Result result = RunProgram(c.program, c.args, dir);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

}  // namespace
