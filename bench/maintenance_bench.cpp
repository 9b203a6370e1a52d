// The league's maintenance pass as a whole process: `quillboard /MAINT` on a netmail folder of
// 1,000 league packets for this BBS (from 200 writers the user file does not know yet) and 1,000
// other netmails, with 10,000 users. Beside it, in turns in the same run, the plain I/O of the
// same work done once by a small program (maintenance_baseline.cpp), started the same way: each
// message file read, the packets' files deleted, both data files rewritten once and synced. The
// ratio of the medians is printed. An inotify watch on the netmail folder counts the opens of
// each message file: none may be read twice in one run.

#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/beside_baseline.h"
#include "bench/process_timing.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/league_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsers = 10000;
constexpr int kPackets = 1000;
constexpr int kOthers = 1000;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A door directory of the league's BBS in slot 1 (Beta), and the message files to put back
// into its netmail folder before each run.
struct Bbs {
  fs::path dir;
  std::map<std::string, std::string> messages;
  std::string wall;
  std::string users;
};

Bbs MakeBbs() {
  char pattern[] = "/tmp/quill-maint-XXXXXX";
  Bbs bbs;
  bbs.dir = mkdtemp(pattern);
  fs::create_directories(bbs.dir / "netmail");
  fs::create_directories(bbs.dir / "inbound");
  WriteFile(bbs.dir / "BBS.Cfg", "Bench league\r\nBeta BBS\r\n2:250/102\r\n" +
                                     (bbs.dir / "inbound").string() + "\r\n" +
                                     (bbs.dir / "netmail").string() + "\r\n7\r\nFrontDoor\r\n");
  WriteFile(bbs.dir / "InterBBS.Cfg",
            "1\r\nAlpha BBS\r\n2:250/101\r\nLondon\r\n\r\n\r\n"
            "2\r\nBeta BBS\r\n2:250/102\r\nNew York\r\nNY\r\nUSA\r\n");
  std::vector<testkit::User> users = {{"Quillboard", "Quillboard"}};
  for (int i = 1; i < kUsers; ++i) {
    users.push_back({"Local Writer " + std::to_string(i), "", testkit::kNewUserRights,
                     static_cast<std::uint16_t>(i % 300)});
  }
  bbs.users = testkit::UserFile(users);
  testkit::DataFile wall;
  bbs.wall = wall.bytes();

  const testkit::Address alpha{2, 250, 101, 0};
  const testkit::Address beta{2, 250, 102, 0};
  // League packets and other netmail in turns, numbered from 2 as a tosser leaves them.
  for (int i = 0; i < kPackets + kOthers; ++i) {
    const std::string name = std::to_string(i + 2) + ".msg";
    if (i % 2 == 0) {
      testkit::LeaguePacket packet;
      packet.destinationSlot = 1;
      packet.destinationAddress = "2:250/102";
      packet.sourceSlot = 0;
      packet.sourceAddress = "2:250/101";
      packet.text = "League oneliner number " + std::to_string(i / 2);
      packet.writer = "Remote Writer " + std::to_string(i / 2 % 200);
      packet.time = {10, i / 2 / 60 % 60, i / 2 % 60, 0};
      bbs.messages[name] =
          testkit::NetmailBytes(testkit::LeagueMessage(alpha, beta, testkit::PacketBytes(packet)));
    } else {
      testkit::NetmailMessage mail;
      mail.from = "Carol";
      mail.to = "Sysop";
      mail.subject = "Netmail " + std::to_string(i);
      mail.orig = alpha;
      mail.dest = beta;
      mail.text = "\x01MSGID: 2:250/101 " + std::to_string(i) + "\r" + std::string(600, 'x') + "\r";
      bbs.messages[name] = testkit::NetmailBytes(mail);
    }
  }
  return bbs;
}

// The netmail folder and the data files as they were before a run.
void Restore(const Bbs& bbs) {
  for (const auto& entry : fs::directory_iterator(bbs.dir / "netmail")) {
    fs::remove(entry.path());
  }
  for (const auto& [name, bytes] : bbs.messages) {
    WriteFile(bbs.dir / "netmail" / name, bytes);
  }
  WriteFile(bbs.dir / "QuilData.Dbf", bbs.wall);
  WriteFile(bbs.dir / "QuilUser.Dbf", bbs.users);
  fs::remove(bbs.dir / "Quillbrd.Log");
  fs::remove(bbs.dir / "QuilData.Old");
  sync();
}

// Counts the opens of each file in folder from now until Collect.
class OpenCounter {
 public:
  explicit OpenCounter(const fs::path& folder) {
    m_Fd = inotify_init1(IN_NONBLOCK);
    if (m_Fd >= 0) {
      // The closes too: inotify merges an event into an identical one just before it, so two
      // opens of one file in a row would count once without a close between them.
      inotify_add_watch(m_Fd, folder.c_str(), IN_OPEN | IN_CLOSE);
    }
  }
  ~OpenCounter() {
    if (m_Fd >= 0) {
      close(m_Fd);
    }
  }
  // The highest number of opens of one file; -1 when the watch could not be set or overflowed.
  int MostOpensOfOneFile() {
    if (m_Fd < 0) {
      return -1;
    }
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
      const ssize_t n = read(m_Fd, buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_Q_OVERFLOW) {
          return -1;
        }
        if ((event->mask & IN_OPEN) && event->len > 0 && !(event->mask & IN_ISDIR)) {
          ++m_Opens[event->name];
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    int most = 0;
    for (const auto& [name, count] : m_Opens) {
      most = std::max(most, count);
    }
    return most;
  }

 private:
  int m_Fd = -1;
  std::map<std::string, int> m_Opens;
};

void BM_Maintenance(benchmark::State& state) {
  const Bbs bbs = MakeBbs();
  const std::string door = std::string(QUILLBOARD_BIN_DIR) + "/quillboard";
  const std::string baseline = std::string(QUILLBOARD_BENCH_TOOLS_DIR) + "/maintenance_baseline";
  std::vector<double> doorSeconds, plainSeconds;
  int mostOpens = 0;
  for (auto _ : state) {
    // The figure and its baseline in turns, each on the same files, each started alike.
    Restore(bbs);
    bench::SettleDisk(bbs.dir.string());
    // Two events (open, close) per file at most are expected: 4,000 fit the watch's queue.
    OpenCounter counter(bbs.dir / "netmail");
    const bench::ProcessTiming run = bench::SpawnProcess(bbs.dir.string(), {door, "/MAINT"});
    mostOpens = std::max(mostOpens, counter.MostOpensOfOneFile());
    const testkit::DataFile wall(ReadFile(bbs.dir / "QuilData.Dbf"));
    if (run.status != 10 || wall.TotalMessages(0) != kPackets ||
        std::distance(fs::directory_iterator(bbs.dir / "netmail"), fs::directory_iterator()) !=
            kOthers) {
      state.SkipWithError("/MAINT did not store every packet and leave the other netmail");
      break;
    }
    Restore(bbs);
    bench::SettleDisk(bbs.dir.string());
    const bench::ProcessTiming plain =
        bench::SpawnProcess(bbs.dir.string(), {baseline, (bbs.dir / "netmail").string()});
    if (plain.status != 0) {
      state.SkipWithError("the baseline did not go through");
      break;
    }
    state.SetIterationTime(run.wallSeconds);
    doorSeconds.push_back(run.wallSeconds);
    plainSeconds.push_back(plain.wallSeconds);
  }
  if (doorSeconds.empty()) {
    return;
  }
  if (mostOpens != 1) {
    state.SkipWithError(mostOpens < 0 ? "the opens could not be counted"
                                      : "a message file was read more than once");
  }
  bench::ReportBeside(state, doorSeconds, plainSeconds,
                      "maintenance_baseline started like the door (posix_spawn from a small "
                      "process): each message read, the league's deleted, both data files "
                      "rewritten and synced once");
  state.counters["opens_per_file"] = mostOpens;
  std::printf(
      "/MAINT %.0f ms, plain %.0f ms (medians of %zu turns), ratio %.2f, at most %d open(s) of "
      "one message file\n",
      1000 * bench::Median(doorSeconds), 1000 * bench::Median(plainSeconds), doorSeconds.size(),
      bench::Median(doorSeconds) / bench::Median(plainSeconds), mostOpens);
  std::error_code ignored;
  fs::remove_all(bbs.dir, ignored);
}

}  // namespace

BENCHMARK(BM_Maintenance)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
