// The top-writers table with many users: RankTopWriters (a stable sort) against the direct
// insertion of the user file's users one by one, on the same random user files; and the whole
// BuildTopTable, which reads the user file once from start to end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datastore/crc32.h"
#include "datastore/little_endian.h"
#include "door/config/settings.h"
#include "door/door_state.h"
#include "door/screen/top_table.h"
#include "door/screen/top_table_order.h"
#include "doorkit/kit_testing.h"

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
    ->Name("RankTopWriters/stable_sort")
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

// A user file of count users in a scratch folder, made the current directory.
class UserFileFolder {
 public:
  explicit UserFileFolder(std::size_t count) {
    char pattern[] = "/tmp/quillboard-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    std::vector<std::uint8_t> bytes(87 + 114 * count, 0);
    bytes[80] = 0x1A;
    PutInt16(&bytes[81], 2);
    PutInt32(&bytes[83], static_cast<std::int32_t>(count));
    const std::vector<TopWriter> writers = RandomWriters(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* record = &bytes[87 + 114 * i];
      std::memcpy(record, writers[i].name.data(), std::strlen(writers[i].name.data()));
      PutUint16(record + 92, writers[i].count);
      PutUint32(record + 110, Crc32(record, 110));
    }
    std::FILE* file = std::fopen("QuilUser.Dbf", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ~UserFileFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void BM_BuildTopTable(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  UserFileFolder folder(count);
  KitTestOptions options;
  options.caller.Ansi = true;
  KitTestStart(options);
  UserDataFile.Initialise();
  UserDataFile.Open(RecordFile::kReadMode);
  UserDataFile.ReadHeader();
  UserDataFile.Close();
  ReserveTopTableBuffers(UserDataFile.GetUserCount(), DoorSettings().TOPTABLELENGTH,
                         DoorSettings().ONELINERLINES);
  DoorUserIndex = 0;
  for (auto _ : state) {
    BuildTopTable();
    benchmark::DoNotOptimize(TopNames.data());
  }
  KitTestStop();
  ReleaseDoorBuffers();
  state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
}

BENCHMARK(BM_BuildTopTable)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
