// The door killed with SIGKILL at random moments while it writes: a caller storing a oneliner, and
// the sysop deleting one with DECUSERONDELETE on. After each kill the next call (the door takes
// the lock at its start) must find the data files whole, the oneliner and its writer's count
// changed together or not at all, the wall's writers naming the right users, and no file of an
// unfinished write.
//
// Run by scripts/test on its own, printing its counts. The seed is fixed unless
// QUILLBOARD_CRASH_SEED gives another (the run prints it, so a failure can be replayed);
// QUILLBOARD_CRASH_ROUNDS sets the number of kills.

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "tests/door/door_fixtures.h"
#include "tests/support/data_files_check.h"

namespace doortest {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

// The wall's new image is staged under this name once the two-file step is prepared.
constexpr const char* kStagedWall = "QuilData.Stp";
constexpr const char* kDoorUser = "Quillboard";
constexpr int kOnShow = 20;  // ONELINERLINES by default

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

// What happens to the files of the door directory, as it happens: the step record written and
// removed, the wall renamed into place.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::filesystem::path& dir) {
    m_Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_Fd >= 0) {
      inotify_add_watch(m_Fd, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE);
    }
  }
  ~DirectoryWatch() {
    if (m_Fd >= 0) {
      close(m_Fd);
    }
  }
  bool Ok() const { return m_Fd >= 0; }
  void Drain() {
    std::string name;
    while (NextName(&name, Micros(0))) {
    }
  }
  // Waits for one of the events in mask on name; true when it came within timeout (events that
  // already came count).
  bool WaitFor(const std::string& name, std::uint32_t mask, Micros timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    std::string got;
    for (;;) {
      const auto left = std::max(Micros(0), std::chrono::duration_cast<Micros>(end - Clock::now()));
      if (!NextName(&got, left)) {
        return false;
      }
      if (got == name && (last_mask_ & mask) != 0) {
        return true;
      }
    }
  }

 private:
  bool NextName(std::string* name, Micros timeout) {
    if (m_Pending.empty()) {
      pollfd p{m_Fd, POLLIN, 0};
      const int ms = static_cast<int>((timeout.count() + 999) / 1000);
      if (poll(&p, 1, ms) <= 0) {
        return false;
      }
      char buffer[4096];
      const ssize_t n = read(m_Fd, buffer, sizeof buffer);
      if (n <= 0) {
        return false;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        m_Pending.emplace_back(event->mask, event->len > 0 ? std::string(event->name) : "");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    last_mask_ = m_Pending.front().first;
    *name = m_Pending.front().second;
    m_Pending.erase(m_Pending.begin());
    return true;
  }

  int m_Fd = -1;
  std::uint32_t last_mask_ = 0;
  std::vector<std::pair<std::uint32_t, std::string>> m_Pending;
};

// Waits until time, spinning for the last stretch so that short delays are kept.
void WaitUntil(Clock::time_point time) {
  const auto spin = Micros(300);
  if (time - Clock::now() > spin) {
    std::this_thread::sleep_for(time - Clock::now() - spin);
  }
  while (Clock::now() < time) {
  }
}

// One user as the user file holds it.
struct UserState {
  int index = -1;
  int messages = 0;
};

std::map<std::string, UserState> Users(const Bytes& file) {
  std::map<std::string, UserState> users;
  for (int i = 0; i < UserCount(file); ++i) {
    const testkit::StoredUser user = ReadUser(file, i);
    users[user.name] = UserState{i, user.messages};
  }
  return users;
}

int FindText(const DataFile& wall, const std::string& text) {
  for (int slot = 0; slot < static_cast<int>(DataFile::kSlots); ++slot) {
    if (wall.Text(slot) == text) {
      return slot;
    }
  }
  return -1;
}

int StoredSlots(const DataFile& wall) {
  return std::min<int>(std::max(wall.TotalMessages(0), 0), DataFile::kSlots);
}

// What a killed call set out to do, and the state before it.
struct Attempt {
  bool store = true;   // else a delete
  std::string text;    // the oneliner stored or deleted
  std::string writer;  // its writer's name
  int messages = 0;    // the writer's count before
  int total = 0;       // TotalMessages[0] before
  // What the kill left for the next lock taker: the staged wall, or the two files out of step.
  bool leftStep = false;
};

// Whether the oneliner's change and its writer's count go together in wall and users.
bool Paired(const Attempt& attempt, const DataFile& wall, const Bytes& users) {
  const bool onWall = FindText(wall, attempt.text) >= 0;
  const bool changed = attempt.store ? onWall : !onWall;
  const int count = Users(users).at(attempt.writer).messages;
  return count == attempt.messages + (changed ? (attempt.store ? 1 : -1) : 0);
}

struct Counts {
  int stores = 0, deletes = 0;
  int killed = 0, endedFirst = 0;
  int undone = 0, finished = 0;  // steps left by a kill, and what the next start made of them
  int oldState = 0, newState = 0;
};

Caller Sysop() {
  Caller sysop;
  sysop.name = "Sam Sysop";
  sysop.alias = "Sam";
  sysop.security = 65535;
  return sysop;
}

// One door directory and its calls, killed round after round with moments drawn from seed.
class CrashSeries {
 public:
  explicit CrashSeries(unsigned long seed)
      : m_Bbs(Caller(), "DECUSERONDELETE on\r\nONELINEFOREGROUNDCOLOUR cyan\r\n"),
        m_Watch(m_Bbs.dir().Path()),
        m_Rng(static_cast<std::mt19937::result_type>(seed)) {
    m_Bbs.UsePipes();
    m_Bbs.Write("QuilUser.Dbf",
                UserFile({{kDoorUser, kDoorUser}, {"Sam Sysop", "Sam", testkit::kAllRights, 0}}));
  }

  void Run(int rounds, Counts& counts);

 private:
  // The files as the next call found them after a kill; attempt is what the killed call tried.
  void CheckAfterKill(const Attempt& attempt, Counts& counts) {
    const std::string damage = testkit::DataFilesDamage(m_Bbs.dir().Path());
    ASSERT_EQ(damage, "");
    ASSERT_EQ(testkit::UnfinishedWriteFiles(m_Bbs.dir().Path()), std::vector<std::string>{});
    const DataFile wall = m_Bbs.Data();
    const Bytes userFile = m_Bbs.Read("QuilUser.Dbf");
    const std::map<std::string, UserState> users = Users(userFile);
    const bool onWall = FindText(wall, attempt.text) >= 0;
    const bool done = attempt.store ? onWall : !onWall;
    ++(done ? counts.newState : counts.oldState);
    if (attempt.leftStep) {
      ++(done ? counts.finished : counts.undone);
    }
    const int change = done ? (attempt.store ? 1 : -1) : 0;
    ASSERT_EQ(users.at(attempt.writer).messages, attempt.messages + change)
        << attempt.text << (done ? " done" : " not done");
    ASSERT_EQ(wall.TotalMessages(0), attempt.total + (attempt.store && done ? 1 : 0));
    // Every oneliner names its writer in its text; the writer's record must be that user's.
    ASSERT_EQ(testkit::WritersNameTheirUsers(wall.bytes(), userFile, StoredSlots(wall)), "");
  }

  // Starts a call for caller and waits for the menu.
  std::unique_ptr<testkit::ProgramRun> Call(const Caller& caller) {
    m_Bbs.SetCaller(caller);
    // A kill that falls into the leak check at the end of a run makes it report nonsense; the
    // sanitizers' other reports still fail the test.
    auto run = m_Bbs.Start({}, {"ASAN_OPTIONS=detect_leaks=0"});
    if (run && !run->WaitForText(kMenuPrompt)) {
      ADD_FAILURE() << run->Describe();
      return nullptr;
    }
    return run;
  }

  // Sends the keys that start the write, then kills the door at a moment drawn by rng: anywhere
  // in the write's usual time, inside its two-file step, or just after the wall took its new
  // place (where a store in two steps would have its credit still to write).
  void KillWhileWriting(testkit::ProgramRun& run, const std::string& keys, Attempt& attempt,
                        Counts& counts) {
    m_Watch.Drain();
    const Clock::time_point sent = Clock::now();
    run.Send(keys);
    Clock::time_point kill = sent + Micros(m_Rng() % (m_Spread.count() + 1));
    // A moment aimed at an event that does not come within the usual time is not waited for.
    switch (m_Rng() % 3) {
      case 0:
        break;
      case 1:
        kill = Clock::now();
        if (m_Watch.WaitFor(kStagedWall, IN_CREATE, m_Spread * 2)) {
          kill = Clock::now() + Micros(m_Rng() % (m_Step.count() + 1));
        }
        break;
      default:
        kill = Clock::now();
        if (m_Watch.WaitFor("QuilData.Dbf", IN_MOVED_TO, m_Spread * 2)) {
          kill = Clock::now() + Micros(m_Rng() % 200);
        }
        break;
    }
    WaitUntil(kill);
    if (run.HasExited()) {
      ++counts.endedFirst;
    } else {
      run.Signal(SIGKILL);
      ++counts.killed;
    }
    run.WaitForExit();
    attempt.leftStep = m_Bbs.dir().Exists(kStagedWall) ||
                       !Paired(attempt, m_Bbs.Data(), m_Bbs.Read("QuilUser.Dbf"));
  }

  // How long the write takes from the keys to its end (done waits for that), and its two-file
  // step alone, from a call left to finish.
  void Measure(testkit::ProgramRun& run, const std::string& keys,
               const std::function<void()>& done) {
    m_Watch.Drain();
    const Clock::time_point sent = Clock::now();
    run.Send(keys);
    // From the staged wall to the wall's rename, and half as much again for what follows it.
    if (m_Watch.WaitFor(kStagedWall, IN_CREATE, Micros(5'000'000))) {
      const Clock::time_point begun = Clock::now();
      if (m_Watch.WaitFor("QuilData.Dbf", IN_MOVED_TO, Micros(5'000'000))) {
        m_Step =
            std::max(m_Step, std::chrono::duration_cast<Micros>((Clock::now() - begun) * 3 / 2));
      }
    }
    done();
    m_Spread = std::max(m_Spread, std::chrono::duration_cast<Micros>(Clock::now() - sent));
  }

  // A oneliner on show that the sysop may delete: line number (from 1) and slot; false when none.
  bool PickDeletable(const DataFile& wall, const Bytes& users, int* line, int* slot) {
    const int stored = StoredSlots(wall);
    const int shown = std::min(stored, kOnShow);
    std::vector<int> lines;
    for (int l = 1; l <= shown; ++l) {
      const int s = stored - shown + l - 1;
      if (wall.Text(s).find(" by ") != std::string::npos && wall.Bbs(s) == 0 &&
          ReadUser(users, wall.Writer(s)).name != kDoorUser) {
        lines.push_back(l);
      }
    }
    if (lines.empty()) {
      return false;
    }
    *line = lines[m_Rng() % lines.size()];
    *slot = stored - shown + *line - 1;
    return true;
  }

  Bbs m_Bbs;
  DirectoryWatch m_Watch;
  std::mt19937 m_Rng;
  Micros m_Spread{0}, m_Step{0};
};

void CrashSeries::Run(int rounds, Counts& counts) {
  ASSERT_TRUE(m_Watch.Ok());
  const Caller sysop = Sysop();
  std::vector<Caller> callers;
  for (char c = 'A'; c <= 'E'; ++c) {
    Caller caller;
    caller.name = std::string("Crash Caller ") + c;
    caller.alias = std::string("Crasher ") + c;
    callers.push_back(caller);
  }
  const std::string enterPrompt = "Enter your Oneliner below";
  const std::string deletePrompt = "Which Oneliner do you want to delete?";

  // Two calls left to finish give the moments to aim at.
  for (int i = 0; i < 2; ++i) {
    auto run = Call(callers[i]);
    ASSERT_NE(run, nullptr);
    run->Send("y");
    ASSERT_TRUE(run->WaitForText(enterPrompt));
    Measure(*run, "Warm-up " + std::to_string(i) + " by " + callers[i].name + "\r",
            [&] { EXPECT_TRUE(run->ExitsWith(10)); });
  }
  {
    auto run = Call(sysop);
    ASSERT_NE(run, nullptr);
    run->Send("e");
    ASSERT_TRUE(run->WaitForText(deletePrompt));
    Measure(*run, "1\r", [&] { EXPECT_TRUE(run->WaitForText("[Deleted]")); });
  }

  std::optional<Attempt> last;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool remove = m_Rng() % 3 == 0;
    const Caller& caller = remove ? sysop : callers[m_Rng() % callers.size()];
    auto run = Call(caller);
    ASSERT_NE(run, nullptr);
    if (last) {
      CheckAfterKill(*last, counts);
      if (testing::Test::HasFatalFailure()) {
        return;
      }
      last.reset();
    }
    // The start finished or undid what the last kill left and registered the caller: the state
    // before the write is the one the door sees now.
    const DataFile wall = m_Bbs.Data();
    const Bytes userFile = m_Bbs.Read("QuilUser.Dbf");
    const std::map<std::string, UserState> users = Users(userFile);
    int line = 0, slot = 0;
    if (remove && !PickDeletable(wall, userFile, &line, &slot)) {
      run->Send("n");
      ASSERT_TRUE(run->ExitsWith(10));
      continue;
    }
    Attempt attempt;
    attempt.total = wall.TotalMessages(0);
    std::string keys;
    if (remove) {
      attempt.store = false;
      attempt.text = wall.Text(slot);
      attempt.writer = attempt.text.substr(attempt.text.find(" by ") + 4);
      run->Send("e");
      ASSERT_TRUE(run->WaitForText(deletePrompt));
      keys = std::to_string(line) + "\r";
      ++counts.deletes;
    } else {
      attempt.text = "Crash " + std::to_string(round) + " by " + caller.name;
      attempt.writer = caller.name;
      run->Send("y");
      ASSERT_TRUE(run->WaitForText(enterPrompt));
      keys = attempt.text + "\r";
      ++counts.stores;
    }
    attempt.messages = users.at(attempt.writer).messages;
    KillWhileWriting(*run, keys, attempt, counts);
    last = attempt;
  }
  auto run = Call(sysop);
  ASSERT_NE(run, nullptr);
  if (last) {
    CheckAfterKill(*last, counts);
  }
  run->Send("n");
  EXPECT_TRUE(run->ExitsWith(10));
}

// Several door directories at once, each its own series, so that hundreds of kills fit in
// seconds although every call starts with the door's half-second pause.
TEST(DoorCrash, KilledWhileStoringOrDeletingLeavesOldOrNewPairs) {
  constexpr int kSeries = 10;
  const unsigned long seed = EnvNumber("QUILLBOARD_CRASH_SEED", 20240506);
  const int rounds = static_cast<int>(EnvNumber("QUILLBOARD_CRASH_ROUNDS", 300));
  std::printf("door crash test: seed %lu (QUILLBOARD_CRASH_SEED=%lu replays it), %d rounds\n", seed,
              seed, rounds);
  std::vector<Counts> counts(kSeries);
  std::vector<std::thread> series;
  for (int i = 0; i < kSeries; ++i) {
    const int share = rounds / kSeries + (i < rounds % kSeries ? 1 : 0);
    series.emplace_back([i, share, seed, &counts] {
      SCOPED_TRACE("series " + std::to_string(i) + " of seed " + std::to_string(seed));
      CrashSeries(seed + static_cast<unsigned long>(i)).Run(share, counts[i]);
    });
  }
  for (std::thread& thread : series) {
    thread.join();
  }
  Counts all;
  for (const Counts& c : counts) {
    all.stores += c.stores;
    all.deletes += c.deletes;
    all.killed += c.killed;
    all.endedFirst += c.endedFirst;
    all.undone += c.undone;
    all.finished += c.finished;
    all.oldState += c.oldState;
    all.newState += c.newState;
  }
  std::printf(
      "door crash test: %d stores and %d deletes; %d killed while writing, %d ended before the "
      "kill; %d kills left a step to undo, %d one to finish; afterwards %d in the old state, %d "
      "in the new%s\n",
      all.stores, all.deletes, all.killed, all.endedFirst, all.undone, all.finished, all.oldState,
      all.newState, testing::Test::HasFailure() ? "" : ", files whole every time");
  EXPECT_GT(all.undone, 0) << "no kill left a step to undo";
  EXPECT_GT(all.finished, 0) << "no kill left a step to finish";
}

}  // namespace
}  // namespace doortest
