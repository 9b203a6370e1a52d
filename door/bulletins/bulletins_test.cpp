/*
 * Checks GenerateBulletins and the two single-bulletin writers by the bytes they leave on disk and
 * by what they report. Each test makes a scratch directory, points the settings into it, fills a
 * ranking, writes, and then reads the files back. The fixture ranking is compared with golden
 * files, while edge cases compute the expected lines in the test itself. Failures are provoked
 * with a missing directory, a directory in the way and a file size limit, and two forked processes
 * write the same file while the parent reads it. Counting the directory's entries at the end shows
 * that no temporary file stays behind.
 */
#include "door/bulletins/bulletins.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "door/bulletins/bulletin_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::FileSizeLimit;
using testkit::ScratchDir;
using testkit::WriteBytes;

namespace {

struct FileCase {
  const char* file;
  const char* golden;
};

// The order matters: plain, ANSI, Avatar for the top writers, then the same for the non writers.
// The index is also the index into kProgressTexts and gives the flag bit, so the two tables must
// be kept in step.
const FileCase kSixFiles[] = {
    {"Writers.Asc", "top_writers.asc.golden"},  {"Writers.Ans", "top_writers.ans.golden"},
    {"Writers.Avt", "top_writers.avt.golden"},  {"!Writers.Asc", "non_writers.asc.golden"},
    {"!Writers.Ans", "non_writers.ans.golden"}, {"!Writers.Avt", "non_writers.avt.golden"},
};

const char* const kProgressTexts[] = {
    "Generating Top Writers ASCII Bulletin",  "Generating Top Writers ANSI Bulletin",
    "Generating Top Writers Avatar Bulletin", "Generating Non Writers ASCII Bulletin",
    "Generating Non Writers ANSI Bulletin",   "Generating Non Writers Avatar Bulletin",
};

// Records what GenerateBulletins reports.
struct Reports {
  std::vector<std::string> progress;
  std::vector<std::string> log;
  // The returned function holds a pointer to this object, so the Reports must stay where it is for
  // as long as the function may be called. Each text is copied into a string, so the pointer
  // passed in need not outlive the call.
  BulletinProgress Progress() {
    return [this](const char* text) { progress.push_back(text); };
  }
  BulletinLog Log() {
    return [this](const char* line) { log.push_back(line); };
  }
};

// A ranking that counts its walks.
class CountedRanking : public RankingSource {
 public:
  explicit CountedRanking(RankingList list) : m_List(std::move(list)) {}
  void ForEachEntry(const RankingVisitor& visit) override {
    // Counted per walk, not per entry, so that a test can tell one shared walk for six bulletins
    // from one walk for each.
    ++walks;
    m_List.ForEachEntry(visit);
  }
  int walks = 0;

 private:
  RankingList m_List;
};

std::size_t FilesIn(const std::string& dir) {
  // Counts every entry directly in the directory, subdirectories included, so a leftover temporary
  // file raises the number whatever its name.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                std::filesystem::directory_iterator()));
}

// Line n (from 0) of a file whose lines end with end.
std::string LineOf(const std::string& text, int n, const std::string& end) {
  std::size_t start = 0;
  // The text must hold at least n line ends, as the search result is used unchecked. Line n itself
  // may lack its end: the length then exceeds what is left and substr stops at the end of the
  // text.
  for (int i = 0; i < n; ++i)
    start = text.find(end, start) + end.size();
  return text.substr(start, text.find(end, start) - start);
}

// The lines of a file whose lines end with CR LF, the last one without.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // What follows the last CR LF is added even when it is empty, so the result has one element more
  // than the text has line ends.
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

TEST(Bulletins, AllSixWithEveryFlagOn) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  CountedRanking ranking(FixtureRanking());
  Reports reports;
  GenerateBulletins(settings, ranking, reports.Progress(), reports.Log());

  for (const FileCase& c : kSixFiles) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ReadFileText(dir.File(c.file)), Golden(c.golden));
  }
  // Comparing the whole vector checks the order of the texts as well as their wording.
  EXPECT_EQ(reports.progress,
            std::vector<std::string>(std::begin(kProgressTexts), std::end(kProgressTexts)));
  EXPECT_TRUE(reports.log.empty());
  EXPECT_EQ(ranking.walks, 1);
  EXPECT_EQ(FilesIn(dir.Path()), 6u);  // no temporary file left
}

TEST(Bulletins, NoneWithEveryFlagOffAndOldFilesStay) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  settings.TopWritersBulletins = 0;
  settings.NonWritersBulletins = 0;
  // Stands under the name of a bulletin that is switched off, to show that it is neither rewritten
  // nor removed.
  WriteBytes(dir.File("Writers.Ans"), {'o', 'l', 'd'});
  CountedRanking ranking(FixtureRanking());
  Reports reports;
  GenerateBulletins(settings, ranking, reports.Progress(), reports.Log());
  EXPECT_EQ(ReadFileText(dir.File("Writers.Ans")), "old");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
  EXPECT_TRUE(reports.progress.empty());
  EXPECT_TRUE(reports.log.empty());
  EXPECT_EQ(ranking.walks, 0);
}

TEST(Bulletins, EachFlagWritesOnlyItsFile) {
  for (int flag = 0; flag < 6; ++flag) {
    SCOPED_TRACE(kSixFiles[flag].file);
    ScratchDir dir;
    Settings settings = SettingsIn(dir.Path());
    // Turns the table index into one bit of one setting: flag 1 gives top writers 1 << 1 = 2 and
    // non writers 0, which is the top writers' ANSI file; flag 5 gives non writers 1 << 2 = 4, the
    // Avatar file.
    settings.TopWritersBulletins = flag < 3 ? static_cast<std::uint8_t>(1 << flag) : 0;
    settings.NonWritersBulletins = flag >= 3 ? static_cast<std::uint8_t>(1 << (flag - 3)) : 0;
    RankingList ranking = FixtureRanking();
    Reports reports;
    GenerateBulletins(settings, ranking, reports.Progress(), reports.Log());
    EXPECT_EQ(ReadFileText(dir.File(kSixFiles[flag].file)), Golden(kSixFiles[flag].golden));
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
    EXPECT_EQ(reports.progress, std::vector<std::string>{kProgressTexts[flag]});
  }
}

TEST(Bulletins, EveryColourSettingInItsPlace) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  UseFixtureColours(settings);
  RankingList ranking = FixtureRanking();
  ASSERT_TRUE(WriteTopWritersBulletin(settings, BulletinKind::Avatar, ranking));
  ASSERT_TRUE(WriteNonWritersBulletin(settings, BulletinKind::Avatar, ranking));
  EXPECT_EQ(ReadFileText(dir.File("Writers.Avt")), Golden("top_writers_colours.avt.golden"));
  EXPECT_EQ(ReadFileText(dir.File("!Writers.Avt")), Golden("non_writers_colours.avt.golden"));
}

TEST(Bulletins, WriterLinesAtTheirEdges) {
  const std::string forty(40, 'N');
  struct Case {
    const char* name;
    std::string user;
    std::uint16_t count;
    BulletinKind kind;
    std::string line;  // the first listed line (line 6)
  };
  // A plain line is 14 blanks, the name padded to 40 and the count right-aligned in 10. A
  // one-digit count thus follows a full name after 9 blanks and 65535 after 5. The 7-character
  // name with control bytes leaves 33 blanks of padding, and 33 + 9 = 42 is the sum written below.
  // In ANSI the same gaps are cursor moves, 14C and 5C.
  const Case cases[] = {
      {"40 characters, plain", forty, 7, BulletinKind::Ascii,
       std::string(14, ' ') + forty + std::string(9, ' ') + "7"},
      {"40 characters, five digits, plain", forty, 65535, BulletinKind::Ascii,
       std::string(14, ' ') + forty + std::string(5, ' ') + "65535"},
      {"40 characters, five digits, ANSI", forty, 65535, BulletinKind::Ansi,
       "\033[32m\033[14C" + forty + "\033[5C\033[36m65535"},
      {"longer names are cut at 40", forty + "XYZ", 7, BulletinKind::Ascii,
       std::string(14, ' ') + forty + std::string(9, ' ') + "7"},
      {"control bytes show as blanks", "A\033[2Jb\x7F", 3, BulletinKind::Ascii,
       std::string(14, ' ') + "A [2Jb " + std::string(33 + 5 + 4, ' ') + "3"},
      {"a percent sign is text", "100%s", 1, BulletinKind::Ascii,
       std::string(14, ' ') + "100%s" + std::string(35 + 5 + 4, ' ') + "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Settings settings = SettingsIn(dir.Path());
    RankingList ranking({{c.user, c.count}});
    ASSERT_TRUE(WriteTopWritersBulletin(settings, c.kind, ranking));
    const std::string file = c.kind == BulletinKind::Ascii ? "Writers.Asc" : "Writers.Ans";
    EXPECT_EQ(LineOf(ReadFileText(dir.File(file)), 6, "\r\n"), c.line);
  }
}

// Enough lines of every name length (a control byte now and then) and count width that the
// plain files span several of the writer's buffers, each line laid out as printf would.
TEST(Bulletins, ManyListedLinesKeepTheirLayout) {
  constexpr int kUsers = 20000;  // the plain non-writers' file is about a megabyte
  const std::uint16_t counts[] = {1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535};
  RankingList ranking;
  std::vector<std::string> shown;
  for (int i = 0; i < kUsers; ++i) {
    // Lengths run from 1 to 45, so some names pass the 40-character cut. A tab placed beyond that
    // cut disappears with the rest of the name.
    std::string name(1 + i % 45, static_cast<char>('a' + i % 26));
    if (i % 97 == 0)
      name[i % name.size()] = '\t';
    // The first 2000 users all have a count above zero and go to the top writers; the other 18000
    // go to the non writers.
    ranking.Add(name, i < 2000 ? counts[i % 10] : 0);
    if (i % 500 == 1)
      ranking.Add("", 0);  // listed in neither
    // Builds the expected text separately from the code under test, by the same two rules: cut at
    // 40, control bytes as blanks.
    name.resize(std::min<std::size_t>(name.size(), 40));
    for (char& c : name)
      c = c == '\t' ? ' ' : c;
    shown.push_back(name);
  }
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  GenerateBulletins(settings, ranking, nullptr, nullptr);
  const std::vector<std::string> top = LinesOf(ReadFileText(dir.File("Writers.Asc")));
  const std::vector<std::string> non = LinesOf(ReadFileText(dir.File("!Writers.Asc")));
  // Six heading lines, the listed users, then the rule, the total and the piece after the last CR
  // LF. The nameless users added above would make the second number too large if they were listed.
  ASSERT_EQ(top.size(), 6 + 2000u + 3);
  ASSERT_EQ(non.size(), 6 + kUsers - 2000u + 3);
  for (int i = 0; i < kUsers; ++i) {
    char line[128];
    if (i < 2000) {
      std::snprintf(line, sizeof line, "%14s%-40s%10u", "", shown[i].c_str(), counts[i % 10]);
      ASSERT_EQ(top[6 + i], line) << i;
    } else {
      // Centres on column 40 with the half length rounded down: 3 characters get 40 - 1 = 39
      // blanks, 40 characters get 40 - 20 = 20.
      std::snprintf(line, sizeof line, "%*s%s", 40 - static_cast<int>(shown[i].size()) / 2, "",
                    shown[i].c_str());
      ASSERT_EQ(non[6 + i - 2000], line) << i;
    }
  }
  EXPECT_EQ(top[2006], std::string(13, ' ') + std::string(52, '\xC4'));
  EXPECT_EQ(non[6 + kUsers - 2000], std::string(13, ' ') + std::string(52, '\xC4'));
}

TEST(Bulletins, NobodyHasWritten) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  RankingList ranking({{"Ann", 0}, {"", 0}, {"Bob", 0}});
  ASSERT_TRUE(WriteTopWritersBulletin(settings, BulletinKind::Ascii, ranking));
  ASSERT_TRUE(WriteNonWritersBulletin(settings, BulletinKind::Ascii, ranking));
  const std::string top = ReadFileText(dir.File("Writers.Asc"));
  // With nobody to list, the rule comes straight after the six heading lines.
  EXPECT_EQ(LineOf(top, 6, "\r\n"), std::string(13, ' ') + std::string(52, '\xC4'));
  // The total is centred as the names are: 31 characters give 40 - 15 = 25 blanks, and the 35 of
  // the non writers' total give 40 - 17 = 23.
  EXPECT_EQ(LineOf(top, 7, "\r\n"), std::string(25, ' ') + "0 users have written a oneliner");
  const std::string non = ReadFileText(dir.File("!Writers.Asc"));
  EXPECT_EQ(LineOf(non, 6, "\r\n"), std::string(39, ' ') + "Ann");
  EXPECT_EQ(LineOf(non, 7, "\r\n"), std::string(39, ' ') + "Bob");
  EXPECT_EQ(LineOf(non, 9, "\r\n"), std::string(23, ' ') + "2 users have not written a oneliner");
}

TEST(Bulletins, AFileThatCannotBeOpenedIsLoggedAndTheOthersWritten) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  // The directory "missing" is not created, so this bulletin has nowhere to be written.
  std::snprintf(settings.TOPWRITERSANSIFILENAME, kFileNameLength + 1, "%s/missing/Writers.Ans",
                dir.Path().c_str());
  // A file cannot be renamed over a directory, so this bulletin fails at its last step, after its
  // text has been written under the temporary name.
  std::filesystem::create_directory(dir.File("!Writers.Avt"));  // a directory in the way
  RankingList ranking = FixtureRanking();
  EXPECT_FALSE(WriteTopWritersBulletin(settings, BulletinKind::Ansi, ranking));

  Reports reports;
  GenerateBulletins(settings, ranking, reports.Progress(), reports.Log());
  EXPECT_EQ(reports.log, (std::vector<std::string>{
                             "Error: Could not write 'Top Writers' ANSI bulletin file",
                             "Error: Could not write 'Non Writers' Avatar bulletin file"}));
  EXPECT_EQ(reports.progress.size(), 6u);
  // The four bulletins other than the top writers' ANSI (1) and the non writers' Avatar (5).
  for (int i : {0, 2, 3, 4}) {
    SCOPED_TRACE(kSixFiles[i].file);
    EXPECT_EQ(ReadFileText(dir.File(kSixFiles[i].file)), Golden(kSixFiles[i].golden));
  }
  // Four bulletins and the directory in the way; a temporary file left by the failed rename would
  // make six.
  EXPECT_EQ(FilesIn(dir.Path()), 5u);
}

TEST(Bulletins, AFileThatCannotBeWrittenWholeKeepsTheOldOneAndIsLogged) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  settings.NonWritersBulletins = 0;
  settings.TopWritersBulletins = kBulletinAscii;
  WriteBytes(dir.File("Writers.Asc"), {'o', 'l', 'd'});
  RankingList ranking;
  // Each listed line takes 14 + 40 + 10 characters and CR LF, so 100 users need 6600 bytes, well
  // over the limit of 1000 set below.
  for (int i = 0; i < 100; ++i)
    ranking.Add("User " + std::to_string(i), 1);
  Reports reports;
  {
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Set());
    GenerateBulletins(settings, ranking, reports.Progress(), reports.Log());
  }
  EXPECT_EQ(reports.log,
            std::vector<std::string>{"Error: Could not write 'Top Writers' ASCII bulletin file"});
  EXPECT_EQ(ReadFileText(dir.File("Writers.Asc")), "old");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

// Two nodes ending their calls at once: whatever is read at any moment, and what is left at
// the end, is one whole bulletin of one of them.
TEST(Bulletins, TwoWritersAtOnceAlwaysLeaveAWholeFile) {
  ScratchDir dir;
  Settings settings = SettingsIn(dir.Path());
  RankingList first, second;
  for (int i = 0; i < 3000; ++i) {
    // The counts stay above zero (3000 down to 1, and 5000 down to 2001), so every user is listed.
    // The names differ between the two rankings, so a mixture of both files equals neither.
    first.Add("First node user " + std::to_string(i), static_cast<std::uint16_t>(3000 - i));
    second.Add("Second " + std::to_string(i), static_cast<std::uint16_t>(5000 - i));
  }
  std::string whole[2];
  {
    // The two permitted contents are made in a directory of their own, before any process competes
    // for the file.
    ScratchDir reference;
    Settings at = SettingsIn(reference.Path());
    ASSERT_TRUE(WriteTopWritersBulletin(at, BulletinKind::Ansi, first));
    whole[0] = ReadFileText(reference.File("Writers.Ans"));
    ASSERT_TRUE(WriteTopWritersBulletin(at, BulletinKind::Ansi, second));
    whole[1] = ReadFileText(reference.File("Writers.Ans"));
  }
  // Puts a whole file in place before the forks, so that the first read below finds one.
  ASSERT_TRUE(WriteTopWritersBulletin(settings, BulletinKind::Ansi, first));

  pid_t nodes[2];
  for (int n = 0; n < 2; ++n) {
    nodes[n] = fork();
    ASSERT_GE(nodes[n], 0);
    if (nodes[n] == 0) {
      bool ok = true;
      for (int round = 0; round < 40; ++round)
        ok = WriteTopWritersBulletin(settings, BulletinKind::Ansi, n == 0 ? first : second) && ok;
      // Leaves the child without running the destructors of objects copied from the parent or
      // returning into the test runner; the exit status carries the result.
      _exit(ok ? 0 : 1);
    }
  }
  int reads = 0;
  bool whole_each_time = true;
  bool done[2] = {false, false};
  int status[2] = {-1, -1};
  while (!(done[0] && done[1])) {
    const std::string seen = ReadFileText(dir.File("Writers.Ans"));
    if (seen != whole[0] && seen != whole[1]) {
      // Records the failure without leaving the test, so the loop goes on until both children have
      // been waited for.
      ADD_FAILURE() << "read " << seen.size() << " bytes";
      whole_each_time = false;
    }
    ++reads;
    for (int n = 0; n < 2; ++n) {
      // WNOHANG returns at once while a child still runs, which keeps the reads going during the
      // writes. The done flag prevents a second wait for a child already collected.
      if (!done[n] && waitpid(nodes[n], &status[n], WNOHANG) == nodes[n])
        done[n] = true;
    }
  }
  EXPECT_TRUE(whole_each_time);
  for (int n = 0; n < 2; ++n)
    EXPECT_TRUE(WIFEXITED(status[n]) && WEXITSTATUS(status[n]) == 0) << "node " << n;
  const std::string last = ReadFileText(dir.File("Writers.Ans"));
  EXPECT_TRUE(last == whole[0] || last == whole[1]);
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
  // A single read would mean that both nodes had ended by the first check, with hardly any overlap
  // tested.
  EXPECT_GT(reads, 1);
}
