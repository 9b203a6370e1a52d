// The six bulletins of 100,000 users (a tenth of them writers), written by GenerateBulletins from
// a ranking in memory and from the user file as the door's exit streams it (UserFileRanking),
// beside writing the same bytes plainly with one buffered stream per file, in the same run. The
// ratios are printed at the end; the goal is within 2x.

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

#include "datastore/user_file.h"
#include "door/bulletins/bulletins.h"
#include "door/bulletins/user_file_ranking.h"

namespace {

constexpr int kUsers = 100000;
const char* const kFiles[] = {"Writers.Asc",  "Writers.Ans",  "Writers.Avt",
                              "!Writers.Asc", "!Writers.Ans", "!Writers.Avt"};

// The ranking as the wall hands it over: the writers best first, then the rest in file order.
std::uint16_t CountOf(int user, std::mt19937& random) {
  return user % 10 == 0 ? static_cast<std::uint16_t>(1 + random() % 2000) : 0;
}

RankingList MakeRanking() {
  std::mt19937 random(kUsers);
  std::vector<RankingList::Item> writers, others;
  for (int i = 0; i < kUsers; ++i) {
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
  std::mt19937 random(kUsers);
  users.Initialise();
  users.Open(RecordFile::kWriteMode);
  for (int i = 0; i < kUsers; ++i) {
    users.ClearUser();
    users.SetName("Caller number " + std::to_string(i));
    users.SetRights(UserFile::kNewUserRights);
    users.SetMessages(CountOf(i, random));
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
Times g_Generate, g_Streamed, g_Plain;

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

void BM_GenerateFromUserFile(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.same) {
    state.SkipWithError("the bulletins streamed from the user file differ");
    return;
  }
  Timed(state, &g_Streamed, [&f] {
    UserFileRanking ranking(f.users, -1, false);
    GenerateBulletins(f.streamed.BulletinSettings(), ranking, nullptr, nullptr);
  });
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
BENCHMARK(BM_GenerateFromUserFile)
    ->Name("bulletins/GenerateBulletins_from_user_file")
    ->Unit(benchmark::kMillisecond);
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
  if (g_Streamed.mean > 0 && g_Plain.mean > 0) {
    std::printf("from the user file / plain streams, fastest runs: %.1f ms / %.1f ms = %.2fx\n",
                g_Streamed.fastest * 1000, g_Plain.fastest * 1000,
                g_Streamed.fastest / g_Plain.fastest);
    std::printf("from the user file / plain streams, mean: %.1f ms / %.1f ms = %.2fx\n",
                g_Streamed.mean * 1000, g_Plain.mean * 1000, g_Streamed.mean / g_Plain.mean);
  }
  return 0;
}
