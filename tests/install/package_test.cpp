// The Debian package as a sysop installs it: built by scripts/package (or taken from
// QUILLBOARD_PACKAGE, which scripts/test makes from its plain build), unpacked with dpkg-deb -x
// into a scratch root, checked against what `cmake --install` puts under a prefix, passed by
// lintian without errors, and its programs and run-quillboard run from the scratch root.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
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

// Building and checking a package takes minutes on a busy machine.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}) {
  return installtest::RunOnPipes(program, args, env, 300000);
}

// The files under root, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory())
      files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

bool IsExecutable(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0111;
}

// One package for the suite, unpacked once.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    m_Scratch = new testkit::ScratchDir;
    const char* given = std::getenv("QUILLBOARD_PACKAGE");
    if (given != nullptr && *given != '\0') {
      m_Deb = given;
    } else {
      const Result built =
          RunProgram(std::string(QUILLBOARD_SOURCE_DIR) + "/scripts/package",
                     {QUILLBOARD_BUILD_DIR, m_Scratch->File("out")}, {"QUILLBOARD_JOBS=2"});
      m_Problem = built.status == 0 ? "" : "scripts/package failed:\n" + built.out + built.err;
      m_Deb = built.out.substr(0, built.out.find('\n'));
    }
    if (m_Problem.empty()) {
      const Result unpacked = RunProgram(DPKG_DEB_PROGRAM, {"-x", m_Deb, Root().string()});
      if (unpacked.status != 0)
        m_Problem = "dpkg-deb -x failed:\n" + unpacked.out + unpacked.err;
    }
  }
  static void TearDownTestSuite() {
    delete m_Scratch;
    m_Scratch = nullptr;
  }
  void SetUp() override { ASSERT_EQ(m_Problem, ""); }

  static fs::path Root() { return m_Scratch->Path() / "root"; }
  static fs::path Usr() { return Root() / "usr"; }

  static testkit::ScratchDir* m_Scratch;
  static std::string m_Deb;
  static std::string m_Problem;
};

testkit::ScratchDir* Package::m_Scratch = nullptr;
std::string Package::m_Deb;
std::string Package::m_Problem;

TEST_F(Package, IsNamedForItsVersionAndArchitectureAndPassesLintian) {
  const std::string name = fs::path(m_Deb).filename().string();
  EXPECT_EQ(name.rfind("quillboard_2.0_", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".deb");
  const Result lintian =
      RunProgram(LINTIAN_PROGRAM, {"--fail-on", "error", "--no-tag-display-limit", m_Deb});
  EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
  const Result fields =
      RunProgram(DPKG_DEB_PROGRAM, {"-f", m_Deb, "Package", "Depends", "Maintainer"});
  EXPECT_NE(fields.out.find("Package: quillboard\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("libncursesw6"), std::string::npos) << fields.out;
}

// The same set as `cmake --install` under any prefix, the pages and changelog compressed.
TEST_F(Package, HoldsWhatCmakeInstallsUnderAPrefix) {
  const fs::path prefix = m_Scratch->Path() / "prefix";
  const Result installed =
      RunProgram(CMAKE_PROGRAM, {"--install", QUILLBOARD_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  std::set<std::string> expected;
  for (std::string file : FilesUnder(prefix)) {
    if (file.rfind("share/man/", 0) == 0 || file == "share/doc/quillboard/changelog")
      file += ".gz";
    expected.insert(file);
  }
  EXPECT_EQ(FilesUnder(Usr()), expected);
  for (const char* file :
       {"bin/quillboard", "bin/quillboard-editor", "bin/quillboard-updater",
        "sbin/quillboard-league-setup", "share/quillboard/run-quillboard",
        "share/man/man1/quillboard.1.gz", "share/man/man8/quillboard-league-setup.8.gz",
        "share/doc/quillboard/README.md", "share/doc/quillboard/copyright",
        "share/doc/quillboard/changelog.gz", "share/quillboard/league/InterBBS.Cfg",
        "share/quillboard/league/quill-point/BBS.Cfg",
        "share/quillboard/league/harbour-lights/binkd.cfg",
        "share/quillboard/league/quillboard-league.service",
        "share/quillboard/league/quillboard-league.timer",
        "share/quillboard/league/quillboard.cron",
        "share/quillboard/league/quillboard.logrotate"}) {
    EXPECT_TRUE(expected.count(file)) << file;
  }
  // The files that name installed paths name /usr.
  const std::string script = testkit::ReadWholeFile(Usr() / "share/quillboard/run-quillboard");
  EXPECT_NE(script.find("program=${QUILLBOARD:-/usr/bin/quillboard}\n"), std::string::npos);
  const std::string setup = testkit::ReadWholeFile(Usr() / "sbin/quillboard-league-setup");
  EXPECT_NE(setup.find("quillboard=${QUILLBOARD:-/usr/bin/quillboard}\n"), std::string::npos);
  EXPECT_NE(setup.find("sample=${QUILLBOARD_SAMPLE:-/usr/share/quillboard}\n"), std::string::npos);
  EXPECT_EQ(
      testkit::ReadWholeFile(Usr() / "share/doc/quillboard/copyright")
          .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
      0u);
  // Under the prefix, the cron and systemd samples name the prefix's door.
  const std::string cron =
      testkit::ReadWholeFile(prefix / "share/quillboard/league/quillboard.cron");
  EXPECT_NE(cron.find((prefix / "bin/quillboard").string() + " /QUIET /MAINT"), std::string::npos);
}

TEST_F(Package, ProgramsAndRunQuillboardRunFromTheUnpackedRoot) {
  for (const char* program : {"quillboard", "quillboard-editor", "quillboard-updater"}) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(IsExecutable(Usr() / "bin" / program));
    const Result version = RunProgram((Usr() / "bin" / program).string(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("QUILLBOARD"), std::string::npos) << version.out;
  }
  const Result help = RunProgram((Usr() / "sbin/quillboard-league-setup").string(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: quillboard-league-setup"), std::string::npos) << help.out;

  // A door directory copied from the sample, started for a caller as a BBS does; the package's
  // script names /usr/bin/quillboard, which QUILLBOARD points at the unpacked one.
  const fs::path door = m_Scratch->Path() / "door";
  fs::copy(Usr() / "share/quillboard", door, fs::copy_options::recursive);
  testkit::ScratchDir bbs;
  ProgramOptions options;
  options.program = (door / "run-quillboard").string();
  options.args = {(door / "DOOR32.SYS").string(), "1"};
  options.working_dir = bbs.Path();
  options.inherit_env = false;
  options.env = {"PATH=", "QUILLBOARD=" + (Usr() / "bin/quillboard").string()};
  std::string error;
  auto run = ProgramRun::Start(options, &error);
  ASSERT_NE(run, nullptr) << error;
  ASSERT_TRUE(run->WaitForText("Choose your option"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  for (const char* name : {"QuilData.Dbf", "QuilUser.Dbf", "Quillbrd.Log"})
    EXPECT_TRUE(fs::is_regular_file(door / name)) << name;
}

}  // namespace
