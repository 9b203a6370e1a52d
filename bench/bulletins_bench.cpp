// The six bulletins of 100,000 users (a tenth of them writers), written by GenerateBulletins,
// beside writing the same bytes plainly with one buffered stream per file, in the same run. The
// ratios of the two are printed at the end; the goal is within 2x.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "door/bulletins/bulletins.h"

namespace {

constexpr int kUsers = 100000;
const char* const kFiles[] = {"Writers.Asc",  "Writers.Ans",  "Writers.Avt",
                              "!Writers.Asc", "!Writers.Ans", "!Writers.Avt"};

// The ranking as the wall hands it over: the writers best first, then the rest in file order.
RankingList MakeRanking() {
  std::mt19937 random(kUsers);
  std::vector<RankingList::Item> writers, others;
  for (int i = 0; i < kUsers; ++i) {
    RankingList::Item item{"Caller number " + std::to_string(i), 0};
    if (i % 10 == 0) {
      item.count = static_cast<std::uint16_t>(1 + random() % 2000);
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
  std::string File(const char* name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
  Settings m_Settings;
};

struct Fixture {
  RankingList ranking = MakeRanking();
  Folder bulletins;
  Folder plain;
  std::vector<std::string> bytes;  // of the six files, as GenerateBulletins writes them

  Fixture() {
    GenerateBulletins(bulletins.BulletinSettings(), ranking, nullptr, nullptr);
    for (const char* name : kFiles) {
      std::ifstream in(bulletins.File(name), std::ios::binary);
      bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// Wall time of one iteration of each benchmark, in seconds: the fastest, which other work on a
// shared machine disturbs least, and the mean, which includes the disk's write-back.
struct Times {
  double fastest = 0;
  double mean = 0;
};
Times g_Generate, g_Plain;

template <typename Body>
void Timed(benchmark::State& state, Times* times, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    if (times->fastest == 0 || seconds < times->fastest)
      times->fastest = seconds;
  }
  times->mean = total / static_cast<double>(state.iterations());
  std::int64_t size = 0;
  for (const std::string& b : TheFixture().bytes)
    size += static_cast<std::int64_t>(b.size());
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_GenerateBulletins(benchmark::State& state) {
  Fixture& f = TheFixture();
  Timed(state, &g_Generate,
        [&f] { GenerateBulletins(f.bulletins.BulletinSettings(), f.ranking, nullptr, nullptr); });
}

void BM_PlainStreams(benchmark::State& state) {
  Fixture& f = TheFixture();
  Timed(state, &g_Plain, [&f] {
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
      std::FILE* out = std::fopen(f.plain.File(kFiles[i]).c_str(), "wb");
      std::fwrite(f.bytes[i].data(), 1, f.bytes[i].size(), out);
      std::fclose(out);
    }
  });
}

BENCHMARK(BM_GenerateBulletins)->Name("bulletins/GenerateBulletins")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStreams)->Name("bulletins/plain_streams")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_Generate.mean > 0 && g_Plain.mean > 0) {
    std::printf("GenerateBulletins / plain streams, fastest runs: %.1f ms / %.1f ms = %.2fx\n",
                g_Generate.fastest * 1000, g_Plain.fastest * 1000,
                g_Generate.fastest / g_Plain.fastest);
    std::printf(
        "GenerateBulletins / plain streams, mean: %.1f ms / %.1f ms = %.2fx (goal: within 2x)\n",
        g_Generate.mean * 1000, g_Plain.mean * 1000, g_Generate.mean / g_Plain.mean);
  }
  return 0;
}
