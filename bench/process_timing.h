#pragma once
// Whole-process timings for the benchmarks: one program run to its end, its wall time, the CPU
// time the kernel accounted to it and its peak memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct ProcessTiming {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system
  int status = -1;        // exit status, or -1 when it did not exit normally or was not measured
  double peakMb = 0;      // the largest resident set over the whole run
};

// A program started through measured_run (bench-tools/measured_run), which reports on a pipe.
class MeasuredProgram {
 public:
  MeasuredProgram() = default;
  MeasuredProgram(const MeasuredProgram&) = delete;
  MeasuredProgram& operator=(const MeasuredProgram&) = delete;
  ~MeasuredProgram() {
    if (m_Report != nullptr)
      std::fclose(m_Report);
  }

  // Starts argv[0] (looked up on the PATH) with argv through measured_run, itself started by
  // posix_spawn with actions (to which the report's descriptor is added) and attributes (may be
  // null). False when it did not start.
  bool Start(const std::vector<std::string>& argv, posix_spawn_file_actions_t& actions,
             const posix_spawnattr_t* attributes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      return false;
    posix_spawn_file_actions_adddup2(&actions, ends[1], kReportFd);
    std::string tool = std::string(QUILLBOARD_BENCH_TOOLS_DIR) + "/measured_run";
    std::string fd = std::to_string(kReportFd);
    std::vector<char*> args{tool.data(), fd.data()};
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int failed =
        posix_spawn(&m_Launcher, tool.c_str(), &actions, attributes, args.data(), environ);
    close(ends[1]);
    m_Report = fdopen(ends[0], "r");
    if (failed != 0 || m_Report == nullptr) {
      m_Launcher = -1;
      return false;
    }
    int pid = -1;
    if (std::fscanf(m_Report, "%d", &pid) != 1) {
      Finish();
      return false;
    }
    m_Program = pid;
    return true;
  }

  pid_t Pid() const { return m_Program; }

  // Waits for the program's end and returns what measured_run reported of it.
  ProcessTiming Finish() {
    ProcessTiming timing;
    if (m_Launcher < 0)
      return timing;
    int status = -1;
    long peakKb = 0;
    const bool read =
        m_Report != nullptr && std::fscanf(m_Report, "%d %lf %lf %ld", &status, &timing.wallSeconds,
                                           &timing.cpuSeconds, &peakKb) == 4;
    int raw = 0;
    waitpid(m_Launcher, &raw, 0);
    m_Launcher = -1;
    if (read && WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
      timing.status = status;
      timing.peakMb = static_cast<double>(peakKb) / 1024;
    }
    return timing;
  }

 private:
  static constexpr int kReportFd = 100;
  pid_t m_Launcher = -1;
  pid_t m_Program = -1;
  std::FILE* m_Report = nullptr;
};

// Runs argv[0] (looked up on the PATH) with argv in directory, its standard output and error to
// /dev/null, through measured_run: started by posix_spawn from a small process and never by a
// fork of the benchmark, as a BBS starts its programs. A fork of a benchmark holding a large
// fixture puts the copying and tearing down of that memory into the child's CPU, and the kernel
// counts the memory a child's parent held into the child's peak.
inline ProcessTiming SpawnProcess(const std::string& directory,
                                  const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  MeasuredProgram program;
  const bool started = program.Start(argv, actions, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  return started ? program.Finish() : ProcessTiming();
}

}  // namespace bench
