// Starts one program and measures it, for the benchmarks: measured_run FD PROGRAM [ARG...] runs
// PROGRAM (looked up on the PATH) with the standard input, output, error and folder it was given,
// started by posix_spawn. On descriptor FD it writes the program's pid as soon as it runs, then,
// when it has ended, its exit status (-1 when it did not exit normally), its wall and CPU seconds
// and its peak resident set in KiB, one line each.
//
// The benchmarks start their programs through it because a program's peak memory, as the kernel
// accounts it, includes what its parent held when the child was made: started from this small
// process, a program's figure is its own, whatever the benchmark holds in memory. Exits 0 when
// the program could be started.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  const int fd = std::atoi(argv[1]);
  // The program never inherits the report's descriptor.
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
    return 2;
  std::FILE* report = fdopen(fd, "w");
  if (report == nullptr)
    return 2;
  const double start = Now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
    return 1;
  std::fprintf(report, "%d\n", static_cast<int>(pid));
  std::fflush(report);
  int raw = 0;
  rusage usage{};
  if (wait4(pid, &raw, 0, &usage) != pid)
    return 1;
  const double wall = Now() - start;
  std::fprintf(report, "%d %.6f %.6f %ld\n", WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, wall,
               Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss);
  return std::fclose(report) == 0 ? 0 : 1;
}
