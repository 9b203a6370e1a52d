// The door killed with SIGKILL at random moments while it collects league netmail: in /MAINT and
// at the start of a call, with packets waiting among the BBS's other netmail. After the last
// kill one /MAINT left to finish must have stored every packet exactly once: the wall's
// counters and each writer's count up by exactly the packets sent, no oneliner twice on the
// wall, nothing of the league's left in the netmail folder, the other netmail untouched.
//
// Run by scripts/test on its own, printing its counts. The seed is fixed unless
// QUILLBOARD_CRASH_SEED gives another (the run prints it); QUILLBOARD_CRASH_ROUNDS sets the
// number of runs killed.

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "tests/door/league_fixtures.h"
#include "tests/support/data_files_check.h"

namespace doortest {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

// The first rename in the netmail folder: the collection has begun claiming.
class ClaimWatch {
 public:
  explicit ClaimWatch(const std::string& dir) {
    m_Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_Fd >= 0)
      inotify_add_watch(m_Fd, dir.c_str(), IN_MOVED_TO);
  }
  ~ClaimWatch() {
    if (m_Fd >= 0)
      close(m_Fd);
  }
  void Drain() {
    char buffer[4096];
    while (read(m_Fd, buffer, sizeof buffer) > 0) {
    }
  }
  bool Wait(Micros timeout) {
    pollfd p{m_Fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(timeout.count() / 1000) + 1) > 0;
  }

 private:
  int m_Fd = -1;
};

struct Counts {
  int packets = 0, maintenance = 0, calls = 0;
  int killed = 0, endedFirst = 0;
  int claimsLeft = 0;  // kills that left claimed messages behind
  int storedLeft = 0;  // kills after which part of the waiting packets was stored already
};

const char* const kWriters[] = {"Ann Writer", "Bob Bee", "Cy Sea", "Di Dee",  "Ed Eee",
                                "Flo Eff",    "Gus Gee", "Hal H",  "Ivy Eye", "Jo Jay"};

class CollectionSeries {
 public:
  explicit CollectionSeries(unsigned long seed)
      : m_Bbs(kBeta),
        m_Watch(m_Bbs.Netmail()),
        m_Rng(static_cast<std::mt19937::result_type>(seed)) {
    m_Bbs.UsePipes();
  }

  void Run(int rounds, Counts& counts);

 private:
  void Drop(int packets, Counts& counts) {
    for (int i = 0; i < packets; ++i) {
      const bool alpha = m_Rng() % 2 == 0;
      const std::string writer = kWriters[m_Rng() % std::size(kWriters)];
      const std::string text = "Packet " + std::to_string(m_Serial) + " by " + writer;
      const LeaguePacket packet =
          alpha ? PacketFrom(kAlpha, 0, text, writer) : PacketFrom(kGamma, 2, text, writer);
      m_Bbs.WriteMessage(std::to_string(m_Serial++) + ".msg",
                         MessageFrom(alpha ? kAlpha : kGamma, packet));
      ++m_Sent[writer];
      ++counts.packets;
    }
    if (m_Rng() % 4 == 0) {
      const std::string name = std::to_string(m_Serial++) + ".msg";
      const Bytes foreign = testkit::NetmailBytes([] {
        NetmailMessage m;
        m.to = "Sysop";
        m.text = "Not the league's\r";
        return m;
      }());
      m_Bbs.WriteMessage(name, foreign);
      m_Foreign[name] = foreign;
    }
  }

  std::unique_ptr<testkit::ProgramRun> Start(bool call) {
    return call ? m_Bbs.Start({}, {"ASAN_OPTIONS=detect_leaks=0"})
                : m_Bbs.StartWithArgs({"/MAINT"}, {"ASAN_OPTIONS=detect_leaks=0"});
  }

  // How long a run takes from its start to the end of its collection.
  Micros Measure(bool call) {
    Drop(6, m_Warmup);
    const Clock::time_point start = Clock::now();
    auto run = Start(call);
    if (!run)
      return Micros(0);
    if (call) {
      EXPECT_TRUE(run->WaitForText(std::string(kMenuPrompt)));
      run->Signal(SIGKILL);
      run->WaitForExit();
    } else {
      EXPECT_TRUE(run->ExitsWith(10));
    }
    return std::chrono::duration_cast<Micros>(Clock::now() - start);
  }

  void Check(Counts& counts) {
    ASSERT_EQ(testkit::DataFilesDamage(m_Bbs.dir().Path()), "");
    const DataFile wall = m_Bbs.Data();
    int total = 0;
    for (const auto& [writer, n] : m_Sent)
      total += n;
    EXPECT_EQ(wall.TotalMessages(0), total) << "stored more or fewer than sent";
    EXPECT_EQ(wall.TotalPackets(0), total);
    EXPECT_EQ(wall.TotalMessages(1) + wall.TotalMessages(2), total);
    std::set<std::string> texts;
    const int slots = std::min(wall.TotalMessages(0), 50);
    for (int slot = 0; slot < slots; ++slot)
      EXPECT_TRUE(texts.insert(wall.Text(slot)).second) << "twice on the wall: " << wall.Text(slot);
    const Bytes users = m_Bbs.Read("QuilUser.Dbf");
    std::map<std::string, int> credited;
    for (int i = 0; i < testkit::UserCount(users); ++i) {
      const testkit::StoredUser user = testkit::ReadUser(users, i);
      EXPECT_TRUE(user.crcOk) << user.name;
      if (user.messages > 0)
        credited[user.name] = user.messages;
    }
    EXPECT_EQ(credited, m_Sent);
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : m_Foreign)
      expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(m_Bbs.MessageNames(), expected);
    for (const auto& [name, bytes] : m_Foreign)
      EXPECT_EQ(m_Bbs.ReadMessage(name), bytes) << name;
    (void)counts;
  }

  LeagueBbs m_Bbs;
  ClaimWatch m_Watch;
  std::mt19937 m_Rng;
  int m_Serial = 2;
  std::map<std::string, int> m_Sent;
  std::map<std::string, Bytes> m_Foreign;
  Counts m_Warmup;
};

void CollectionSeries::Run(int rounds, Counts& counts) {
  const Micros maintenance = Measure(false);
  const Micros call = Measure(true);
  ASSERT_GT(maintenance.count(), 0);
  ASSERT_GT(call.count(), 0);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Drop(1 + static_cast<int>(m_Rng() % 8), counts);
    const bool isCall = m_Rng() % 2 == 0;
    ++(isCall ? counts.calls : counts.maintenance);
    m_Watch.Drain();
    const Clock::time_point start = Clock::now();
    auto run = Start(isCall);
    ASSERT_NE(run, nullptr);
    // Anywhere in the run, or aimed at its collection once the first claim is made.
    const Micros whole = isCall ? call : maintenance;
    Clock::time_point kill = start + Micros(m_Rng() % (whole.count() + 1));
    if (m_Rng() % 2 == 0 && m_Watch.Wait(whole * 2))
      kill = Clock::now() + Micros(m_Rng() % (maintenance.count() / 2 + 1));
    std::this_thread::sleep_until(kill);
    if (run->HasExited()) {
      ++counts.endedFirst;
    } else {
      run->Signal(SIGKILL);
      ++counts.killed;
    }
    run->WaitForExit();
    bool claims = false;
    for (const std::string& name : m_Bbs.MessageNames())
      claims = claims || name.find(".claim.") != std::string::npos;
    counts.claimsLeft += claims ? 1 : 0;
  }
  // The last collection, left to finish, takes over every claim the kills left.
  auto run = Start(false);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->ExitsWith(10)) << run->Describe();
  Check(counts);
}

TEST(LeagueCrash, KilledWhileCollectingStoresEveryPacketExactlyOnce) {
  constexpr int kSeries = 6;
  const unsigned long seed = EnvNumber("QUILLBOARD_CRASH_SEED", 20261231);
  const int rounds = static_cast<int>(EnvNumber("QUILLBOARD_CRASH_ROUNDS", 120));
  std::printf("league crash test: seed %lu (QUILLBOARD_CRASH_SEED=%lu replays it), %d rounds\n",
              seed, seed, rounds);
  std::vector<Counts> counts(kSeries);
  std::vector<std::thread> series;
  for (int i = 0; i < kSeries; ++i) {
    const int share = rounds / kSeries + (i < rounds % kSeries ? 1 : 0);
    series.emplace_back([i, share, seed, &counts] {
      SCOPED_TRACE("series " + std::to_string(i) + " of seed " + std::to_string(seed));
      CollectionSeries(seed + static_cast<unsigned long>(i)).Run(share, counts[i]);
    });
  }
  for (std::thread& thread : series)
    thread.join();
  Counts all;
  for (const Counts& c : counts) {
    all.packets += c.packets;
    all.maintenance += c.maintenance;
    all.calls += c.calls;
    all.killed += c.killed;
    all.endedFirst += c.endedFirst;
    all.claimsLeft += c.claimsLeft;
  }
  std::printf(
      "league crash test: %d packets sent; %d /MAINT runs and %d call starts, %d killed, %d ended "
      "before the kill; %d kills left claimed messages behind; every packet stored exactly "
      "once%s\n",
      all.packets, all.maintenance, all.calls, all.killed, all.endedFirst, all.claimsLeft,
      testing::Test::HasFailure() ? ": NO" : "");
  EXPECT_GT(all.claimsLeft, 0) << "no kill fell into a collection";
}

}  // namespace
}  // namespace doortest
