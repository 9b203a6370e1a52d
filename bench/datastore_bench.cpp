// FindUser of the last of 100,000 users, in records per second, and FindOrAddUser of the last of
// 100,000 and 1,000,000 users beside a plain sequential read of the same file, in turns: the
// scan should run close to the speed of reading the bytes.

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/beside_baseline.h"
#include "datastore/user_file.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kUsers = 100000;

std::string UserName(int i) {
  return "Caller number " + std::to_string(i);
}

// A user file of count records, made once per run in a scratch folder by the tests' own
// builder of data-file bytes.
class UserFileFixture {
 public:
  explicit UserFileFixture(int count = kUsers) : m_Path(m_Dir.File("QuilUser.Dbf")) {
    std::vector<testkit::User> users;
    users.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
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
// with the ratio of their medians.
void BM_FindUserBesidePlainRead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int count = static_cast<int>(state.range(0));
  const UserFileFixture fixture(count);
  UserFile users(fixture.Path().c_str(), 0);
  users.Initialise();
  const std::string last = UserName(count - 1);
  std::vector<double> finds, reads;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::int32_t index = users.FindOrAddUser(last.c_str(), nullptr, 0);
    Clock::time_point middle = Clock::now();
    benchmark::DoNotOptimize(PlainRead(fixture.Path()));
    Clock::time_point end = Clock::now();
    if (index != count - 1) {
      state.SkipWithError("last user not found");
      break;
    }
    finds.push_back(std::chrono::duration<double>(middle - start).count());
    reads.push_back(std::chrono::duration<double>(end - middle).count());
    state.SetIterationTime(finds.back());
  }
  bench::ReportBeside(state, finds, reads,
                      "in this process: read(2) of the same file in 64 KiB blocks, from the "
                      "page cache");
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
void AtEveryUserCount(benchmark::internal::Benchmark* b) {
  for (int users : bench::UserCounts())
    b->Arg(users);
}

BENCHMARK(BM_FindUserBesidePlainRead)
    ->Name("FindUser/last_vs_read")
    ->Apply(AtEveryUserCount)
    ->Iterations(31)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
