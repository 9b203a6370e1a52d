#pragma once
// What the benchmarks that set a figure beside its plain baseline share: input files put on disk
// before a timed run (so that its syncs do not wait for them), and the counters scripts/bench
// reads, from the medians of the runs.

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

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// ms, plain_ms and ratio from the seconds of each run of the figure and of its baseline.
inline void ReportBeside(benchmark::State& state, const std::vector<double>& figure,
                         const std::vector<double>& baseline) {
  if (figure.empty() || baseline.empty())
    return;
  state.counters["ms"] = 1000 * Median(figure);
  state.counters["plain_ms"] = 1000 * Median(baseline);
  state.counters["ratio"] = Median(figure) / Median(baseline);
}

}  // namespace bench
