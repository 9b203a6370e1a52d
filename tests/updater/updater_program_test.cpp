// quillboard-updater run as a program on revision 1 files built here byte by byte.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "datastore/data_store_lock.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testkit::FileExists;
using testkit::ReadBytes;
using testkit::ScratchDir;
using testkit::WriteBytes;

// Each status line the updater prints starts with this, so its first occurrence also marks where
// the banner ends.
const std::string kBullet = "\r\n\n     \u25A0 ";

// Writes v low byte first: 1123 (0x463) becomes 63 04 00 00. There is no growth here, so b must
// already reach at + 4.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The top byte is cast before its shift because bytes promote to int, where a value of 0x80 or
// more shifted by 24 would land in the sign bit.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The revision header, zero bytes after it up to size.
Bytes Header(std::size_t size, const std::string& title, std::uint8_t revision) {
  Bytes b = testkit::ToVector(testkit::RevisionHeader(title, revision));
  // Pads with zeros when size is above the header's length; the tests pass 83 to get the bytes
  // that stand before the first data field.
  b.resize(size, 0);
  return b;
}

// writer is a zero-based record number in the user file. The tests also put values here that match
// no record, such as -1, -7 and 99.
struct OldOneliner {
  std::string text;
  std::int32_t writer;
};

// Revision 1 data file: 1123 bytes.
Bytes OldDataFile(std::int32_t total, const std::vector<OldOneliner>& slots,
                  std::uint8_t revision = 1) {
  // 1123 is 103 bytes of header and counters plus 20 slots of 51 bytes. total is stored as given
  // and need not match slots.size(), which is how a test can claim 120 messages with 20 stored;
  // slots itself must not exceed 20 entries.
  Bytes b =
      Header(1123, " Quillboard Data File - Revision " + std::to_string(revision) + " ", revision);
  // A date is a 16-bit year, low byte first, then month and day: CA 07 is 0x07CA, 1994.
  const Bytes created = {0xCA, 0x07, 3, 4};  // 1994-04-03
  const Bytes today = {0xCB, 0x07, 9, 8};    // 1995-08-09
  std::copy(created.begin(), created.end(), b.begin() + 83);
  std::copy(today.begin(), today.end(), b.begin() + 87);
  Put32(b, 91, 5);  // UsesToday
  Put32(b, 95, 2);  // TodayMessages
  Put32(b, 99, static_cast<std::uint32_t>(total));
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Text takes the first 47 bytes of a slot and the writer the last 4, so slot 1 starts at 154
    // with its writer at 201. The text is copied without a length check and relies on the zero
    // fill for its terminator, so keep it below 47 bytes.
    std::size_t at = 103 + 51 * i;
    std::copy(slots[i].text.begin(), slots[i].text.end(), b.begin() + at);
    Put32(b, at + 47, static_cast<std::uint32_t>(slots[i].writer));
  }
  return b;
}

// messages is signed, as in the old record; NewUserFile expects the same 16 bits back as an
// unsigned number.
struct OldUser {
  std::string name;
  std::int16_t messages;
};

Bytes OldUserFile(const std::vector<OldUser>& users, std::uint8_t revision = 1) {
  Bytes b =
      Header(87, " Quillboard User File - Revision " + std::to_string(revision) + " ", revision);
  // The record count sits right after the 83-byte header, and the records follow from byte 87.
  Put32(b, 83, static_cast<std::uint32_t>(users.size()));
  for (const OldUser& u : users) {
    // A record is 43 bytes: a zero-padded name in the first 41, then the message count in two
    // bytes, low byte first.
    Bytes r(43, 0);
    std::copy(u.name.begin(), u.name.end(), r.begin());
    r[41] = static_cast<std::uint8_t>(u.messages);
    r[42] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(u.messages) >> 8);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

// The converted user file as it must come out: handle = name, the four default rights.
Bytes NewUserFile(const std::vector<OldUser>& users) {
  std::vector<testkit::User> converted;
  for (const OldUser& u : users) {
    converted.push_back(
        {u.name, u.name, testkit::kNewUserRights, static_cast<std::uint16_t>(u.messages)});
  }
  return testkit::ToVector(testkit::UserFile(converted));
}

// Adding 1000 keeps signals apart from exit codes, which end at 255: a segmentation fault (signal
// 11) gives 1011, not the updater's own status 11. The initial -1 remains only when the program
// could not be started.
struct RunResult {
  int status = -1;  // exit status, or 1000 + signal
  std::string output;
};

// The defaults restrict nothing: a negative fileSize sets no limit, while 0 would forbid writing
// even one byte.
struct Limits {
  long fileSize = -1;  // RLIMIT_FSIZE in bytes
  bool unprivileged = false;
};

// The updater in dir with its output on pipes (not a terminal), or on a pseudo-terminal.
std::unique_ptr<testkit::ProgramRun> StartUpdater(
    const ScratchDir& dir, const Limits& limits = {},
    testkit::Channel channel = testkit::Channel::kPipes) {
  testkit::ProgramOptions options;
  const std::string updater = std::string(QUILLBOARD_BIN_DIR) + "/quillboard-updater";
  // The unprivileged child runs as another user, who may have no access to the build directory, so
  // it gets the path that ReachableByEveryone returns.
  options.program = limits.unprivileged ? testkit::ReachableByEveryone(updater) : updater;
  options.working_dir = dir.Path();
  options.channel = channel;
  // limits is captured by value, so the callback does not depend on the caller's object, which may
  // be the temporary made for the default argument.
  options.in_child = [limits] {
    if (limits.fileSize >= 0) {
      // By default a write past the limit kills the process with SIGXFSZ. Ignored, the write fails
      // with an error instead, and the updater reaches its own handling of it. Both the ignored
      // signal and the limit survive an exec.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The group has to go first, because once the user is no longer root setgid is refused. When
    // the tests do not run as root there is nothing to drop. Status 121 shows up as a mismatch,
    // since no test expects it.
    if (limits.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(121);
  };
  std::string error;
  auto run = testkit::ProgramRun::Start(options, &error);
  // An ASSERT cannot be used in a function that returns a value, so a failed start is recorded
  // here and null is returned; FinishUpdater accepts that.
  EXPECT_NE(run, nullptr) << error;
  return run;
}

RunResult FinishUpdater(testkit::ProgramRun* run) {
  RunResult result;
  // The failed start is already reported, so the default status -1 is enough to make the caller's
  // own check fail.
  if (run == nullptr)
    return result;
  const testkit::ExitStatus status = run->WaitForExit();
  // Fails the test on a timeout but still collects status and output, so the caller's messages can
  // show how far the run got.
  EXPECT_FALSE(status.timed_out) << "the updater did not end\n" << run->Describe();
  result.status = status.exited ? status.code : 1000 + status.signal;
  result.output = run->Output();
  return result;
}

RunResult RunUpdater(const ScratchDir& dir, const Limits& limits = {}) {
  // The temporary unique_ptr lives until the end of this full expression, so the run exists for as
  // long as FinishUpdater waits on it.
  return FinishUpdater(StartUpdater(dir, limits).get());
}

// Whether /proc/locks shows pid waiting for a flock.
bool WaitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  // The spaces on both sides stop pid 12 from matching inside 123 or 4125.
  const std::string wanted = " " + std::to_string(pid) + " ";
  while (std::getline(locks, line)) {
    // The kernel marks a blocked request with "->"; a line without it is a lock already granted,
    // which must not count as waiting.
    if (line.find("-> FLOCK") != std::string::npos && line.find(wanted) != std::string::npos)
      return true;
  }
  return false;
}

// Standard output on a pseudo-terminal.
RunResult RunUpdaterOnTerminal(const ScratchDir& dir) {
  return FinishUpdater(StartUpdater(dir, {}, testkit::Channel::kPty).get());
}

// What the run printed after the banner.
std::string AfterBanner(const std::string& output) {
  std::size_t at = output.find(kBullet);
  // Without a bullet the result is empty, so a comparison fails with a readable difference; substr
  // with npos would throw instead. The bullet itself is part of the result, to match what Lines
  // builds.
  return at == std::string::npos ? std::string() : output.substr(at);
}

// Builds the expected text with a bullet before each line and nothing after the last one, so a
// test adds the closing "\r\n" itself where the run is to print it.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines)
    out += kBullet + line;
  return out;
}

// GoogleTest makes a new fixture object for each test, so tests do not see each other's files
// through dir.
class UpdaterTest : public ::testing::Test {
 protected:
  void Lay(const Bytes& data, const Bytes& users) {
    WriteBytes(dir.File("QuilData.Dbf"), data);
    WriteBytes(dir.File("QuilUser.Dbf"), users);
  }
  Bytes Data() const { return ReadBytes(dir.File("QuilData.Dbf")); }
  Bytes Users() const { return ReadBytes(dir.File("QuilUser.Dbf")); }
  // In revision 2 the slots start at 4195 and take 93 bytes each; 50 of them end at 4195 + 4650 =
  // 8845, the file's size. The text is read up to its first zero byte.
  std::string SlotText(const Bytes& b, int slot) const {
    return std::string(reinterpret_cast<const char*>(&b[4195 + 93 * slot]));
  }
  std::int32_t SlotWriter(const Bytes& b, int slot) const {
    // The writer lies 79 bytes into the slot; the cast brings back negative values such as -1.
    return static_cast<std::int32_t>(Get32(b, 4195 + 93 * slot + 79));
  }
  ScratchDir dir;
};

// Three records, so the writers 0 to 2 that Oneliners hands out all exist.
const std::vector<OldUser> kThreeUsers = {{"Quillboard", 0}, {"Alice", 4}, {"Bob", 3}};

// Stops at 20, the number of slots in revision 1, so Oneliners(35) gives 20 lines to go with a
// total of 35.
std::vector<OldOneliner> Oneliners(int count) {
  std::vector<OldOneliner> slots;
  for (int i = 0; i < count && i < 20; ++i)
    slots.push_back({"old line " + std::to_string(i), i % 3});
  return slots;
}

}  // namespace

TEST_F(UpdaterTest, SevenOnelinersConvertedWithBackups) {
  Bytes oldData = OldDataFile(7, Oneliners(7));
  Bytes oldUsers = OldUserFile(kThreeUsers);
  Lay(oldData, oldUsers);
  RunResult run = RunUpdater(dir);
  ASSERT_EQ(run.status, 0) << run.output;
  std::string banner =
      "QUILLBOARD UpDATER v1.00   Datafile updating utility\r\n"
      "Copyright (c) 1995-1996 the QUILLBOARD authors\r\nCompiled on ";
  EXPECT_EQ(run.output.substr(0, banner.size()), banner);
  // The whole text after the banner is compared, which fixes the order too: the data file is read,
  // written and replaced before the user file is read.
  EXPECT_EQ(AfterBanner(run.output),
            Lines({"Reading QuilData.Dbf", "Writting QuilData.Tmp",
                   "Replacing QuilData.Dbf with QuilData.Tmp", "Reading QuilUser.Dbf",
                   "Writting QuilUser.Tmp (Record 3 of 3)",
                   "Replacing QuilUser.Dbf with QuilUser.Tmp", "Done"}) +
                "\r\n");
  // On pipes the output must hold no escape sequences; RecordCounterOverwritesItselfOnATerminal
  // covers the other case.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);

  Bytes data = Data();
  ASSERT_EQ(data.size(), 8845u);
  // Only the header is compared here, with the new title and revision number; the fields from byte
  // 83 on follow one by one.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 83),
            Header(83, " Quillboard Data File - Revision 2 ", 2));
  EXPECT_EQ(Bytes(data.begin() + 83, data.begin() + 87), (Bytes{0xCA, 0x07, 3, 4}));  // Created
  EXPECT_EQ(Bytes(data.begin() + 87, data.begin() + 91), (Bytes{0xCB, 0x07, 9, 8}));  // Today
  // The old file has no reset date, so the first one is expected to equal the creation date.
  EXPECT_EQ(Bytes(data.begin() + 91, data.begin() + 95), (Bytes{0xCA, 0x07, 3, 4}));  // Reset[0]
  EXPECT_EQ(Get32(data, 1115), 5u);                                                   // UsesToday
  EXPECT_EQ(Get32(data, 1119), 2u);  // TodayMessages
  // The old total of 7 must arrive twice, as the count since the first reset and as the overall
  // total.
  EXPECT_EQ(Get32(data, 1123), 7u);  // ResetMessages[0]
  EXPECT_EQ(Get32(data, 2147), 7u);  // TotalMessages[0]
  for (int slot = 0; slot < 7; ++slot) {
    std::size_t at = 4195 + 93 * slot;
    EXPECT_EQ(SlotText(data, slot), "old line " + std::to_string(slot));
    EXPECT_EQ(data[at + 77], 7);
    EXPECT_EQ(data[at + 78], 0);
    EXPECT_EQ(SlotWriter(data, slot), slot % 3);
    // The ten bytes after the writer have no counterpart in the old 51-byte slot and must come out
    // as zero.
    EXPECT_EQ(Bytes(data.begin() + at + 83, data.begin() + at + 93), Bytes(10, 0));
  }
  // Everything else is zero.
  Bytes rest(data.begin() + 4195 + 93 * 7, data.end());
  EXPECT_EQ(rest, Bytes(rest.size(), 0));
  EXPECT_EQ(Users(), NewUserFile(kThreeUsers));
  EXPECT_EQ(ReadBytes(dir.File("QuilData.Old")), oldData);
  EXPECT_EQ(ReadBytes(dir.File("QuilUser.Old")), oldUsers);
  EXPECT_FALSE(FileExists(dir.File("QuilData.Tmp")));
  EXPECT_FALSE(FileExists(dir.File("QuilUser.Tmp")));
}

// The old lines keep their order and end at slot min(total, 50). With min(total, 20) lines stored,
// a total of 35 puts them in slots 15 to 34, while 50 and 120 both put them in 30 to 49.
TEST_F(UpdaterTest, OldOnelinersLandInTheNewestSlots) {
  struct {
    int total;
    int firstSlot;
  } cases[] = {{7, 0}, {20, 0}, {35, 15}, {49, 29}, {50, 30}, {120, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    // Each case reuses the same directory, so from the second one on the backups of the previous
    // case are already there and must not stop the conversion.
    Lay(OldDataFile(c.total, Oneliners(c.total)), OldUserFile(kThreeUsers));
    ASSERT_EQ(RunUpdater(dir).status, 0);
    Bytes data = Data();
    int count = std::min(c.total, 20);
    for (int slot = 0; slot < 50; ++slot) {
      // Negative for slots before the first converted line; those, and the slots past the last
      // one, must be zero in all 93 bytes.
      int old = slot - c.firstSlot;
      Bytes record(data.begin() + 4195 + 93 * slot, data.begin() + 4195 + 93 * (slot + 1));
      if (old >= 0 && old < count)
        EXPECT_EQ(SlotText(data, slot), "old line " + std::to_string(old)) << slot;
      else
        EXPECT_EQ(record, Bytes(93, 0)) << slot;
    }
    // The total is carried over in full, even when it is more than the 50 slots can hold.
    EXPECT_EQ(Get32(data, 2147), static_cast<std::uint32_t>(c.total));
  }
}

TEST_F(UpdaterTest, FilesAlreadyAtRevisionTwoStayAsTheyAre) {
  Bytes data = Header(8845, " Quillboard Data File - Revision 2 ", 2);
  Bytes users = NewUserFile(kThreeUsers);
  Lay(data, users);
  RunResult run = RunUpdater(dir);
  // An up-to-date data file does not end the run: the user file is still examined, and its result
  // gives the status. With a convertible user file the same data file ends in status 0, as a case
  // in ResultCodesThatCanBeProvoked shows.
  EXPECT_EQ(run.status, 11);
  EXPECT_EQ(AfterBanner(run.output),
            Lines({"Reading QuilData.Dbf", "Error: QuilData.Dbf already upto date",
                   "Reading QuilUser.Dbf", "Error: QuilUser.Dbf already upto date"}) +
                "\r\n");
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Users(), users);
  EXPECT_FALSE(FileExists(dir.File("QuilData.Old")));
  EXPECT_FALSE(FileExists(dir.File("QuilUser.Old")));
}

TEST_F(UpdaterTest, MissingUserFileStopsBeforeTheDataFileIsRead) {
  Bytes data = OldDataFile(7, Oneliners(7));
  WriteBytes(dir.File("QuilData.Dbf"), data);
  RunResult run = RunUpdater(dir);
  EXPECT_EQ(run.status, 1);
  // No "Reading QuilData.Dbf" line comes first, so both files have to be opened before the
  // contents of either are read.
  EXPECT_EQ(AfterBanner(run.output), Lines({"Error: Can not open QuilUser.Dbf"}));
  EXPECT_EQ(Data(), data);
  EXPECT_FALSE(FileExists(dir.File("QuilData.Old")));
}

TEST_F(UpdaterTest, DuplicateNamesCollapseAndOnelinersKeepTheirWriters) {
  std::vector<OldUser> users = {
      {"Quillboard", 0}, {"Bob", 3}, {"Alice", 1}, {"BOB", 9}, {"Carol", 2}};
  std::vector<OldOneliner> slots = {{"by bob", 1},    {"by alice", 2}, {"by BOB", 3},
                                    {"by carol", 4},  {"nobody", -1},  {"gone", 99},
                                    {"negative", -7}, {"door", 0}};
  Lay(OldDataFile(static_cast<std::int32_t>(slots.size()), slots), OldUserFile(users));
  RunResult run = RunUpdater(dir);
  ASSERT_EQ(run.status, 0) << run.output;
  // Names are compared without regard to case, so BOB is dropped as a repeat of Bob. The first
  // record wins with its 3 messages; the 9 of the later one are not added.
  EXPECT_EQ(Users(), NewUserFile({{"Quillboard", 0}, {"Bob", 3}, {"Alice", 1}, {"Carol", 2}}));
  Bytes data = Data();
  // Old record 3 (BOB) now points to Bob at 1, and Carol moves from 4 to 3 because one record
  // before hers is gone. -1, 99 and -7 match no old record and become -1; record 0 stays 0.
  std::int32_t expected[] = {1, 2, 1, 3, -1, -1, -1, 0};
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(SlotWriter(data, slot), expected[slot]) << SlotText(data, slot);
  // The counter runs over the old records, so it reaches 5 although only 4 are kept.
  EXPECT_NE(run.output.find("(Record 5 of 5)"), std::string::npos);
}

TEST_F(UpdaterTest, WritersStayWhenTheUserFileIsNotConverted) {
  std::vector<OldOneliner> slots = {{"one", 1}, {"two", -2}, {"three", 99}};
  Bytes users = NewUserFile(kThreeUsers);
  Lay(OldDataFile(3, slots), users);
  // With the user file already at revision 2 there is no renumbering to apply, so the data file is
  // converted with its writers as they are. 99 is kept here, though it becomes -1 when the users
  // are converted too; a negative writer such as -2 becomes -1 either way.
  EXPECT_EQ(RunUpdater(dir).status, 11);
  Bytes data = Data();
  EXPECT_EQ(SlotWriter(data, 0), 1);
  EXPECT_EQ(SlotWriter(data, 1), -1);
  EXPECT_EQ(SlotWriter(data, 2), 99);
  EXPECT_EQ(Users(), users);
}

// Each row lays out a directory, runs the updater under its limits, and states the exit status,
// one line that must be printed, and which of the two files must have been replaced.
TEST_F(UpdaterTest, ResultCodesThatCanBeProvoked) {
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&)> lay;
    Limits limits;
    int status;
    const char* message;
    bool dataConverted;
    bool usersConverted;
  };
  const Bytes data1 = OldDataFile(7, Oneliners(7));
  const Bytes users1 = OldUserFile(kThreeUsers);
  const Bytes data2 = Header(8845, " Quillboard Data File - Revision 2 ", 2);
  // The returned function holds its own copies of both files, so a row may pass temporaries such
  // as a shortened file and still use them when the loop runs.
  auto lay = [](Bytes data, Bytes users) {
    return [=](const ScratchDir& d) {
      WriteBytes(d.File("QuilData.Dbf"), data);
      WriteBytes(d.File("QuilUser.Dbf"), users);
    };
  };
  Bytes revision7 = data1;
  // Byte 81 is the low byte of the revision number in the header; the title text still says
  // revision 1, so it is the number that decides.
  revision7[81] = 7;
  Bytes userRevision5 = users1;
  userRevision5[81] = 5;
  Bytes oversized = data1;
  // The bytes after the 1123 of a revision 1 file are filler that the conversion has to ignore.
  oversized.resize(3000, 0xEE);
  // The size limits are chosen by where writing has to stop: 5000 is less than the 8845 bytes of
  // the new data file, 50 is less than the 83-byte header, and 150 lets the user file's header
  // through but not all its records.
  const Case cases[] = {
      {"no data file",
       [&](const ScratchDir& d) { WriteBytes(d.File("QuilUser.Dbf"), users1); },
       {},
       1,
       "Error: Can not open QuilData.Dbf",
       false,
       false},
      {"data file too short",
       lay(Bytes(data1.begin(), data1.begin() + 1122), users1),
       {},
       1,
       "Error: Can not read QuilData.Dbf",
       false,
       false},
      {"data temp is a directory",
       [&](const ScratchDir& d) {
         lay(data1, users1)(d);
         // A folder under the temporary file's name makes opening it for writing fail even for
         // root, who would pass a permission check.
         mkdir(d.File("QuilData.Tmp").c_str(), 0755);
       },
       {},
       4,
       "Error: Can not open QuilData.Tmp",
       false,
       false},
      {"read-only directory",
       [&](const ScratchDir& d) {
         lay(data1, users1)(d);
         // No file can be created in a directory without write permission. Root is not bound by
         // that, which is why this row also asks for an unprivileged run.
         chmod(d.Path().c_str(), 0555);
       },
       {-1, true},
       4,
       "Error: Can not open QuilData.Tmp",
       false,
       false},
      {"data temp cannot be written",
       lay(data1, users1),
       {5000, false},
       8,
       "Error: Can not write to QuilData.Tmp",
       false,
       false},
      {"user file too short",
       lay(data1, Bytes(users1.begin(), users1.begin() + 86)),
       {},
       1,
       "Error: Can not read QuilUser.Dbf",
       true,
       false},
      {"user temp is a directory",
       [&](const ScratchDir& d) {
         lay(data1, users1)(d);
         // By this point the data file is already finished, so the row expects it to be converted
         // even though the user file fails.
         mkdir(d.File("QuilUser.Tmp").c_str(), 0755);
       },
       {},
       5,
       "Error: Can not open QuilUser.Tmp",
       true,
       false},
      {"user temp cannot take a record",
       lay(data2, users1),
       {150, false},
       9,
       "Error: Can not write to QuilUser.Tmp",
       false,
       false},
      {"user temp cannot take its header",
       lay(data2, users1),
       {50, false},
       9,
       "Error: Can not write to QuilUser.Tmp",
       false,
       false},
      {"data file up to date",
       lay(data2, users1),
       {},
       0,
       "Error: QuilData.Dbf already upto date",
       false,
       true},
      {"unsupported data revision",
       lay(revision7, users1),
       {},
       0,
       "Error: Unsupported revision of QuilData.Dbf",
       false,
       true},
      {"unsupported user revision",
       lay(data1, userRevision5),
       {},
       13,
       "Error: Unsupported revision of QuilUser.Dbf",
       true,
       false},
      {"oversized data file", lay(oversized, users1), {}, 0, "Done", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory per case keeps the backups, temporary files and permissions of one row away from
    // the next.
    ScratchDir d;
    // Lets the unprivileged user enter the directory and read the files; it comes before lay,
    // which may take the write permission away again.
    chmod(d.Path().c_str(), 0755);
    c.lay(d);
    Bytes dataBefore = ReadBytes(d.File("QuilData.Dbf"));
    Bytes usersBefore = ReadBytes(d.File("QuilUser.Dbf"));
    RunResult run = RunUpdater(d, c.limits);
    // Gives the write permission back after the read-only row, so that the directory's contents
    // can be deleted.
    chmod(d.Path().c_str(), 0755);
    EXPECT_EQ(run.status, c.status) << run.output;
    // With the bullet in front, the message has to start its own status line and cannot match in
    // the middle of another.
    EXPECT_NE(run.output.find(kBullet + c.message), std::string::npos) << run.output;
    Bytes dataAfter = ReadBytes(d.File("QuilData.Dbf"));
    Bytes usersAfter = ReadBytes(d.File("QuilUser.Dbf"));
    if (c.dataConverted) {
      EXPECT_EQ(dataAfter.size(), 8845u);
      // A converted file counts only together with a backup that equals the original byte for
      // byte.
      EXPECT_EQ(ReadBytes(d.File("QuilData.Old")), dataBefore);
    } else {
      EXPECT_EQ(dataAfter, dataBefore);
    }
    if (c.usersConverted) {
      EXPECT_EQ(usersAfter, NewUserFile(kThreeUsers));
      EXPECT_EQ(ReadBytes(d.File("QuilUser.Old")), usersBefore);
    } else {
      EXPECT_EQ(usersAfter, usersBefore);
    }
    // Whatever failed, no file of a replacement in progress is left behind (a folder that stood
    // in the way stays).
    for (const auto& entry : std::filesystem::directory_iterator(d.Path())) {
      EXPECT_NE(entry.path().extension(), ".new") << entry.path();
      EXPECT_NE(entry.path().extension(), ".Stp") << entry.path();
      if (entry.path().extension() == ".Tmp") {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
      }
    }
  }
}

TEST_F(UpdaterTest, RecordCounterOverwritesItselfOnATerminal) {
  Lay(OldDataFile(7, Oneliners(7)), OldUserFile(kThreeUsers));
  RunResult run = RunUpdaterOnTerminal(dir);
  ASSERT_EQ(run.status, 0) << run.output;
  // Back to the same place before each count: the line "Writting QuilUser.Tmp" is on a row
  // the console knows, and the counter starts right after it.
  std::size_t line = run.output.find("Writting QuilUser.Tmp");
  ASSERT_NE(line, std::string::npos);
  std::string rest = run.output.substr(line);
  std::size_t first = rest.find(" (Record 1 of 3)");
  std::size_t second = rest.find(" (Record 2 of 3)");
  std::size_t third = rest.find(" (Record 3 of 3)");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  // 16 is the length of " (Record 1 of 3)", so this is exactly what is printed between the first
  // two counts: the sequence that moves the cursor back.
  std::string between = rest.substr(first + 16, second - first - 16);
  EXPECT_EQ(between.substr(0, 2), "\x1b[");
  EXPECT_EQ(between.back(), 'H');
  // The first count goes to the same place, which is where the line ended: column 29.
  ASSERT_GE(first, between.size());
  // The text just before the first count must be the same sequence, so the first count is placed
  // by position as well and not simply appended.
  EXPECT_EQ(rest.substr(first - between.size(), between.size()), between);
  // The bullet's five spaces, square and blank take 7 columns and "Writting QuilUser.Tmp" takes
  // 21, so the next free column, counted from 1, is 29.
  EXPECT_EQ(between.substr(between.size() - 4), ";29H");
  EXPECT_EQ(rest.substr(second + 16, third - second - 16), between);
}

TEST_F(UpdaterTest, RandomFilesNeverCrashNorLoseAFile) {
  // The fixed seed gives the same files on each run, so a failing round can be repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 12; ++round) {
    ScratchDir d;
    // Sizes run from 0 to 2499 and 0 to 599, which covers empty files, files shorter than their
    // headers and data files longer than 1123 bytes.
    Bytes data(random() % 2500), users(random() % 600);
    for (auto& b : data)
      b = static_cast<std::uint8_t>(random());
    for (auto& b : users)
      b = static_cast<std::uint8_t>(random());
    // Some rounds with the revisions the updater converts, so the conversions see noise too.
    if (round % 2 == 0 && data.size() > 83) {
      data[81] = 1;
      data[82] = 0;
    }
    if (round % 3 == 0 && users.size() > 87) {
      users[81] = 1;
      users[82] = 0;
      // Clears the top byte of the record count at 83 to 86, so it is never negative and stays
      // below 16,777,216. It can still claim far more than the 11 records that fit in 599 bytes.
      users[86] = 0;
    }
    WriteBytes(d.File("QuilData.Dbf"), data);
    WriteBytes(d.File("QuilUser.Dbf"), users);
    RunResult run = RunUpdater(d);
    // A death by signal is 1000 or more and so fails here, as does 14, the status for a blocked
    // backup, since nothing blocks one in these directories.
    EXPECT_LT(run.status, 14) << run.output;
    // Each file is either as it was or kept as the backup.
    EXPECT_TRUE(ReadBytes(d.File("QuilData.Dbf")) == data ||
                ReadBytes(d.File("QuilData.Old")) == data);
    EXPECT_TRUE(ReadBytes(d.File("QuilUser.Dbf")) == users ||
                ReadBytes(d.File("QuilUser.Old")) == users);
  }
}

// A door that starts while the updater waits for the lock replaces the revision 1 files with
// fresh ones (and registers its caller). The updater must work on what it finds once it holds
// the lock, not on files it opened before.
TEST_F(UpdaterTest, WaitsForTheLockBeforeItOpensTheFiles) {
  Lay(OldDataFile(7, Oneliners(7)), OldUserFile(kThreeUsers));
  const Bytes freshData = Header(8845, " Quillboard Data File - Revision 2 ", 2);
  const Bytes freshUsers = NewUserFile({{"Quillboard", 0}, {"New Caller", 0}});
  // Declared outside the block so that the process outlives the door's lock and can be waited for
  // afterwards.
  std::unique_ptr<testkit::ProgramRun> started;
  {
    // Stands in for the door and holds the lock until the end of this block, so the files can be
    // swapped while the updater is waiting.
    DataStoreLock door(dir.File("QuilData.Dbf"));
    ASSERT_TRUE(door.IsHeld());
    started = StartUpdater(dir);
    ASSERT_NE(started, nullptr);
    // The kernel shows the waiter in /proc/locks; nothing else tells when it has got there.
    const auto deadline = std::chrono::steady_clock::now() + testkit::kExitTimeout;
    bool waiting = false;
    // Polls every 10 ms until the updater is seen waiting or the time is up. Swapping the files
    // earlier would prove nothing, as the updater might not have reached the lock yet.
    while (!(waiting = WaitsForALock(started->Pid())) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(waiting) << started->Describe();
    // The door's start-up: other revisions are deleted and the files made afresh.
    unlink(dir.File("QuilData.Dbf").c_str());
    unlink(dir.File("QuilUser.Dbf").c_str());
    // These are new files under the old names. A process that had opened the old ones would go on
    // reading revision 1 through its descriptors and replace the fresh files with the result.
    Lay(freshData, freshUsers);
  }
  RunResult run = FinishUpdater(started.get());
  // 11 means that both files were found up to date, which is only possible if they were opened
  // after the swap.
  EXPECT_EQ(run.status, 11) << run.output;
  EXPECT_EQ(Data(), freshData);
  EXPECT_EQ(Users(), freshUsers);
  EXPECT_FALSE(FileExists(dir.File("QuilData.Old")));
  EXPECT_FALSE(FileExists(dir.File("QuilUser.Old")));
}

// When the backup cannot be made (here a folder is in its way), the old file stays where it is
// and the converted one beside it: nothing is replaced without its backup.
TEST_F(UpdaterTest, NoBackupNoReplacement) {
  Bytes oldData = OldDataFile(7, Oneliners(7));
  Bytes oldUsers = OldUserFile(kThreeUsers);
  Lay(oldData, oldUsers);
  for (const char* name : {"QuilData.Old", "QuilUser.Old"}) {
    ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0);
    // The file inside keeps the folder from being removed as an empty one, so the name stays
    // blocked for the whole run.
    WriteBytes(dir.File(name) + "/keep", {1});
  }
  // Only the files matter here; BlockedBackupIsReportedWithTheConvertedFile checks the status and
  // the messages.
  RunUpdater(dir);
  EXPECT_EQ(Data(), oldData);
  EXPECT_EQ(Users(), oldUsers);
  EXPECT_EQ(ReadBytes(dir.File("QuilData.Tmp")).size(), 8845u);
  EXPECT_EQ(ReadBytes(dir.File("QuilUser.Tmp")), NewUserFile(kThreeUsers));
}

// A backup that cannot be made is no success: the run says which conversion is not in place,
// why, and where the converted file is, and ends with a status other than 0. Neither file goes
// in place without the other, whichever backup is blocked.
TEST_F(UpdaterTest, BlockedBackupIsReportedWithTheConvertedFile) {
  struct Case {
    const char* blocked;  // the backup that a folder stands in the way of
    std::vector<std::string> lines;
  };
  const std::string dataWhere =
      "The converted file is QuilData.Tmp; QuilData.Dbf is still the old revision";
  const std::string usersWhere =
      "The converted file is QuilUser.Tmp; QuilUser.Dbf is still the old revision";
  // The order differs with the blocked backup. A blocked QuilData.Old is reported at once, and the
  // user file is still converted up to its temporary file. A blocked QuilUser.Old only shows at
  // the end, so the message about the data file comes last.
  const Case cases[] = {
      {"QuilData.Old",
       {"Replacing QuilData.Dbf with QuilData.Tmp",
        "Error: QuilData.Dbf was not converted in place: QuilData.Old could not be made", dataWhere,
        "Reading QuilUser.Dbf", "Writting QuilUser.Tmp (Record 3 of 3)",
        "Replacing QuilUser.Dbf with QuilUser.Tmp",
        "Error: QuilUser.Dbf was not converted in place: QuilData.Dbf was not replaced",
        usersWhere}},
      {"QuilUser.Old",
       {"Replacing QuilUser.Dbf with QuilUser.Tmp",
        "Error: QuilUser.Dbf was not converted in place: QuilUser.Old could not be made",
        usersWhere, "Error: QuilData.Dbf was not converted in place: QuilUser.Dbf was not replaced",
        dataWhere}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    const Bytes oldData = OldDataFile(7, Oneliners(7));
    const Bytes oldUsers = OldUserFile(kThreeUsers);
    WriteBytes(d.File("QuilData.Dbf"), oldData);
    WriteBytes(d.File("QuilUser.Dbf"), oldUsers);
    // Here the folder is empty, so even one that could be removed has to count as being in the
    // way.
    ASSERT_EQ(mkdir(d.File(c.blocked).c_str(), 0755), 0);
    RunResult run = RunUpdater(d);
    EXPECT_EQ(run.status, 14) << c.blocked;
    // The lines are searched for as one piece, so nothing may be printed between them.
    EXPECT_NE(run.output.find(Lines(c.lines) + "\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Done"), std::string::npos) << run.output;
    // The pair stays as it was, both converted files beside it.
    EXPECT_EQ(ReadBytes(d.File("QuilData.Dbf")), oldData) << c.blocked;
    EXPECT_EQ(ReadBytes(d.File("QuilUser.Dbf")), oldUsers) << c.blocked;
    EXPECT_EQ(ReadBytes(d.File("QuilData.Tmp")).size(), 8845u) << c.blocked;
    EXPECT_EQ(ReadBytes(d.File("QuilUser.Tmp")), NewUserFile(kThreeUsers)) << c.blocked;
    EXPECT_EQ(ReadBytes(d.File("Quillbrd.Lck")), Bytes()) << c.blocked;  // no step recorded
  }
}
