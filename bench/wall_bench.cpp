// The top-writers table with many users: RankTopWriters (a selection of the ranked entries)
// against the direct insertion of the user file's users one by one, on the same random user
// files; and the whole BuildTopTable, which keeps the rows on show from one pass over the file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "door/call/call_buffers.h"
#include "door/call/door_call.h"
#include "door/wall/ranking_by_insertion_test_support.h"
#include "door/wall/top_writers.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// Users as a BBS has them: most never wrote, a few wrote a lot.
std::vector<TopWriter> RandomWriters(std::size_t count) {
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::vector<TopWriter> writers(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(writers[i].name.data(), writers[i].name.size(), "User number %zu", i);
    const unsigned roll = random() % 100;
    writers[i].count = static_cast<std::uint16_t>(roll < 70   ? 0
                                                  : roll < 95 ? random() % 20
                                                              : random() % 5000);
  }
  return writers;
}

template <void (*Rank)(const std::vector<TopWriter>&, std::size_t, std::vector<NameEntry>&,
                       std::vector<std::uint16_t>&)>
void BM_Rank(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::vector<TopWriter> writers = RandomWriters(count);
  std::vector<NameEntry> names(count + 1);
  std::vector<std::uint16_t> counts(count + 1);
  for (auto _ : state) {
    std::fill(names.begin(), names.end(), NameEntry{});
    std::fill(counts.begin(), counts.end(), 0);
    Rank(writers, count + 1, names, counts);
    benchmark::DoNotOptimize(names.data());
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
}

BENCHMARK(BM_Rank<RankTopWriters>)
    ->Name("RankTopWriters/selection")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_Rank<RankTopWritersByInsertion>)
    ->Name("RankTopWriters/direct_insertion")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A user file of count users in a scratch folder.
void WriteUserFile(const testkit::ScratchDir& folder, std::size_t count) {
  std::vector<testkit::User> users;
  for (const TopWriter& writer : RandomWriters(count)) {
    users.push_back({writer.name.data(), "", testkit::kNewUserRights, writer.count});
  }
  folder.WriteFile("QuilUser.Dbf", testkit::UserFile(users));
}

void BM_BuildTopTable(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  testkit::ScratchDir folder;
  WriteUserFile(folder, count);
  DoorCall call(folder.Path().string());
  call.UserDataFile.Initialise();
  call.UserDataFile.Open(RecordFile::kReadMode);
  call.UserDataFile.ReadHeader();
  call.UserDataFile.Close();
  ReserveTopTableBuffers(call, call.Settings.TOPTABLELENGTH, call.Settings.ONELINERLINES);
  call.DoorUserIndex = 0;
  for (auto _ : state) {
    BuildTopTable(call, WallLog());
    benchmark::DoNotOptimize(call.TopNames.data());
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
}

BENCHMARK(BM_BuildTopTable)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
