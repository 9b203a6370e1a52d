// The updater as a whole process converting 100,000 and 1,000,000 revision 1 users, beside a
// plain copy of the files it writes (`cp` of the converted pair into an empty folder) in the same
// run, interleaved run by run, both started by posix_spawn from this process; each figure is the
// median of the runs (the fastest beside it), each run started on a settled disk. A second row
// sets it beside the copy made durable (`cp`, then the copies synced), as the updater's commit
// is. The updater's peak memory over its run is reported too.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/beside_baseline.h"

#include "bench/process_timing.h"

namespace {

namespace fs = std::filesystem;

void Put(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string Header(std::size_t size, const std::string& title) {
  std::string bytes(size, '\0');
  const std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  bytes.replace(0, text.size(), text);
  bytes[80] = '\x1A';
  bytes[81] = 1;
  return bytes;
}

// Every 50th name repeats an earlier one in capitals, so duplicates collapse as they do in use.
std::string OldUsers(int users) {
  std::string bytes = Header(87, " Quillboard User File - Revision 1 ");
  Put(bytes, 83, static_cast<std::uint32_t>(users), 4);
  for (int i = 0; i < users; ++i) {
    std::string name = i % 50 == 49 ? "CALLER NUMBER " + std::to_string(i / 2)
                                    : "Caller number " + std::to_string(i);
    std::string record(43, '\0');
    record.replace(0, name.size(), name);
    Put(record, 41, static_cast<std::uint32_t>(i % 300), 2);
    bytes += record;
  }
  return bytes;
}

std::string OldData() {
  std::string bytes = Header(1123, " Quillboard Data File - Revision 1 ");
  Put(bytes, 99, 20, 4);
  for (int i = 0; i < 20; ++i) {
    bytes.replace(103 + 51 * i, 8, "oneliner");
    Put(bytes, 103 + 51 * i + 47, static_cast<std::uint32_t>(i * 4999), 4);
  }
  return bytes;
}

bool SyncData(const fs::path& path) {
  int fd = open(path.c_str(), O_RDONLY);
  bool ok = fd >= 0 && fdatasync(fd) == 0;
  if (fd >= 0)
    close(fd);
  return ok;
}

void UpdaterBeside(benchmark::State& state, bool syncedCopy) {
  const fs::path work = bench::MakeEmptyFolder();
  fs::path copies = bench::MakeEmptyFolder();
  const std::string users = OldUsers(static_cast<int>(state.range(0)));
  const std::string data = OldData();
  const std::string updater = std::string(QUILLBOARD_BIN_DIR) + "/quillboard-updater";
  auto lay = [&] {
    for (const char* name : {"QuilData.Old", "QuilUser.Old", "QuilData.Tmp", "QuilUser.Tmp"})
      fs::remove(work / name);
    bench::WriteSynced(work / "QuilUser.Dbf", users);
    bench::WriteSynced(work / "QuilData.Dbf", data);
  };
  std::vector<double> updates, copiesMade;
  double peak = 0;
  for (auto _ : state) {
    lay();
    bench::SettleDisk(work.string());
    const bench::ProcessTiming run = bench::SpawnProcess(work.string(), {updater});
    if (run.status != 0) {
      state.SkipWithError("the updater did not end with status 0");
      break;
    }
    peak = std::max(peak, run.peakMb);
    // The files it wrote, copied plainly into a folder of their own.
    bench::RenewEmptyFolder(copies);
    const auto copyStart = std::chrono::steady_clock::now();
    const bench::ProcessTiming copy = bench::SpawnProcess(
        work.string(), {"cp", "QuilUser.Dbf", "QuilData.Dbf", copies.string() + "/"});
    if (syncedCopy) {
      SyncData(copies / "QuilUser.Dbf");
      SyncData(copies / "QuilData.Dbf");
    }
    copiesMade.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStart).count());
    if (copy.status != 0) {
      state.SkipWithError("cp did not end with status 0");
      break;
    }
    state.SetIterationTime(run.wallSeconds);
    updates.push_back(run.wallSeconds);
  }
  bench::ReportBeside(state, updates, copiesMade,
                      syncedCopy ? "`cp` of the pair into an empty folder, started like the "
                                   "updater (posix_spawn from a small process), then both copies "
                                   "fdatasync'ed"
                                 : "`cp` of the pair into an empty folder, started like the "
                                   "updater (posix_spawn from a small process)");
  state.counters["peak_MB"] = peak;
  fs::remove_all(work);
  fs::remove_all(copies);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RegisterAtEveryUserCount("Updater", "vs_cp", UpdaterBeside, false, 31, 11);
  bench::RegisterAtEveryUserCount("Updater", "vs_synced_cp", UpdaterBeside, true, 31, 11);
  return bench::RunRegistered(argc, argv);
}
