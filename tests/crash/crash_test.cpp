// The crash test: the editor (compacting the user file, resetting the wall) and the updater,
// each the real program in a door directory, killed with SIGKILL at random moments while they
// write, hundreds of times. After each kill the next program to take the data-store lock finds
// every data file whole, both in their old state or both in their new one (never a mix), the
// wall's writers naming the right users, and no temporary file.
//
//   crash_test [--seed N] [--rounds N] [--jobs N]
//
// The seed (printed) fixes every round's kill moment as a fraction of the program's writing
// time, measured at the start; the same seed replays the same fractions.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "datastore/data_store_lock.h"
#include "tests/crash/killed_run.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/data_files_check.h"
#include "tests/support/scratch_dir.h"

namespace {

using crash::Micros;
using testkit::Bytes;

constexpr const char* kData = "QuilData.Dbf";
constexpr const char* kUsers = "QuilUser.Dbf";
constexpr const char* kLock = "Quillbrd.Lck";

// ---- The files of a door directory, as the test sees them ----

using Files = std::vector<std::pair<std::string, Bytes>>;  // name, contents; sorted by name

Files ReadDirectory(const testkit::ScratchDir& dir) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    files.emplace_back(name, entry.is_regular_file() ? dir.ReadFile(name) : Bytes("<folder>"));
  }
  std::sort(files.begin(), files.end());
  return files;
}

const Bytes* Find(const Files& files, const std::string& name) {
  for (const auto& [n, bytes] : files) {
    if (n == name)
      return &bytes;
  }
  return nullptr;
}

std::string Names(const Files& files) {
  std::string text;
  for (const auto& file : files)
    text += (text.empty() ? "" : " ") + file.first;
  return text;
}

// Whether both data files in a are those of b.
bool SamePair(const Files& a, const Files& b) {
  const Bytes* users = Find(a, kUsers);
  const Bytes* data = Find(a, kData);
  return users && data && *users == *Find(b, kUsers) && *data == *Find(b, kData);
}

// The first of the faults found, or none.
std::string FirstOf(std::initializer_list<std::string> faults) {
  for (const std::string& fault : faults) {
    if (!fault.empty())
      return fault;
  }
  return "";
}

// A temporary file left: the first file that is not one of allowed.
std::string Leftover(const Files& after, std::initializer_list<std::string> allowed) {
  for (const auto& file : after) {
    if (std::find(allowed.begin(), allowed.end(), file.first) == allowed.end())
      return file.first + " is left";
  }
  return "";
}

// A backup is the old file in the new state; in the old one it may be there already as the old
// file's second name (made before the commit).
std::string BackupFault(const Files& after, const std::string& name, const Bytes& old,
                        bool newState) {
  const Bytes* backup = Find(after, name);
  if (newState ? !backup || *backup != old : backup && *backup != old)
    return name + " is not the file it replaced";
  return "";
}

// ---- Scenarios ----

struct Round {
  Files found;  // after the kill, before anyone took the lock
  Files after;  // after the next lock taker
  crash::Outcome run;
};

struct Verdict {
  std::string fault;  // empty: sound
  bool newState = false;
};

struct Scenario {
  std::string title;
  std::string program;
  bool terminal = false;
  std::string keys;
  int rounds = 0;
  bool deterministic = true;  // uninterrupted runs leave the same bytes
  Files before;               // the door directory as each round starts
  // Judges the files after a round (both data files among them): which state, and what is
  // wrong. reference: the files an uninterrupted run leaves.
  std::function<Verdict(const Files& after, const Bytes& users, const Bytes& data,
                        const Files& reference)>
      judge;
  Verdict Judge(const Files& after, const Files& reference) const {
    const Bytes* users = Find(after, kUsers);
    const Bytes* data = Find(after, kData);
    if (!users || !data)
      return Verdict{"a data file is missing", false};
    Verdict verdict = judge(after, *users, *data, reference);
    const Bytes* lock = Find(after, kLock);
    if (verdict.fault.empty() && lock && !lock->empty())
      verdict.fault = "a step is still recorded in the lock file";
    return verdict;
  }
};

Scenario Named(const std::string& title, const std::string& program, int rounds) {
  Scenario s;
  s.title = title;
  s.program = program;
  s.rounds = rounds;
  s.terminal = program.find("editor") != std::string::npos;
  return s;
}

// ---- The editor's compaction ----

constexpr int kCompactionUsers = 2000;
constexpr int kRemovedSpan = 60;  // every third of the first ones is removed

bool Removed(int index) {
  return index > 0 && index < kRemovedSpan && index % 3 == 0;
}

std::string CallerName(int index) {
  return index == 0 ? "Quillboard" : "Caller " + std::to_string(index);
}

// Writers all over the file, some of them removed users, some slots without a writer.
std::vector<int> WallWriters(int users) {
  std::vector<int> writers;
  for (int slot = 0; slot < 50; ++slot) {
    if (slot % 7 == 6)
      writers.push_back(-1);
    else if (slot % 7 == 3)
      writers.push_back(3 * (1 + slot % 19));
    else
      writers.push_back((slot * 37 + slot * slot * 3) % users);
  }
  return writers;
}

Scenario Compaction(const std::string& binDir, int rounds) {
  Scenario s = Named("editor compaction", binDir + "/quillboard-editor", rounds);
  std::vector<testkit::User> users;
  for (int i = 0; i < kCompactionUsers; ++i) {
    testkit::User user;
    user.name = CallerName(i);
    user.handle = i == 0 ? "Quillboard" : "Handle " + std::to_string(i);
    user.rights = static_cast<std::uint8_t>(i % 64);
    user.messages = static_cast<std::uint16_t>(i % 500);
    user.lastOnDate = {1996, 1 + i % 28, 1 + i % 12};
    users.push_back(user);
  }
  testkit::DataFile wall;
  const std::vector<int> writers = WallWriters(kCompactionUsers);
  std::vector<bool> gone;
  for (int slot = 0; slot < 50; ++slot) {
    const int w = writers[static_cast<std::size_t>(slot)];
    wall.Slot(
        slot,
        w < 0 ? "nobody wrote this" : "oneliner " + std::to_string(slot) + " by " + CallerName(w),
        slot % 16, w, 0);
    gone.push_back(w >= 0 && Removed(w));
  }
  wall.TotalMessages(0, 50);
  s.before = {{kData, wall.bytes()}, {kLock, ""}, {kUsers, testkit::UserFile(users)}};
  // The user screen, each removed record marked with the Delete key's second code, then the
  // menu's exit, which compacts.
  s.keys = "2";
  for (int i = 1; i < kRemovedSpan; ++i)
    s.keys += Removed(i) ? "]S" : "]";
  s.keys +=
      "\x1b"
      "9";
  const Files before = s.before;
  s.judge = [before, gone](const Files& after, const Bytes& users, const Bytes& data,
                           const Files& reference) {
    const bool oldPair = SamePair(after, before);
    const bool newPair = SamePair(after, reference);
    const std::vector<bool> none(50, false);
    return Verdict{
        FirstOf({testkit::WholeUserFile(users), testkit::WholeWall(data),
                 oldPair || newPair ? "" : "the files are neither the old pair nor the new one",
                 testkit::WritersNameTheirUsers(data, users, 50, newPair ? gone : none),
                 BackupFault(after, "QuilUser.Old", *Find(before, kUsers), newPair),
                 Leftover(after, {kData, kUsers, kLock, "QuilUser.Old"})}),
        newPair};
  };
  return s;
}

// ---- The editor's reset of the wall ----

Scenario Reset(const std::string& binDir, int rounds) {
  Scenario s = Named("editor reset", binDir + "/quillboard-editor", rounds);
  s.deterministic = false;  // the reset stamps the slots with the time
  std::vector<testkit::User> users;
  for (int i = 0; i < 20; ++i)
    users.push_back({CallerName(i), CallerName(i)});
  testkit::DataFile wall;
  for (int slot = 0; slot < 50; ++slot)
    wall.Slot(slot, "oneliner " + std::to_string(slot) + " by " + CallerName(slot % 20),
              1 + slot % 15, slot % 20, 0);
  wall.UsesToday(9).TodayMessages(4).ResetMessages(0, 50).TotalMessages(0, 77).TotalPackets(0, 3);
  wall.TotalMessages(3, 5);
  s.before = {{kData, wall.bytes()}, {kLock, ""}, {kUsers, testkit::UserFile(users)}};
  // The counters screen at row 0, the Delete key's second code, Y to the question, back and
  // out.
  s.keys =
      "1Sy\x1b"
      "9";
  const Files before = s.before;
  s.judge = [before](const Files& after, const Bytes& users, const Bytes& data, const Files&) {
    const testkit::DataFile old(*Find(before, kData));
    const testkit::DataFile now(data);
    bool reset = now.UsesToday() == 0 && now.TodayMessages() == 0 && now.ResetMessages(0) == 0 &&
                 now.TotalMessages(0) == 0 && now.TotalPackets(0) == 0 && now.TotalMessages(3) == 5;
    for (int slot = 0; slot < 50 && reset; ++slot)
      reset = now.Text(slot).empty() && now.Writer(slot) == -1 && now.Bbs(slot) == -1 &&
              now.Colour(slot) == old.Colour(slot);
    const bool newState = data != old.bytes();
    return Verdict{
        FirstOf({users == *Find(before, kUsers) ? "" : "QuilUser.Dbf changed",
                 testkit::WholeWall(data),
                 !newState || reset ? "" : "QuilData.Dbf is neither the old wall nor the reset one",
                 BackupFault(after, "QuilData.Old", *Find(before, kData), newState),
                 Leftover(after, {kData, kUsers, kLock, "QuilData.Old"})}),
        newState};
  };
  return s;
}

// ---- The updater ----

constexpr int kUpdaterUsers = 2000;

// Every 40th user repeats an earlier name in capitals: the conversion keeps the first, so the
// users after it move up and the wall's writers must follow.
std::string OldUserName(int index) {
  if (index > 0 && index % 40 == 0) {
    std::string name = CallerName(index - 17);
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    return name;
  }
  return CallerName(index);
}

Bytes OldUserFile() {
  Bytes b = testkit::RevisionHeader(" Quillboard User File - Revision 1 ", 1);
  b.resize(testkit::kUserHeaderSize, '\0');
  testkit::PutLe(b, 83, kUpdaterUsers, 4);
  for (int i = 0; i < kUpdaterUsers; ++i) {
    Bytes record(43, '\0');
    const std::string name = OldUserName(i);
    std::copy(name.begin(), name.end(), record.begin());
    testkit::PutLe(record, 41, static_cast<std::uint32_t>(i % 700), 2);
    b += record;
  }
  return b;
}

std::vector<int> OldWallWriters() {
  std::vector<int> writers;
  for (int slot = 0; slot < 20; ++slot)
    writers.push_back(slot == 19 ? -2 : (slot * 97 + 40) % kUpdaterUsers);
  return writers;
}

Bytes OldDataFile() {
  Bytes b = testkit::RevisionHeader(" Quillboard Data File - Revision 1 ", 1);
  b.resize(1123, '\0');
  const std::uint8_t created[] = {0xCA, 0x07, 3, 4};
  std::copy(created, created + 4, b.begin() + 83);
  std::copy(created, created + 4, b.begin() + 87);
  testkit::PutLe(b, 91, 5, 4);
  testkit::PutLe(b, 95, 2, 4);
  testkit::PutLe(b, 99, 20, 4);
  const std::vector<int> writers = OldWallWriters();
  for (int slot = 0; slot < 20; ++slot) {
    const int w = writers[static_cast<std::size_t>(slot)];
    const std::string text =
        w < 0 ? "nobody" : "line " + std::to_string(slot) + " by " + OldUserName(w);
    std::copy(text.begin(), text.end(), b.begin() + 103 + 51 * slot);
    testkit::PutLe(b, 103 + 51 * slot + 47, static_cast<std::uint32_t>(w), 4);
  }
  return b;
}

Scenario Updater(const std::string& binDir, int rounds) {
  Scenario s = Named("updater", binDir + "/quillboard-updater", rounds);
  s.before = {{kData, OldDataFile()}, {kLock, ""}, {kUsers, OldUserFile()}};
  const Files before = s.before;
  s.judge = [before](const Files& after, const Bytes& users, const Bytes& data,
                     const Files& reference) {
    const bool oldPair = SamePair(after, before);
    const bool newPair = SamePair(after, reference);
    if (!oldPair && !newPair)
      return Verdict{"the files are neither the revision 1 pair nor the converted one", false};
    return Verdict{
        FirstOf(
            {newPair ? testkit::WholeUserFile(users) : "", newPair ? testkit::WholeWall(data) : "",
             newPair ? testkit::WritersNameTheirUsers(data, users, 50, std::vector<bool>(50)) : "",
             BackupFault(after, "QuilData.Old", *Find(before, kData), newPair),
             BackupFault(after, "QuilUser.Old", *Find(before, kUsers), newPair),
             Leftover(after, {kData, kUsers, kLock, "QuilData.Old", "QuilUser.Old"})}),
        newPair};
  };
  return s;
}

// ---- Running ----

struct Counts {
  int rounds = 0, killed = 0, finished = 0, oldState = 0, newState = 0;
  int prepared = 0, committed = 0;  // records found after the kill
  int leftovers = 0;                // kills that left temporary files
  int faults = 0;
};

void Lay(const testkit::ScratchDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files)
    dir.WriteFile(name, bytes);
}

std::string RecordState(const Files& files) {
  const Bytes* record = Find(files, kLock);
  if (!record)
    return "";
  const std::size_t line = record->find('\n');
  return line == std::string::npos
             ? ""
             : record->substr(line + 1, record->find('\n', line + 1) - line - 1);
}

// The next program to take the lock: what every program does when it takes it.
void TakeTheLock(const testkit::ScratchDir& dir) {
  std::lock_guard<std::mutex> guard(crash::ForkMutex());
  DataStoreLock lock(dir.File(kData));
}

// Where the programs' sanitizer reports go: none may appear.
const testkit::ScratchDir& SanitizerLogs() {
  static const testkit::ScratchDir logs;
  return logs;
}

crash::Launch LaunchIn(const Scenario& s, const testkit::ScratchDir& dir) {
  crash::Launch launch;
  launch.sanitizerLog = SanitizerLogs().File("report");
  launch.program = s.program;
  launch.directory = dir.Path().string();
  launch.terminal = s.terminal;
  launch.keys = s.keys;
  return launch;
}

// Uninterrupted runs: the files they leave (which every one must leave alike) and how long
// their writing takes.
bool Calibrate(const Scenario& s, Files* reference, Micros* writing, Micros* lastRename) {
  std::vector<Micros> times, renames;
  for (int i = 0; i < 3; ++i) {
    testkit::ScratchDir dir;
    Lay(dir, s.before);
    const crash::Outcome run = crash::RunAndKill(LaunchIn(s, dir), std::nullopt);
    Files files = ReadDirectory(dir);
    if (!run.exited || run.status != 0 || !run.wrote) {
      std::printf("%s: an uninterrupted run ended with status %d (wrote: %s)\n", s.title.c_str(),
                  run.status, run.wrote ? "yes" : "no");
      return false;
    }
    const std::string fault = s.Judge(files, files).fault;
    if (fault.empty() && s.deterministic && i > 0 && files != *reference) {
      std::printf("%s: two uninterrupted runs left different files\n", s.title.c_str());
      return false;
    }
    if (!fault.empty() || !s.Judge(files, files).newState) {
      std::printf("%s: an uninterrupted run leaves %s\n", s.title.c_str(),
                  fault.empty() ? "the old state" : fault.c_str());
      return false;
    }
    *reference = files;
    times.push_back(run.writing);
    renames.push_back(run.lastRename);
  }
  std::sort(times.begin(), times.end());
  std::sort(renames.begin(), renames.end());
  *writing = times[1];
  *lastRename = renames[1];
  return true;
}

Counts RunScenario(const Scenario& s, std::uint64_t seed, int jobs) {
  const auto started = std::chrono::steady_clock::now();
  Counts counts;
  Files reference;
  Micros writing{0}, lastRename{0};
  if (!Calibrate(s, &reference, &writing, &lastRename)) {
    counts.faults = 1;
    return counts;
  }
  // Half the kills anywhere in the writing (and a little beyond it), half around its last rename,
  // where a step commits: its record is written, the files renamed, the record removed.
  const double all = static_cast<double>((writing + writing / 4 + Micros(200)).count());
  const double commit = static_cast<double>(lastRename.count());
  std::mutex mutex;
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int round; (round = next++) < s.rounds;) {
      std::mt19937_64 random(seed * 1000003 + static_cast<std::uint64_t>(round));
      const bool nearCommit = random() % 2 == 0;
      std::uniform_real_distribution<double> spread(nearCommit ? std::max(0.0, commit - 2000) : 0,
                                                    nearCommit ? commit + 500 : all);
      const Micros delay(static_cast<long>(spread(random)));
      testkit::ScratchDir dir;
      Lay(dir, s.before);
      Round r;
      r.run = crash::RunAndKill(LaunchIn(s, dir), delay);
      r.found = ReadDirectory(dir);
      TakeTheLock(dir);
      r.after = ReadDirectory(dir);
      const Verdict verdict = s.Judge(r.after, reference);
      std::string fault = verdict.fault;
      if (fault.empty() && r.run.timedOut)
        fault = "the program hung";
      if (fault.empty() && !r.run.killed && !(r.run.exited && r.run.status == 0))
        fault = "the program ended with status " + std::to_string(r.run.status);
      std::lock_guard<std::mutex> guard(mutex);
      ++counts.rounds;
      counts.killed += r.run.killed ? 1 : 0;
      counts.finished += r.run.killed ? 0 : 1;
      (verdict.newState ? counts.newState : counts.oldState) += 1;
      const std::string record = RecordState(r.found);
      counts.prepared += record == "prepared" ? 1 : 0;
      counts.committed += record == "committed" ? 1 : 0;
      counts.leftovers += r.found.size() > r.after.size() ? 1 : 0;
      if (!fault.empty()) {
        ++counts.faults;
        std::printf(
            "%s, round %d (killed %ld us after its first write): %s\n"
            "  after the kill: %s\n  after the next lock: %s\n",
            s.title.c_str(), round, static_cast<long>(delay.count()), fault.c_str(),
            Names(r.found).c_str(), Names(r.after).c_str());
      }
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i)
    threads.emplace_back(worker);
  for (std::thread& t : threads)
    t.join();
  std::printf(
      "%s (writing takes %.1f ms; %.1f s): %d runs, %d killed while writing, %d finished "
      "first\n  %d old pairs and %d new ones found; the next lock taker undid %d prepared "
      "steps, finished %d committed ones, removed what %d kills left; %d faults\n",
      s.title.c_str(), static_cast<double>(writing.count()) / 1000,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
      counts.rounds, counts.killed, counts.finished, counts.oldState, counts.newState,
      counts.prepared, counts.committed, counts.leftovers, counts.faults);
  std::fflush(stdout);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1996;
  int rounds = -1;
  int jobs = 4;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (option == "--seed")
      seed = static_cast<std::uint64_t>(value);
    else if (option == "--rounds")
      rounds = static_cast<int>(value);
    else if (option == "--jobs")
      jobs = std::max(1, static_cast<int>(value));
  }
  const std::string binDir = QUILLBOARD_BIN_DIR;
  std::printf("crash test, seed %llu (again with: crash_test --seed %llu)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  const Scenario scenarios[] = {
      Compaction(binDir, rounds > 0 ? rounds : 200),
      Reset(binDir, rounds > 0 ? rounds : 100),
      Updater(binDir, rounds > 0 ? rounds : 200),
  };
  int faults = 0;
  for (const Scenario& s : scenarios)
    faults += RunScenario(s, seed, jobs).faults;
  for (const auto& report : std::filesystem::directory_iterator(SanitizerLogs().Path())) {
    std::printf("sanitizer report %s:\n%s\n", report.path().filename().c_str(),
                testkit::ReadWholeFile(report.path()).c_str());
    ++faults;
  }
  std::printf("crash test: %s\n", faults == 0 ? "every state sound" : "FAILED");
  return faults == 0 ? 0 : 1;
}
