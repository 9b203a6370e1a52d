#pragma once
// Whole-program tests of the door: a BBS directory in a scratch folder, its data files built
// byte by byte by the shared fixtures (never the door's own writers), and the door started in it
// on a pseudo-terminal as a BBS starts it for a caller, the screen read through libvterm.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/data_file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace doortest {

// The data files' bytes, from the shared builder.
using testkit::Bytes;
using testkit::Crc32Of;
using testkit::DataFile;
using testkit::Date;
using testkit::GetLe;
using testkit::GetLeSigned;
using testkit::kAllRights;
using testkit::kDeletedMarker;
using testkit::PutLe;
using testkit::ReadUser;
using testkit::RevisionHeader;
using testkit::StoredUser;
using testkit::Time;
using testkit::User;
using testkit::UserCount;
using testkit::UserFile;
using testkit::UserRecord;

// The caller as the BBS describes it in DOOR32.SYS.
struct Caller {
  std::string name = "Ann Example";
  std::string alias = "Annie";
  int security = 100;
  int emulation = 1;  // 0 ASCII, 1 ANSI, 2 Avatar
  int bps = 38400;    // the line speed
};
Bytes Door32Sys(const Caller& caller);

// Today as the door's clock sees it.
Date Today();

// The log lines' texts (after "> hh:mm:ss  ").
std::vector<std::string> LogTexts(const Bytes& log);

// One BBS directory and door calls in it.
class Bbs {
 public:
  // Writes DOOR32.SYS for the caller and a Quillbrd.Cfg holding config (may be empty).
  explicit Bbs(const Caller& caller = Caller(), const std::string& config = "");

  testkit::ScratchDir& dir() { return m_Dir; }
  void Write(const std::string& name, const Bytes& bytes) { m_Dir.WriteFile(name, bytes); }
  Bytes Read(const std::string& name) const { return m_Dir.ReadFile(name); }
  DataFile Data() const { return DataFile(Read("QuilData.Dbf")); }
  std::vector<std::string> Log() const { return LogTexts(Read("Quillbrd.Log")); }
  void SetCaller(const Caller& caller);
  void SetConfig(const std::string& config);

  // Starts the door for the caller with these arguments after /D DOOR32.SYS; env entries are
  // added to the door's environment. Null (and a failed expectation) when it cannot start.
  std::unique_ptr<testkit::ProgramRun> Start(const std::vector<std::string>& args = {},
                                             const std::vector<std::string>& env = {});
  // Later starts give the door three pipes instead of a pseudo-terminal: its standard error
  // apart, and descriptors that no other start in another thread can inherit.
  void UsePipes() { m_Channel = testkit::Channel::kPipes; }

  // The door with the first argument alone (/TEST, /MAINT), its output on pipes, so that the
  // console writes plain text.
  std::unique_ptr<testkit::ProgramRun> StartMode(const std::string& mode);
  // The same with the whole command line given (/QUIET /MAINT).
  std::unique_ptr<testkit::ProgramRun> StartMode(const std::vector<std::string>& args);

  // Starts the door with exactly these arguments.
  std::unique_ptr<testkit::ProgramRun> StartWithArgs(const std::vector<std::string>& args,
                                                     const std::vector<std::string>& env = {});
  // What StartWithArgs starts the door with: on a pseudo-terminal, a caller's CP437 screen.
  testkit::ProgramOptions DoorOptions(const std::vector<std::string>& args,
                                      const std::vector<std::string>& env = {}) const;

 private:
  testkit::ScratchDir m_Dir;
  testkit::Channel m_Channel = testkit::Channel::kPty;
};

// The environment that sets the door's clock to a fixed local time through libfaketime
// ("1996-03-07 09:05:03"); empty when libfaketime is missing.
std::vector<std::string> FakeTimeEnv(const std::string& when);

// The menu prompt as the main screen shows it once the door is ready for a key.
inline constexpr std::string_view kMenuPrompt = "Choose your option";

// Waits for the menu: the prompt with its whole key list and the cursor placed after it. The
// cursor goes there last, after the door has dropped the keys typed ahead, so the screen above
// is complete and a key typed now is read. With from (an Output() size taken before a key), the
// prompt must have been drawn again after it, so the menu of before the key cannot match.
testing::AssertionResult WaitForMenu(testkit::ProgramRun& run, std::size_t from = 0);

}  // namespace doortest
