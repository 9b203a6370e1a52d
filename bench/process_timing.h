#pragma once
// Whole-process timings for the benchmarks: one program run to its end, its wall time and the
// CPU time the kernel accounted to it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

struct ProcessTiming {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system
  int status = -1;        // exit status, or -1 when it did not exit normally
};

inline double Seconds(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Runs argv[0] with argv in directory, its standard output and error to /dev/null.
inline ProcessTiming RunProcess(const std::string& directory,
                                const std::vector<std::string>& argv) {
  ProcessTiming timing;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0)
    return timing;
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0 || !freopen("/dev/null", "w", stdout) ||
        !freopen("/dev/null", "w", stderr))
      _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  timing.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  timing.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return timing;
}

// RunProcess, with the program started by posix_spawn (a vfork) rather than a fork of the
// benchmark: a BBS starts the door from a small process, and a baseline started the same way
// pays the same for its start whatever the benchmark holds in memory.
inline ProcessTiming SpawnProcess(const std::string& directory,
                                  const std::vector<std::string>& argv) {
  ProcessTiming timing;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    return timing;
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  timing.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  timing.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return timing;
}

}  // namespace bench
