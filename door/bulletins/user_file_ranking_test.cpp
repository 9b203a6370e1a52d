#include "door/bulletins/user_file_ranking.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "door/bulletins/bulletin_test_support.h"
#include "door/bulletins/bulletins.h"
#include "door/wall/random_user_file_test_support.h"
#include "door/wall/ranking_by_insertion_test_support.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using testkit::ScratchDir;

const char* const kSixFiles[] = {"Writers.Asc",  "Writers.Ans",  "Writers.Avt",
                                 "!Writers.Asc", "!Writers.Ans", "!Writers.Avt"};

// A call's user file in dir: its header copy read, as start-up leaves it.
class CallUsers {
 public:
  CallUsers(const ScratchDir& dir, const testkit::Bytes& bytes)
      : m_File(dir.File("U.Dbf").c_str(), 0) {
    dir.WriteFile("U.Dbf", bytes);
    m_File.Initialise();
    if (m_File.Open(RecordFile::kReadMode)) {
      m_File.ReadHeader();
      m_File.Close();
    }
  }
  UserFile& File() { return m_File; }

 private:
  UserFile m_File;
};

std::vector<std::string> Bulletins(const ScratchDir& dir) {
  std::vector<std::string> files;
  for (const char* name : kSixFiles)
    files.push_back(ReadFileText(dir.File(name)));
  return files;
}

// The ranking the fixtures are typed for, as a user file holds it: the writers out of order,
// the door's own record, a damaged record with the most oneliners, a user without a name.
TEST(UserFileRanking, BulletinsOfAUserFileAsTheFixturesShowThem) {
  ScratchDir dir;
  testkit::Bytes bytes = testkit::UserFile({{"Quillboard", "", 0x39, 40},
                                            {"Cyril", "Cy"},
                                            {"Bob", "", 0x39, 2},
                                            {"", ""},
                                            {"Eve", "", 0x39, 9},
                                            {"Ann", "", 0x39, 5},
                                            {"Dee", ""}});
  bytes[testkit::UserRecordAt(4) + 1] ^= 0x20;
  CallUsers users(dir, bytes);
  UserFileRanking ranking(users.File(), 0, false);
  GenerateBulletins(SettingsIn(dir.Path()), ranking, nullptr, nullptr);
  EXPECT_TRUE(ranking.Complete());
  const char* const golden[] = {"top_writers.asc.golden", "top_writers.ans.golden",
                                "top_writers.avt.golden", "non_writers.asc.golden",
                                "non_writers.ans.golden", "non_writers.avt.golden"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kSixFiles[i]);
    EXPECT_EQ(ReadFileText(dir.File(kSixFiles[i])), Golden(golden[i]));
  }
}

// Counts are 16 bits: 300 ranks above 5, and counts that differ only in their high byte
// (0x0205, 0x0105) are told apart, also from their low byte alone (5).
TEST(UserFileRanking, CountsOfTwoBytesRankByBoth) {
  ScratchDir dir;
  CallUsers users(dir, testkit::UserFile({{"Quillboard", "", 0x39, 40},
                                          {"Few", "", 0x39, 5},
                                          {"Many", "", 0x39, 300},
                                          {"Low", "", 0x39, 0x0105},
                                          {"None", ""},
                                          {"High", "", 0x39, 0x0205},
                                          {"Top", "", 0x39, 0xFFFF}}));
  UserFileRanking ranking(users.File(), 0, false);
  std::vector<std::string> writers, others;
  ranking.ForEachEntry([&](const RankingEntry& entry) {
    (entry.count > 0 ? writers : others)
        .push_back(std::string(entry.name) + " " + std::to_string(entry.count));
  });
  EXPECT_EQ(writers,
            (std::vector<std::string>{"Top 65535", "High 517", "Many 300", "Low 261", "Few 5"}));
  EXPECT_EQ(others, std::vector<std::string>{"None 0"});
}

// The streamed ranking against the whole ranking the insertion gives, on many random user
// files: the six bulletins come out the same byte for byte.
TEST(UserFileRanking, SameBulletinsAsTheWholeRankingOnRandomFiles) {
  std::mt19937 random(13);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int count = static_cast<int>(random() % (round % 4 == 0 ? 1500 : 40));
    const testkit::Bytes bytes = RandomUserFile(random, count);
    const std::int32_t doorUser =
        count > 0 && random() % 2 == 0 ? static_cast<std::int32_t>(random() % count) : -1;
    const bool handles = random() % 2 == 0;

    ScratchDir streamed;
    CallUsers users(streamed, bytes);
    UserFileRanking ranking(users.File(), doorUser, handles);
    GenerateBulletins(SettingsIn(streamed.Path()), ranking, nullptr, nullptr);
    EXPECT_TRUE(ranking.Complete());

    ScratchDir whole;
    RankingList list;
    for (const auto& [name, entries] : RankUserFileByInsertion(bytes, doorUser, handles))
      list.Add(name, entries);
    GenerateBulletins(SettingsIn(whole.Path()), list, nullptr, nullptr);
    ASSERT_EQ(Bulletins(streamed), Bulletins(whole));
  }
}

// Another program damages a writer's record after the pass met it, before its name is read back:
// that writer is left out, the others keep their order, and the walk says it lacked users.
TEST(UserFileRanking, AWriterDamagedAfterThePassIsLeftOut) {
  ScratchDir dir;
  CallUsers users(dir, testkit::UserFile({{"Quillboard", ""},
                                          {"Ann", "", testkit::kNewUserRights, 5},
                                          {"Bob", ""},
                                          {"Cy", "", testkit::kNewUserRights, 7},
                                          {"Dee", "", testkit::kNewUserRights, 5}}));
  UserFileRanking ranking(users.File(), 0, false);
  std::vector<std::string> seen;
  ranking.ForEachEntry([&](const RankingEntry& entry) {
    if (entry.count == 0) {
      // Met during the pass, after Ann's record.
      std::fstream file(dir.File("U.Dbf"), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(testkit::UserRecordAt(1) + 1));
      file.put('x');
    }
    seen.push_back(std::string(entry.name) + " " + std::to_string(entry.count));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Bob 0", "Cy 7", "Dee 5"}));
  EXPECT_FALSE(ranking.Complete());
}

TEST(UserFileRanking, AMissingUserFileGivesNobody) {
  ScratchDir dir;
  UserFile file(dir.File("Missing.Dbf").c_str(), 0);
  ASSERT_TRUE(file.Initialise());
  UserFileRanking ranking(file, 0, false);
  int entries = 0;
  ranking.ForEachEntry([&entries](const RankingEntry&) { ++entries; });
  EXPECT_EQ(entries, 0);
  EXPECT_FALSE(ranking.Complete());
}

}  // namespace
