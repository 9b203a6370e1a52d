// examples/run-quillboard as a BBS starts it: with an empty PATH (no dirname, no other outside
// program), from the BBS's own folder, by whatever path the door entry names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testkit::ProgramOptions;
using testkit::ProgramRun;

// A BBS folder beside a door folder holding the script and a stand-in door that reports the
// folder it runs in and its arguments.
class RunScript : public ::testing::Test {
 protected:
  RunScript() {
    fs::create_directories(m_Root / "bbs");
    fs::create_directories(m_Root / "door");
    fs::copy_file(fs::path(QUILLBOARD_SOURCE_DIR) / "examples" / "run-quillboard",
                  m_Root / "door" / "run-quillboard");
    m_Root.WriteFile("fake-door", "#!/bin/sh\nprintf 'in %s with %s\\n' \"$PWD\" \"$*\"\n");
    chmod((m_Root / "fake-door").c_str(), 0755);
    chmod((m_Root / "door" / "run-quillboard").c_str(), 0755);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };

  // Runs program with args in folder, the environment holding only an empty PATH, the stand-in
  // door and extra.
  Result Run(const std::string& program, const std::vector<std::string>& args,
             const fs::path& folder, const std::vector<std::string>& extra = {}) {
    ProgramOptions options;
    options.program = program;
    options.args = args;
    options.working_dir = folder;
    options.inherit_env = false;
    options.env = {"PATH=", "QUILLBOARD=" + (m_Root / "fake-door").string()};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    options.channel = testkit::Channel::kPipes;
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    EXPECT_NE(run, nullptr) << error;
    if (!run)
      return {};
    const testkit::ExitStatus status = run->WaitForExit();
    EXPECT_TRUE(status.exited) << run->Describe();
    return {status.code, run->Output(), run->Log()};
  }

  // The door folder as the shell finds it physically.
  std::string Door() const { return fs::canonical(m_Root / "door").string(); }

  testkit::ScratchDir m_Root;
};

TEST_F(RunScript, StartsTheDoorInItsOwnFolderWithAnEmptyPath) {
  fs::create_directory_symlink(m_Root / "door", m_Root / "bbs" / "linked");
  // A folder of the same name on CDPATH must not be taken for the door's.
  fs::create_directories(m_Root / "elsewhere" / "door");
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    fs::path folder;
    std::vector<std::string> env;
    std::string expected;
  };
  const std::string script = Door() + "/run-quillboard";
  const Case cases[] = {
      {"full path",
       script,
       {"/bbs/node3/door32.sys", "3"},
       m_Root / "bbs",
       {},
       "in " + Door() + " with /D /bbs/node3/door32.sys /N 3\n"},
      {"with a socket",
       script,
       {"/n/door32.sys", "2", "7"},
       m_Root / "bbs",
       {},
       "in " + Door() + " with /D /n/door32.sys /N 2 /SOCKET 7\n"},
      {"relative path, CDPATH set",
       "/bin/sh",
       {"door/run-quillboard", "d", "1"},
       m_Root.Path(),
       {"CDPATH=" + (m_Root / "elsewhere").string()},
       "in " + Door() + " with /D d /N 1\n"},
      {"through a linked folder",
       "/bin/sh",
       {"linked/run-quillboard", "d", "1"},
       m_Root / "bbs",
       {},
       "in " + Door() + " with /D d /N 1\n"},
      {"bare name in its folder",
       "/bin/sh",
       {"run-quillboard", "d", "1"},
       m_Root / "door",
       {},
       "in " + Door() + " with /D d /N 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Run(c.program, c.args, c.folder, c.env);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(RunScript, StopsWithAMessageWhenItCannotChangeToItsFolder) {
  // The script read from its folder while its own name points at one that is gone, as when the
  // door directory is removed or renamed under a running BBS.
  const Result result =
      Run("/bin/sh", {"-c", ". " + Door() + "/run-quillboard", "/gone/door/run-quillboard"},
          m_Root / "bbs");
  EXPECT_EQ(result.status, 12);
  EXPECT_EQ(result.out, "");  // the door was not started
  EXPECT_EQ(result.err,
            "run-quillboard: cannot change to the door directory /gone/door; the door was not "
            "started\n");
}

}  // namespace
