// The editor's compaction of 100,000 and 1,000,000 users with every tenth marked, beside a plain
// copy of the same user file in 64 KiB blocks into an empty folder, interleaved run by run in the
// same process; each figure is the median of the runs (the fastest beside it), each run started
// on a settled disk. A second
// row sets it beside the copy made durable (synced), as the compaction's commit is: on this kind
// of disk putting 11 MB on it costs more than the copy.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/beside_baseline.h"

#include "datastore/crc32.h"
#include "datastore/little_endian.h"
#include "datastore/oneliner_file.h"
#include "datastore/revision_header.h"
#include "datastore/user_file.h"
#include "editor/compact_user_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string UserFileBytes(int users) {
  std::string bytes(UserFile::kHeaderSize + static_cast<std::size_t>(UserFile::kRecordSize) * users,
                    '\0');
  auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
  FormatRevisionHeader(b, kUserFileTitle, 2);
  PutInt32(b + 83, users);
  for (int i = 0; i < users; ++i) {
    std::uint8_t* record = b + UserFile::kHeaderSize + UserFile::kRecordSize * i;
    std::string name = "Caller number " + std::to_string(i);
    std::copy(name.begin(), name.end(), record);
    std::copy(name.begin(), name.end(), record + 41);
    record[82] = UserFile::kNewUserRights;
    PutUint16(record + 92, static_cast<std::uint16_t>(i % 300));
    PutUint32(record + 110, Crc32(record, 110));
  }
  return bytes;
}

// What any copy of the file costs: one sequential read and write in 64 KiB blocks; synced, the
// copy's data is on disk before it ends.
bool PlainCopy(const fs::path& from, const fs::path& to, bool synced) {
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  static char buffer[64 * 1024];
  bool ok = in >= 0 && out >= 0;
  ssize_t n;
  while (ok && (n = read(in, buffer, sizeof buffer)) > 0)
    ok = write(out, buffer, static_cast<std::size_t>(n)) == n;
  ok = ok && (!synced || fdatasync(out) == 0);
  close(in);
  close(out);
  return ok;
}

void CompactionBeside(benchmark::State& state, bool syncedCopy) {
  const int users = static_cast<int>(state.range(0));
  const fs::path dir = bench::MakeEmptyFolder();
  fs::path copyFolder = bench::MakeEmptyFolder();
  const std::string bytes = UserFileBytes(users);
  EditorFileNames names;
  names.data = (dir / "QuilData.Dbf").string();
  names.users = (dir / "QuilUser.Dbf").string();
  names.temp = (dir / "QuilUser.Tmp").string();
  names.old = (dir / "QuilUser.Old").string();
  {
    OnelinerFile wall(names.data.c_str(), 0);
    wall.Initialise();
    wall.Open(OnelinerFile::kWriteMode);
    for (int slot = 0; slot < OnelinerFile::kSlots; ++slot)
      wall.SetWriter(slot, slot * 1999);
    wall.SetTotalMessages(0, OnelinerFile::kSlots);
    wall.WriteContents();
    wall.Close();
  }
  std::vector<double> compactions, copies;
  for (auto _ : state) {
    bench::WriteSynced(names.users, bytes);
    EditorSession session(names);
    session.data.Initialise();
    session.users.Initialise();
    session.temp.Initialise();
    session.ReserveMarks(users);
    for (int i = 1; i < users; i += 10)
      session.SetMarked(i, true);
    bench::SettleDisk(dir.string());
    const Clock::time_point start = Clock::now();
    const bool compacted = CompactUserFile(session);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!compacted) {
      state.SkipWithError("the compaction failed");
      break;
    }
    bench::RenewEmptyFolder(copyFolder);
    const Clock::time_point copyStart = Clock::now();
    PlainCopy(names.old, copyFolder / "Copy.Dbf", syncedCopy);
    copies.push_back(std::chrono::duration<double>(Clock::now() - copyStart).count());
    state.SetIterationTime(seconds);
    compactions.push_back(seconds);
  }
  bench::ReportBeside(state, compactions, copies,
                      syncedCopy ? "64 KiB read/write copy of the user file into an empty folder, "
                                   "fdatasync'ed, in this process"
                                 : "64 KiB read/write copy of the user file into an empty folder, "
                                   "in this process");
  fs::remove_all(dir);
  fs::remove_all(copyFolder);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RegisterAtEveryUserCount("Compaction", "vs_copy", CompactionBeside, false, 31, 9);
  bench::RegisterAtEveryUserCount("Compaction", "vs_synced_copy", CompactionBeside, true, 31, 9);
  return bench::RunRegistered(argc, argv);
}
