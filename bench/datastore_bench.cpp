// FindUser of the last of 100,000 users, in records per second, beside a plain sequential read
// of the same file: the scan should run close to the speed of reading the bytes.

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "datastore/user_file.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kUsers = 100000;

std::string UserName(int i) {
  return "Caller number " + std::to_string(i);
}

// A user file of kUsers records, made once per run in a scratch folder by the tests' own
// builder of data-file bytes.
class UserFileFixture {
 public:
  UserFileFixture() : m_Path(m_Dir.File("QuilUser.Dbf")) {
    std::vector<testkit::User> users;
    users.reserve(kUsers);
    for (int i = 0; i < kUsers; ++i) {
      const std::string name = UserName(i);
      users.push_back({name, name, testkit::kNewUserRights, 0});
    }
    m_Dir.WriteFile("QuilUser.Dbf", testkit::UserFile(users));
  }
  const std::string& Path() const { return m_Path; }

 private:
  testkit::ScratchDir m_Dir;
  std::string m_Path;
};

const UserFileFixture& Fixture() {
  static UserFileFixture fixture;
  return fixture;
}

void BM_FindUserOfTheLast(benchmark::State& state) {
  UserFile users(Fixture().Path().c_str(), 0);
  users.Initialise();
  users.Open(RecordFile::kReadMode);
  users.ReadHeader();
  std::string last = UserName(kUsers - 1);
  for (auto _ : state) {
    std::int32_t index = users.FindUser(last.c_str());
    if (index != kUsers - 1)
      state.SkipWithError("last user not found");
    benchmark::DoNotOptimize(index);
  }
  users.Close();
  state.SetItemsProcessed(state.iterations() * kUsers);
}

// As the door meets it at start-up: open, reread the header under the lock, scan, close.
void BM_FindOrAddUserOfTheLast(benchmark::State& state) {
  UserFile users(Fixture().Path().c_str(), 0);
  users.Initialise();
  std::string last = UserName(kUsers - 1);
  for (auto _ : state) {
    std::int32_t index = users.FindOrAddUser(last.c_str(), nullptr, 0);
    if (index != kUsers - 1)
      state.SkipWithError("last user not found");
    benchmark::DoNotOptimize(index);
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
}

// The floor of any scan: the same file read with one sequential read(2) per 64 KiB block,
// nothing looked at.
std::size_t PlainRead(const std::string& path) {
  static char buffer[64 * 1024];
  int fd = open(path.c_str(), O_RDONLY);
  std::size_t bytes = 0;
  ssize_t n;
  while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
    bytes += static_cast<std::size_t>(n);
  if (fd >= 0)
    close(fd);
  return bytes;
}

void BM_SequentialReadOfTheSameFile(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(PlainRead(Fixture().Path()));
  state.SetItemsProcessed(state.iterations() * kUsers);
}

// FindOrAddUser of the last user (open, header, scan, close) and the plain read, run in turns,
// with their ratio.
void BM_FindUserBesidePlainRead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  UserFile users(Fixture().Path().c_str(), 0);
  users.Initialise();
  const std::string last = UserName(kUsers - 1);
  double findSeconds = 0;
  double readSeconds = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::int32_t index = users.FindOrAddUser(last.c_str(), nullptr, 0);
    Clock::time_point middle = Clock::now();
    benchmark::DoNotOptimize(PlainRead(Fixture().Path()));
    Clock::time_point end = Clock::now();
    if (index != kUsers - 1)
      state.SkipWithError("last user not found");
    findSeconds += std::chrono::duration<double>(middle - start).count();
    readSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ms"] = 1000 * findSeconds / runs;
  state.counters["plain_ms"] = 1000 * readSeconds / runs;
  state.counters["ratio"] = findSeconds / readSeconds;
}

// The check of every record of the file, in both forms of the CRC-32.
template <std::uint32_t (*crc)(const Crc32Table&, const void*, std::size_t)>
void BM_Crc32OfEveryRecord(benchmark::State& state) {
  if (crc == Crc32ByCarrylessMultiply && !Crc32HasCarrylessMultiply()) {
    state.SkipWithError("no carry-less multiply on this processor");
    return;
  }
  static const Crc32Table table;
  std::vector<std::uint8_t> records(static_cast<std::size_t>(UserFile::kRecordSize) * kUsers, 1);
  for (auto _ : state) {
    int good = 0;
    for (int i = 0; i < kUsers; ++i)
      good += crc(table, records.data() + UserFile::kRecordSize * i, UserFile::kRecordSize) ==
              kCrc32Residue;
    benchmark::DoNotOptimize(good);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

BENCHMARK(BM_Crc32OfEveryRecord<Crc32ByTable>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32OfEveryRecord<Crc32ByCarrylessMultiply>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUserOfTheLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOrAddUserOfTheLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialReadOfTheSameFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUserBesidePlainRead)
    ->Name("FindUser/last_of_100000_vs_read")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
