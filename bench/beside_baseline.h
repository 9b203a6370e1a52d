#pragma once
// What the benchmarks that set a figure beside its plain baseline share: input files put on disk
// before a timed run (so that its syncs do not wait for them), a settled disk before each timed
// turn, and the counters scripts/bench reads, from the medians of the runs.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// ms, plain_ms and ratio from the seconds of each run of the figure and of its baseline (their
// medians), and the fastest run of each (fastest_ms, plain_fastest_ms).
inline void ReportBeside(benchmark::State& state, const std::vector<double>& figure,
                         const std::vector<double>& baseline) {
  if (figure.empty() || baseline.empty())
    return;
  state.counters["ms"] = 1000 * Median(figure);
  state.counters["plain_ms"] = 1000 * Median(baseline);
  state.counters["ratio"] = Median(figure) / Median(baseline);
  state.counters["fastest_ms"] = 1000 * *std::min_element(figure.begin(), figure.end());
  state.counters["plain_fastest_ms"] = 1000 * *std::min_element(baseline.begin(), baseline.end());
}

}  // namespace bench
