#pragma once
// What the benchmarks that set a figure beside its plain baseline share: input files put on disk
// before a timed run (so that its syncs do not wait for them), a settled disk before each timed
// turn, and the counters scripts/bench reads, from the medians of the runs.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

inline void WriteSynced(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return;
  if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
    fsync(fd);
  close(fd);
}

// Before a timed turn: the disk done with what earlier turns left to write (untimed), so that
// neither the figure nor its baseline waits for writes of the other, or truncates a file whose
// pages are still on their way to the disk.
inline void SettleDisk(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return;
  syncfs(fd);
  close(fd);
}

// The numbers of users each figure is measured at: 100,000 and 1,000,000, or only 100,000 when
// QUILLBOARD_BENCH_SKIP_1M is set (scripts/bench --skip-1m), for a machine short of disk or time.
inline std::vector<int> UserCounts() {
  const char* skip = std::getenv("QUILLBOARD_BENCH_SKIP_1M");
  if (skip != nullptr && *skip != '\0' && *skip != '0')
    return {100000};
  return {100000, 1000000};
}

// Registers body(state, flag) once for each of UserCounts(), named
// "<group>/<users>_users_<what>" with the number of users as its argument, timed by hand in
// milliseconds over turns runs (largeTurns at 1,000,000 users).
inline void RegisterAtEveryUserCount(const std::string& group, const std::string& what,
                                     void (*body)(benchmark::State&, bool), bool flag, int turns,
                                     int largeTurns) {
  for (int users : UserCounts()) {
    benchmark::RegisterBenchmark((group + "/" + std::to_string(users) + "_users_" + what).c_str(),
                                 [body, flag](benchmark::State& state) { body(state, flag); })
        ->Arg(users)
        ->Iterations(users > 100000 ? largeTurns : turns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// The main program of a benchmark whose benchmarks are registered at run time.
inline int RunRegistered(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A new, empty folder under the temporary folder, for a copy baseline: a copy over earlier
// copies would time the file system's freeing of their blocks, which the figure never pays.
inline std::filesystem::path MakeEmptyFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quill-bench-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

// Replaces folder by a new empty one, untimed, with the removal put on disk first.
inline void RenewEmptyFolder(std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  folder = MakeEmptyFolder();
  SettleDisk(folder.string());
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// ms, plain_ms and ratio from the seconds of each run of the figure and of its baseline (their
// medians), and the fastest run of each (fastest_ms, plain_fastest_ms). howMade says how the
// baseline is made; scripts/bench prints it beside the ratio.
inline void ReportBeside(benchmark::State& state, const std::vector<double>& figure,
                         const std::vector<double>& baseline, const std::string& howMade) {
  state.SetLabel(howMade);
  if (figure.empty() || baseline.empty())
    return;
  state.counters["ms"] = 1000 * Median(figure);
  state.counters["plain_ms"] = 1000 * Median(baseline);
  state.counters["ratio"] = Median(figure) / Median(baseline);
  state.counters["fastest_ms"] = 1000 * *std::min_element(figure.begin(), figure.end());
  state.counters["plain_fastest_ms"] = 1000 * *std::min_element(baseline.begin(), baseline.end());
}

}  // namespace bench
