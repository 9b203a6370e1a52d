// Whole-process cost of the door: started on a pseudo-terminal for a caller, up to the menu
// prompt, with 100,000 and 1,000,000 users in QuilUser.Dbf (a tenth of them writers) and a full
// wall, for a known caller (record 1), the last record, and a caller the file does not know yet
// (a full scan, then an append). The figure is the CPU time the kernel accounted to the door
// when its prompt arrived, beside the CPU of `cat` of the same user file plus a trivial program
// (`true`), run in turns, one of each per run of the door, all three started alike through the
// small measured_run (bench/process_timing.h). The medians of the turns are reported, with the
// door's peak memory at the prompt and over the whole call (to its end, bulletins written).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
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

#include "bench/beside_baseline.h"
#include "bench/process_timing.h"
#include "tests/support/data_file_bytes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The user file of a door directory with users users: the door's own record, the caller at
// index callerAt (none when it is past the end), and every tenth user a writer with a varied
// count, so the top table has real sorting to do.
std::string UserFileBytes(int users, int callerAt) {
  std::vector<testkit::User> records;
  records.reserve(static_cast<std::size_t>(users));
  records.push_back({"Quillboard", "Quillboard", testkit::kNewUserRights, 0});
  for (int i = 1; i < users; ++i) {
    const std::string name = i == callerAt ? "Bench Caller" : "Writer " + std::to_string(i);
    const auto messages =
        static_cast<std::uint16_t>(i == callerAt ? 3
                                   : i % 10 == 0 ? 1 + (static_cast<std::int64_t>(i) * 7919) % 500
                                                 : 0);
    records.push_back({name, name, testkit::kNewUserRights, messages});
  }
  return testkit::UserFile(records);
}

enum class Caller { kKnown, kLast, kNew };

int CallerIndex(Caller caller, int users) {
  return caller == Caller::kKnown ? 1 : caller == Caller::kLast ? users - 1 : users;
}

// A full wall whose writers are spread over the user file, so the writers on show are read from
// all over it.
std::string WallBytes(int users) {
  testkit::DataFile wall;
  for (int slot = 0; slot < 50; ++slot) {
    wall.Slot(slot, "Oneliner number " + std::to_string(slot), 7,
              1 + static_cast<std::int32_t>((static_cast<std::int64_t>(slot) * 7919) % (users - 1)),
              0);
  }
  return wall.TotalMessages(0, 50).ResetMessages(0, 50).bytes();
}

// A door directory with users users and the caller "Bench Caller" where caller says.
fs::path MakeBbs(int users, Caller caller) {
  char pattern[] = "/tmp/quill-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  std::ofstream(dir / "QuilUser.Dbf", std::ios::binary)
      << UserFileBytes(users, CallerIndex(caller, users));
  std::ofstream(dir / "QuilData.Dbf", std::ios::binary) << WallBytes(users);
  std::ofstream(dir / "Quillbrd.Cfg", std::ios::binary) << "; bench\r\n";
  std::ofstream(dir / "DOOR32.SYS", std::ios::binary)
      << "0\r\n-1\r\n38400\r\nBench\r\n1\r\nBench Caller\r\nBench "
         "Caller\r\n100\r\n60\r\n1\r\n1\r\n";
  return dir;
}

struct Timing {
  double cpuToMenu = 0;  // seconds
  double menuPeakMb = 0;
  double callPeakMb = 0;  // over the whole call
  bool ok = false;
};

// CPU time of a running process in seconds: the first field of /proc/PID/schedstat, in
// nanoseconds.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  in >> nanoseconds;
  return nanoseconds / 1e9;
}

// The peak resident set of a running process in megabytes (VmHWM).
double PeakMbOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      in >> kb;
      return kb / 1024;
    }
  }
  return 0;
}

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

// Starts door /D DOOR32.SYS in dir through measured_run, on a new pseudo-terminal of 80x25 as
// its controlling terminal, as a BBS would start it (a new session, the terminal opened by the
// new process). The master side is left in master; false when it did not start.
bool SpawnOnTerminal(const std::string& door, const fs::path& dir, bench::MeasuredProgram& program,
                     int& master) {
  winsize size{25, 80, 0, 0};
  int slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, &size) != 0) {
    return false;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // Opened after the new session starts, so it becomes the controlling terminal.
  posix_spawn_file_actions_addopen(&actions, 0, name, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  const bool started = program.Start({door, "/D", "DOOR32.SYS"}, actions, &attributes);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(slave);
  if (!started) {
    close(master);
  }
  return started;
}

Timing RunDoorOnce(const fs::path& dir) {
  Timing timing;
  // QUILLBOARD_BENCH_DOOR names another build of the door, to compare two builds on one machine.
  const char* other = std::getenv("QUILLBOARD_BENCH_DOOR");
  const std::string door =
      other != nullptr ? std::string(other) : std::string(QUILLBOARD_BIN_DIR) + "/quillboard";
  int master = -1;
  const Clock::time_point start = Clock::now();
  bench::MeasuredProgram program;
  if (!SpawnOnTerminal(door, dir, program, master)) {
    return timing;
  }
  std::string seen;
  const Clock::time_point limit = start + std::chrono::seconds(120);
  if (ReadUntil(master, "Choose your option", seen, limit)) {
    timing.cpuToMenu = CpuSecondsOf(program.Pid());
    timing.menuPeakMb = PeakMbOf(program.Pid());
    if (write(master, "n", 1) == 1) {
      ReadUntil(master, "", seen, limit);
    }
  }
  if (!ReadUntil(master, "", seen, limit)) {
    kill(program.Pid(), SIGKILL);
  }
  close(master);
  const bench::ProcessTiming call = program.Finish();
  timing.callPeakMb = call.peakMb;
  timing.ok = timing.cpuToMenu > 0 && call.status == 10;
  return timing;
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

// The door up to its prompt and `cat` of the user file plus `true`, in turns. A new caller's
// user file is put back before each run (the run appends the caller).
void BM_DoorStart(benchmark::State& state, Caller caller) {
  const int users = static_cast<int>(state.range(0));
  const fs::path dir = MakeBbs(users, caller);
  const std::string pristine =
      caller == Caller::kNew ? UserFileBytes(users, CallerIndex(caller, users)) : std::string();
  std::vector<double> door, plain;
  double menuPeak = 0;
  double callPeak = 0;
  for (auto _ : state) {
    if (caller == Caller::kNew && !RestoreUserFile(dir / "QuilUser.Dbf", pristine)) {
      state.SkipWithError("cannot restore the user file");
      break;
    }
    const Timing timing = RunDoorOnce(dir);
    if (!timing.ok) {
      state.SkipWithError("the door did not reach its menu or did not end with status 10");
      break;
    }
    const bench::ProcessTiming cat = bench::SpawnProcess(dir.string(), {"cat", "QuilUser.Dbf"});
    const bench::ProcessTiming trivial = bench::SpawnProcess(dir.string(), {"true"});
    state.SetIterationTime(timing.cpuToMenu);
    door.push_back(timing.cpuToMenu);
    plain.push_back(cat.cpuSeconds + trivial.cpuSeconds);
    menuPeak = std::max(menuPeak, timing.menuPeakMb);
    callPeak = std::max(callPeak, timing.callPeakMb);
  }
  if (door.size() == static_cast<std::size_t>(state.iterations()) && caller == Caller::kNew &&
      fs::file_size(dir / "QuilUser.Dbf") != pristine.size() + 114) {
    state.SkipWithError("the new caller was not appended");
  }
  bench::ReportBeside(state, door, plain,
                      "CPU of `cat` of the user file + CPU of `true`, one each per door run, "
                      "started like the door (posix_spawn from a small process)");
  state.counters["peak_MB"] = callPeak;
  state.counters["menu_peak_MB"] = menuPeak;
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, Caller> callers[] = {{"DoorStartCpu/known", Caller::kKnown},
                                                    {"DoorStartCpu/last", Caller::kLast},
                                                    {"DoorStartCpu/new", Caller::kNew}};
  for (int users : bench::UserCounts()) {
    for (const auto& [name, caller] : callers) {
      benchmark::RegisterBenchmark(name, BM_DoorStart, caller)
          ->Arg(users)
          ->Iterations(9)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
