#pragma once
// Whole-program tests of the door: a BBS directory in a scratch folder, built byte by byte (the
// data files without the door's own writers), and the door started in it on a pseudo-terminal
// as a BBS starts it for a caller, the screen read through libvterm.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace doortest {

using Bytes = std::string;

void PutLe(Bytes& bytes, std::size_t offset, std::uint32_t value, int size);
std::uint32_t GetLe(const Bytes& bytes, std::size_t offset, int size);
std::int32_t GetLeSigned(const Bytes& bytes, std::size_t offset, int size);
// The CRC-32 of ZIP, bit by bit.
std::uint32_t Crc32Of(std::string_view bytes);

// The 83-byte revision header of both data files.
Bytes RevisionHeader(const std::string& title, int revision);

struct Date {
  int year = 0, day = 0, month = 0;
};
struct Time {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// QuilData.Dbf, revision 2, 8845 bytes; offsets as the file format fixes them.
class DataFile {
 public:
  static constexpr std::size_t kSize = 8845;
  DataFile();
  explicit DataFile(Bytes bytes) : bytes_(std::move(bytes)) {}

  DataFile& TodayDate(Date date);
  DataFile& UsesToday(std::int32_t uses);
  DataFile& TodayMessages(std::int32_t count);
  DataFile& ResetMessages(int row, std::int32_t count);
  DataFile& TotalMessages(int row, std::int32_t count);
  // A oneliner in a slot; counters are left alone.
  DataFile& Slot(int slot, const std::string& text, int colour, std::int32_t writer, int bbs,
                 Date date = {1996, 7, 3}, Time time = {9, 5, 3, 0});

  std::int32_t UsesToday() const { return GetLeSigned(bytes_, 1115, 4); }
  std::int32_t TodayMessages() const { return GetLeSigned(bytes_, 1119, 4); }
  std::int32_t TotalMessages(int row) const { return GetLeSigned(bytes_, 2147 + 4 * row, 4); }
  std::int32_t ResetMessages(int row) const { return GetLeSigned(bytes_, 1123 + 4 * row, 4); }
  Date TodayDate() const;
  std::string Text(int slot) const;
  int Colour(int slot) const { return GetLeSigned(bytes_, SlotOffset(slot) + 77, 2); }
  std::int32_t Writer(int slot) const { return GetLeSigned(bytes_, SlotOffset(slot) + 79, 4); }
  int Bbs(int slot) const { return GetLeSigned(bytes_, SlotOffset(slot) + 83, 2); }
  Date SlotDate(int slot) const;
  Time SlotTime(int slot) const;

  const Bytes& bytes() const { return bytes_; }

  static std::size_t SlotOffset(int slot) { return 4195 + 93 * static_cast<std::size_t>(slot); }

 private:
  Bytes bytes_;
};

// "\n\n[Deleted]\n\n": the text of a deleted slot.
inline const std::string kDeletedMarker = "\n\n[Deleted]\n\n";

// A user record of QuilUser.Dbf with its CRC-32.
struct User {
  std::string name;
  std::string handle;
  std::uint8_t rights = 0x39;  // write, view, download, send: a new user's rights
  std::uint16_t messages = 0;
};
inline constexpr std::uint8_t kAllRights = 0x3F;

Bytes UserRecord(const User& user);
Bytes UserFile(const std::vector<User>& users);

// A record read back from QuilUser.Dbf.
struct StoredUser {
  std::string name, handle;
  std::uint8_t rights = 0;
  std::uint16_t messages = 0;
  Date lastOnDate, lastWriteDate;
  Time lastOnTime, lastWriteTime;
  bool crcOk = false;
};
std::int32_t UserCount(const Bytes& userFile);
StoredUser ReadUser(const Bytes& userFile, int index);

// The caller as the BBS describes it in DOOR32.SYS.
struct Caller {
  std::string name = "Ann Example";
  std::string alias = "Annie";
  int security = 100;
  int emulation = 1;  // 0 ASCII, 1 ANSI, 2 Avatar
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

  testkit::ScratchDir& dir() { return dir_; }
  void Write(const std::string& name, const Bytes& bytes) { dir_.WriteFile(name, bytes); }
  Bytes Read(const std::string& name) const { return dir_.ReadFile(name); }
  DataFile Data() const { return DataFile(Read("QuilData.Dbf")); }
  std::vector<std::string> Log() const { return LogTexts(Read("Quillbrd.Log")); }
  void SetCaller(const Caller& caller);
  void SetConfig(const std::string& config);

  // Starts the door for the caller with these arguments after /D DOOR32.SYS; env entries are
  // added to the door's environment. Null (and a failed expectation) when it cannot start.
  std::unique_ptr<testkit::ProgramRun> Start(const std::vector<std::string>& args = {},
                                             const std::vector<std::string>& env = {});
  // Starts the door with exactly these arguments.
  std::unique_ptr<testkit::ProgramRun> StartWithArgs(const std::vector<std::string>& args,
                                                     const std::vector<std::string>& env = {});
  // What StartWithArgs starts the door with: on a pseudo-terminal, a caller's CP437 screen.
  testkit::ProgramOptions DoorOptions(const std::vector<std::string>& args,
                                      const std::vector<std::string>& env = {}) const;

 private:
  testkit::ScratchDir dir_;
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
