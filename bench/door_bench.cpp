// Whole-process timing of the door: started on a pseudo-terminal for a caller, to the menu
// prompt and out again with NOKEY, with 1,000, 10,000 and 100,000 users in QuilUser.Dbf. Beside
// each, one plain sequential read of the same user file, the floor of any scan of it. At 100,000
// users also a caller the file does not know yet: a full scan that finds nothing, then an append.
//
// "ToMenu" is what the caller waits for; "Total" adds the farewell, whose fade holds the
// screen for a fixed 16 x 75 ms.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The user file of a door directory with users users: the door's own record, the caller, and
// writers with varied counts, so the top table has real sorting to do.
std::string UserFileBytes(int users) {
  std::vector<testkit::User> records;
  records.reserve(static_cast<std::size_t>(users));
  records.push_back({"Quillboard", "Quillboard", testkit::kNewUserRights, 0});
  records.push_back({"Bench Caller", "Bench Caller", testkit::kNewUserRights, 3});
  for (int i = 2; i < users; ++i) {
    const std::string name = "Writer " + std::to_string(i);
    records.push_back(
        {name, name, testkit::kNewUserRights, static_cast<std::uint16_t>((i * 7919) % 500)});
  }
  return testkit::UserFile(records);
}

// Every door directory made, removed at the end.
std::vector<fs::path> g_made;

// A door directory with users users whose caller is callerName.
fs::path MakeBbs(int users, const std::string& callerName) {
  char pattern[] = "/tmp/quill-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  g_made.push_back(dir);
  std::ofstream(dir / "QuilUser.Dbf", std::ios::binary) << UserFileBytes(users);
  std::ofstream(dir / "Quillbrd.Cfg", std::ios::binary) << "; bench\r\n";
  std::ofstream(dir / "DOOR32.SYS", std::ios::binary)
      << "0\r\n-1\r\n38400\r\nBench\r\n1\r\n"
      << callerName << "\r\n"
      << callerName << "\r\n100\r\n60\r\n1\r\n1\r\n";
  return dir;
}

// The door directory whose caller (record 1) is known, made once per size.
const fs::path& BbsWithUsers(int users) {
  static std::map<int, fs::path> made;
  if (auto found = made.find(users); found != made.end()) {
    return found->second;
  }
  return made[users] = MakeBbs(users, "Bench Caller");
}

// The door directory whose caller is in no record. Each run appends the caller, so the user file
// is put back before every run.
const fs::path& BbsWithNewCaller(int users) {
  static std::map<int, fs::path> made;
  if (auto found = made.find(users); found != made.end()) {
    return found->second;
  }
  return made[users] = MakeBbs(users, "New Bench Caller");
}

struct Timing {
  double toMenu = 0;
  double total = 0;
  bool ok = false;
};

// Reads the door's output until text arrives or the terminal closes; false on a time-out.
bool ReadUntil(int master, const std::string& text, std::string& seen, Clock::time_point limit) {
  char buffer[65536];
  while (Clock::now() < limit) {
    if (!text.empty() && seen.find(text) != std::string::npos) {
      return true;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      continue;
    }
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) {
      return text.empty();
    }
    seen.append(buffer, static_cast<std::size_t>(n));
    // Only the tail matters for the search.
    if (seen.size() > (1 << 20)) {
      seen.erase(0, seen.size() - 4096);
    }
  }
  return false;
}

Timing RunDoorOnce(const fs::path& dir) {
  Timing timing;
  // QUILLBOARD_BENCH_DOOR names another build of the door, to compare two builds on one machine.
  const char* other = std::getenv("QUILLBOARD_BENCH_DOOR");
  const std::string door =
      other != nullptr ? std::string(other) : std::string(QUILLBOARD_BIN_DIR) + "/quillboard";
  winsize size{25, 80, 0, 0};
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    return timing;
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    execl(door.c_str(), door.c_str(), "/D", "DOOR32.SYS", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  const Clock::time_point limit = start + std::chrono::seconds(60);
  if (ReadUntil(master, "Choose your option", seen, limit)) {
    timing.toMenu = std::chrono::duration<double>(Clock::now() - start).count();
    if (write(master, "n", 1) == 1) {
      ReadUntil(master, "", seen, limit);
    }
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    // Give it the rest of the time, then stop it.
    while (Clock::now() < limit && waitpid(pid, &status, WNOHANG) == 0) {
      usleep(1000);
    }
    if (Clock::now() >= limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  timing.total = std::chrono::duration<double>(Clock::now() - start).count();
  close(master);
  timing.ok = timing.toMenu > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 10;
  return timing;
}

void BM_DoorStartToMenuAndOut(benchmark::State& state) {
  const fs::path& dir = BbsWithUsers(static_cast<int>(state.range(0)));
  double toMenu = 0;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const Timing timing = RunDoorOnce(dir);
    if (!timing.ok) {
      state.SkipWithError("the door did not reach its menu or did not end with status 10");
      return;
    }
    state.SetIterationTime(timing.toMenu);
    toMenu += timing.toMenu;
    total += timing.total;
    ++runs;
  }
  state.counters["ToMenu_ms"] = 1000 * toMenu / runs;
  state.counters["Total_ms"] = 1000 * total / runs;
  state.counters["Users"] = static_cast<double>(state.range(0));
}

// Puts the user file back and onto the disk, so the door's own syncs at start-up do not wait for
// these megabytes (on ext4 a sync commits the journal, which writes the dirty data first).
bool RestoreUserFile(const fs::path& file, const std::string& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fflush(out) == 0 && ok;
  ok = fsync(fileno(out)) == 0 && ok;
  return std::fclose(out) == 0 && ok;
}

// As above for a caller who is not in the file yet; the user file is restored before each run.
void BM_NewCallerStartToMenuAndOut(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  const fs::path& dir = BbsWithNewCaller(users);
  const std::string pristine = UserFileBytes(users);
  double toMenu = 0;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    if (!RestoreUserFile(dir / "QuilUser.Dbf", pristine)) {
      state.SkipWithError("cannot restore the user file");
      return;
    }
    const Timing timing = RunDoorOnce(dir);
    if (!timing.ok) {
      state.SkipWithError("the door did not reach its menu or did not end with status 10");
      return;
    }
    state.SetIterationTime(timing.toMenu);
    toMenu += timing.toMenu;
    total += timing.total;
    ++runs;
  }
  if (fs::file_size(dir / "QuilUser.Dbf") != pristine.size() + 114) {
    state.SkipWithError("the new caller was not appended");
    return;
  }
  state.counters["ToMenu_ms"] = 1000 * toMenu / runs;
  state.counters["Total_ms"] = 1000 * total / runs;
  state.counters["Users"] = static_cast<double>(users);
}

// One plain sequential read of the same user file, in 64 KiB pieces.
void BM_PlainReadOfUserFile(benchmark::State& state) {
  const fs::path file = BbsWithUsers(static_cast<int>(state.range(0))) / "QuilUser.Dbf";
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
      state.SkipWithError("cannot read the user file");
      return;
    }
    static char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      bytes += n;
    }
    std::fclose(in);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["Users"] = static_cast<double>(state.range(0));
}
}  // namespace

int main(int argc, char** argv) {
  // Each size's door run, then the plain read of the same file beside it.
  for (int users : {1000, 10000, 100000}) {
    benchmark::RegisterBenchmark("DoorStartToMenuAndOut", BM_DoorStartToMenuAndOut)
        ->Arg(users)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainReadOfUserFile", BM_PlainReadOfUserFile)
        ->Arg(users)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("NewCallerStartToMenuAndOut", BM_NewCallerStartToMenuAndOut)
      ->Arg(100000)
      ->Iterations(5)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const fs::path& dir : g_made) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  return 0;
}
