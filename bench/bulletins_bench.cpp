// The six bulletins of 100,000 and 1,000,000 users (a tenth of them writers), written by
// GenerateBulletins from a ranking in memory and from the user file as the door's exit streams it
// (UserFileRanking), beside writing the same bytes plainly with one buffered stream per file, in
// turns in the same run. Before each turn the files of the last turns are put on disk (untimed), so
// that each turn replaces files that are on disk, as at the end of a call, and none waits for
// another's writes. The goal is the door's path within 2x the plain writes; a second baseline adds
// a plain read of the user file, to show what the reading costs. The fastest, mean and median
// ratios are printed at the end; scripts/bench's table shows the medians.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/beside_baseline.h"
#include "datastore/user_file.h"
#include "door/bulletins/bulletins.h"
#include "door/bulletins/user_file_ranking.h"

namespace {

// The number of users of the fixture; each benchmark sets it from its argument.
int g_Users = 100000;
const char* const kFiles[] = {"Writers.Asc",  "Writers.Ans",  "Writers.Avt",
                              "!Writers.Asc", "!Writers.Ans", "!Writers.Avt"};

// The ranking as the wall hands it over: the writers best first, then the rest in file order.
std::uint16_t CountOf(int user, std::mt19937& random) {
  return user % 10 == 0 ? static_cast<std::uint16_t>(1 + random() % 2000) : 0;
}

RankingList MakeRanking() {
  std::mt19937 random(static_cast<std::mt19937::result_type>(g_Users));
  std::vector<RankingList::Item> writers, others;
  for (int i = 0; i < g_Users; ++i) {
    RankingList::Item item{"Caller number " + std::to_string(i), CountOf(i, random)};
    if (item.count > 0) {
      writers.push_back(std::move(item));
    } else {
      others.push_back(std::move(item));
    }
  }
  std::stable_sort(writers.begin(), writers.end(),
                   [](const auto& a, const auto& b) { return a.count > b.count; });
  writers.insert(writers.end(), std::make_move_iterator(others.begin()),
                 std::make_move_iterator(others.end()));
  return RankingList(std::move(writers));
}

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quill-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    m_Path = mkdtemp(buffer.data());
    m_Settings = Settings();
    auto set = [this](char* field, const char* name) {
      std::snprintf(field, kFileNameLength + 1, "%s/%s", m_Path.c_str(), name);
    };
    set(m_Settings.TOPWRITERSASCIIFILENAME, kFiles[0]);
    set(m_Settings.TOPWRITERSANSIFILENAME, kFiles[1]);
    set(m_Settings.TOPWRITERSAVATARFILENAME, kFiles[2]);
    set(m_Settings.NONWRITERSASCIIFILENAME, kFiles[3]);
    set(m_Settings.NONWRITERSANSIFILENAME, kFiles[4]);
    set(m_Settings.NONWRITERSAVATARFILENAME, kFiles[5]);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  const Settings& BulletinSettings() const { return m_Settings; }
  void Sync() const {
    for (const auto& entry : std::filesystem::directory_iterator(m_Path)) {
      const int fd = open(entry.path().c_str(), O_RDONLY);
      fdatasync(fd);
      close(fd);
    }
  }
  std::string File(const char* name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
  Settings m_Settings;
};

std::vector<std::string> BytesOf(const Folder& folder) {
  std::vector<std::string> bytes;
  for (const char* name : kFiles) {
    std::ifstream in(folder.File(name), std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

// The same users in a user file (without a door's own record), its header read as the door's
// start leaves it.
void MakeUserFile(UserFile& users) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(g_Users));
  users.Initialise();
  users.Open(RecordFile::kWriteMode);
  for (int i = 0; i < g_Users; ++i) {
    users.Current().Clear();
    users.Current().SetName("Caller number " + std::to_string(i));
    users.Current().SetRights(UserFile::kNewUserRights);
    users.Current().SetMessages(CountOf(i, random));
    users.AppendUserBuffered();
  }
  users.WriteHeader();
  users.Close();
}

struct Fixture {
  RankingList ranking = MakeRanking();
  Folder bulletins;
  Folder plain;
  Folder streamed;
  UserFile users{streamed.File("QuilUser.Dbf").c_str(), 0};
  std::vector<std::string> bytes;  // of the six files, as GenerateBulletins writes them
  bool same = false;               // the streamed files hold the same bytes

  Fixture() {
    GenerateBulletins(bulletins.BulletinSettings(), ranking, nullptr, nullptr);
    bytes = BytesOf(bulletins);
    MakeUserFile(users);
    UserFileRanking fromFile(users, -1, false);
    GenerateBulletins(streamed.BulletinSettings(), fromFile, nullptr, nullptr);
    same = BytesOf(streamed) == bytes;
  }
};

// The fixture of g_Users users, made again (the last one freed first) when g_Users changes.
Fixture& TheFixture() {
  static std::unique_ptr<Fixture> fixture;
  static int madeFor = 0;
  if (!fixture || madeFor != g_Users) {
    fixture.reset();
    fixture = std::make_unique<Fixture>();
    madeFor = g_Users;
  }
  return *fixture;
}

// The six files written plainly from their bytes, each with one buffered stream, over the files
// of the last turn.
void PlainWrites(const Fixture& f) {
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    std::FILE* out = std::fopen(f.plain.File(kFiles[i]).c_str(), "wb");
    std::fwrite(f.bytes[i].data(), 1, f.bytes[i].size(), out);
    std::fclose(out);
  }
}

// The user file read plainly, in blocks of 64 KiB.
void PlainRead(const Fixture& f) {
  const int fd = open(f.streamed.File("QuilUser.Dbf").c_str(), O_RDONLY);
  if (fd < 0)
    return;
  static char block[64 * 1024];
  while (read(fd, block, sizeof block) > 0) {
  }
  close(fd);
}

// Wall times of the turns of a figure and of its baseline, in seconds.
struct Turns {
  Turns(const char* figureName, const char* baselineName)
      : figure(figureName), baseline(baselineName) {}
  const char* figure;
  const char* baseline;
  std::vector<double> figureSeconds, baselineSeconds;
};
std::vector<Turns> g_Turns;

template <typename Body>
double TimeOf(Body body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Puts what the last turns wrote on disk, untimed: each turn then replaces files that are on
// disk, as at the end of a call, and none waits for another's writes.
void Settle() {
  const Fixture& f = TheFixture();
  for (const Folder* folder : {&f.bulletins, &f.plain, &f.streamed})
    folder->Sync();
}

// Runs the figure and its baseline in turns, so that both meet the same state of a shared
// machine and of the disk's write-back; the iteration's time is the figure's.
template <typename Figure, typename Baseline>
void InTurns(benchmark::State& state, Turns turns, Figure figure, Baseline baseline) {
  std::vector<double>& f = turns.figureSeconds;
  std::vector<double>& b = turns.baselineSeconds;
  for (auto _ : state) {
    Settle();
    f.push_back(TimeOf(figure));
    Settle();
    b.push_back(TimeOf(baseline));
    state.SetIterationTime(f.back());
  }
  bench::ReportBeside(state, f, b,
                      std::string("in this process: ") + turns.baseline +
                          " of the same bytes, one buffered stream a file, over the last turn's "
                          "files");
  std::int64_t size = 0;
  for (const std::string& bytes : TheFixture().bytes)
    size += static_cast<std::int64_t>(bytes.size());
  state.SetBytesProcessed(state.iterations() * size);
  g_Turns.push_back(std::move(turns));
}

void BM_FromMemory(benchmark::State& state) {
  g_Users = static_cast<int>(state.range(0));
  Fixture& f = TheFixture();
  InTurns(
      state, Turns("GenerateBulletins from memory", "plain writes"),
      [&f] { GenerateBulletins(f.bulletins.BulletinSettings(), f.ranking, nullptr, nullptr); },
      [&f] { PlainWrites(f); });
}

// The door's path: the ranking streamed from the user file.
void FromUserFile(benchmark::State& state, const char* baselineName, bool baselineReads) {
  g_Users = static_cast<int>(state.range(0));
  Fixture& f = TheFixture();
  if (!f.same) {
    state.SkipWithError("the bulletins streamed from the user file differ");
    return;
  }
  InTurns(
      state, Turns("GenerateBulletins from the user file", baselineName),
      [&f] {
        UserFileRanking ranking(f.users, -1, false);
        GenerateBulletins(f.streamed.BulletinSettings(), ranking, nullptr, nullptr);
      },
      [&f, baselineReads] {
        if (baselineReads)
          PlainRead(f);
        PlainWrites(f);
      });
}

void BM_FromUserFile(benchmark::State& state) {
  FromUserFile(state, "plain writes", false);
}

// A second baseline, not the goal's: what reading the user file adds to the plain cost.
void BM_FromUserFileBesideReadAndWrites(benchmark::State& state) {
  FromUserFile(state, "plain read of the user file and plain writes", true);
}

constexpr int kTurns = 31;

void AtEveryUserCount(benchmark::internal::Benchmark* b) {
  for (int users : bench::UserCounts())
    b->Arg(users);
}
BENCHMARK(BM_FromMemory)
    ->Name("bulletins/from_memory_vs_plain_writes")
    ->Apply(AtEveryUserCount)
    ->Iterations(kTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromUserFile)
    ->Name("bulletins/from_user_file_vs_plain_writes")
    ->Apply(AtEveryUserCount)
    ->Iterations(kTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromUserFileBesideReadAndWrites)
    ->Name("bulletins/from_user_file_vs_plain_read_and_writes")
    ->Apply(AtEveryUserCount)
    ->Iterations(kTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const Turns& t : g_Turns) {
    auto fastest = [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    };
    auto mean = [](const std::vector<double>& v) {
      double total = 0;
      for (double seconds : v)
        total += seconds;
      return total / static_cast<double>(v.size());
    };
    if (t.figureSeconds.empty())
      continue;
    std::printf("%s / %s, in turns:\n", t.figure, t.baseline);
    std::printf("  fastest %.1f ms / %.1f ms = %.2fx\n", 1000 * fastest(t.figureSeconds),
                1000 * fastest(t.baselineSeconds),
                fastest(t.figureSeconds) / fastest(t.baselineSeconds));
    std::printf("  mean %.1f ms / %.1f ms = %.2fx\n", 1000 * mean(t.figureSeconds),
                1000 * mean(t.baselineSeconds), mean(t.figureSeconds) / mean(t.baselineSeconds));
    std::printf("  median %.1f ms / %.1f ms = %.2fx\n", 1000 * bench::Median(t.figureSeconds),
                1000 * bench::Median(t.baselineSeconds),
                bench::Median(t.figureSeconds) / bench::Median(t.baselineSeconds));
  }
  std::printf("(goal: the door's path from the user file within 2x the plain writes)\n");
  return 0;
}
