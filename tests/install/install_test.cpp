// `cmake --install` of this build into a scratch prefix, as a sysop installs the door: what it
// holds, the manual pages rendered by groff and man, and the installed run-quillboard starting
// the installed door in the sample door directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/install/install_test_support.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testkit::ProgramOptions;
using testkit::ProgramRun;

using installtest::Result;
using installtest::RunOnPipes;

// One installation for the whole suite: installing takes a while.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    m_Prefix = new testkit::ScratchDir;
    const Result result = RunOnPipes(
        CMAKE_PROGRAM, {"--install", QUILLBOARD_BUILD_DIR, "--prefix", m_Prefix->Path().string()});
    m_Installed = result.status == 0;
    if (!m_Installed)
      install_log_ = result.out + result.err;
  }
  static void TearDownTestSuite() {
    delete m_Prefix;
    m_Prefix = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(m_Installed) << install_log_; }

  static fs::path Prefix() { return m_Prefix->Path(); }
  static fs::path SampleDoor() { return Prefix() / "share" / "quillboard"; }

  static testkit::ScratchDir* m_Prefix;
  static bool m_Installed;
  static std::string install_log_;
};

testkit::ScratchDir* Installed::m_Prefix = nullptr;
bool Installed::m_Installed = false;
std::string Installed::install_log_;

bool IsExecutable(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0111;
}

TEST_F(Installed, HoldsTheProgramsThePagesAndTheSampleDoorDirectory) {
  for (const char* program : {"quillboard", "quillboard-editor", "quillboard-updater"})
    EXPECT_TRUE(IsExecutable(Prefix() / "bin" / program)) << program;
  for (const char* page : {"quillboard.1", "quillboard-editor.1", "quillboard-updater.1"})
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "share" / "man" / "man1" / page)) << page;
  // The sample files as they stand in examples/.
  const fs::path examples = fs::path(QUILLBOARD_SOURCE_DIR) / "examples";
  for (const char* name : {"Quillbrd.Cfg", "BadWords.Cfg", "DOOR32.SYS", "screens/QuilMain.Ans",
                           "screens/QuilEntr.Ans", "screens/QuilHelp.Ans"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testkit::ReadWholeFile(SampleDoor() / name), testkit::ReadWholeFile(examples / name));
    EXPECT_FALSE(testkit::ReadWholeFile(SampleDoor() / name).empty());
  }
  // run-quillboard names the installed door, and the page names the installed sample folder.
  EXPECT_TRUE(IsExecutable(SampleDoor() / "run-quillboard"));
  const std::string script = testkit::ReadWholeFile(SampleDoor() / "run-quillboard");
  EXPECT_NE(
      script.find("program=${QUILLBOARD:-" + (Prefix() / "bin" / "quillboard").string() + "}\n"),
      std::string::npos)
      << script;
  EXPECT_EQ(script.find("/opt/quillboard"), std::string::npos);
  const std::string page =
      testkit::ReadWholeFile(Prefix() / "share" / "man" / "man1" / "quillboard.1");
  EXPECT_NE(page.find(SampleDoor().string()), std::string::npos);
  EXPECT_EQ(page.find("@DATADIR@"), std::string::npos);
}

TEST_F(Installed, ManualPagesRenderWithoutWarnings) {
  ASSERT_NE(std::string(GROFF_PROGRAM).find("groff"), std::string::npos) << "run scripts/setup";
  ASSERT_NE(std::string(MAN_PROGRAM).find("man"), std::string::npos) << "run scripts/setup";
  for (const char* name : {"man1/quillboard.1", "man1/quillboard-editor.1",
                           "man1/quillboard-updater.1", "man8/quillboard-league-setup.8"}) {
    SCOPED_TRACE(name);
    const std::string page = (Prefix() / "share" / "man" / name).string();
    const Result groff = RunOnPipes(GROFF_PROGRAM, {"-man", "-ww", "-Tutf8", "-z", page});
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.err, "");
    const Result man = RunOnPipes(MAN_PROGRAM, {"--warnings", "-l", page},
                                  {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat", "LANG=C.UTF-8"});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"})
      EXPECT_NE(man.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  }
}

TEST_F(Installed, RunQuillboardStartsTheInstalledDoorInTheSampleDirectory) {
  testkit::ScratchDir bbs;  // the BBS's own folder, where the door must not work
  ProgramOptions options;
  options.program = (SampleDoor() / "run-quillboard").string();
  options.args = {(SampleDoor() / "DOOR32.SYS").string(), "1"};
  options.working_dir = bbs.Path();
  options.inherit_env = false;
  options.env = {"PATH="};
  std::string error;
  auto run = ProgramRun::Start(options, &error);
  ASSERT_NE(run, nullptr) << error;
  ASSERT_TRUE(run->WaitForText("Choose your option"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_TRUE(fs::is_empty(bbs.Path()));
  for (const char* name : {"QuilData.Dbf", "QuilUser.Dbf", "Quillbrd.Log"})
    EXPECT_TRUE(fs::is_regular_file(SampleDoor() / name)) << name;
}

}  // namespace
