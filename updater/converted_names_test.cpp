#include "updater/converted_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "updater/old_files.h"
#include "updater/user_index_map.h"

namespace {

// The table over names held in a vector, as the old file would hold them, counting the reads.
struct NamesInPlace {
  std::vector<std::string> names;
  int reads = 0;
  ConvertedNames Table() {
    return ConvertedNames([this](std::int32_t index) {
      ++reads;
      return std::string_view(names[static_cast<std::size_t>(index)]);
    });
  }
};

TEST(ConvertedNames, FirstOccurrencesLetterCaseIgnoredThroughGrowth) {
  NamesInPlace old;
  for (int i = 0; i < 3000; ++i)
    old.names.push_back(i % 3 == 2 ? "CALLER " + std::to_string(i / 3) + "X"
                                   : "Caller " + std::to_string(i / 3) + (i % 3 ? "x" : ""));
  ConvertedNames table = old.Table();
  table.Reserve(10);  // far too small: the table grows, its names read back from the file
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(old.names[static_cast<std::size_t>(i)]);
    const auto [first, added] = table.FindOrAdd(old.names[static_cast<std::size_t>(i)], i);
    // "Caller nx" and "CALLER nX" are one name; "Caller n" is another.
    EXPECT_EQ(added, i % 3 != 2);
    EXPECT_EQ(first, i % 3 == 2 ? i - 1 : i);
  }
  EXPECT_EQ(table.Find("caller 7X"), 22);
  EXPECT_EQ(table.Find("Caller 7 "), -1);
  // Names longer than a Name field compare on their first 40 bytes.
  EXPECT_TRUE(table.FindOrAdd(std::string(45, 'a'), 0).second);
}

// Only a name whose hash matches is read back for the comparison: the new names of a file
// without duplicates cost (almost) no reads.
TEST(ConvertedNames, ReadsNamesOnlyWhenTheHashMatches) {
  NamesInPlace old;
  for (int i = 0; i < 20000; ++i)
    old.names.push_back("User number " + std::to_string(i));
  ConvertedNames table = old.Table();
  table.Reserve(old.names.size());
  for (int i = 0; i < 20000; ++i)
    ASSERT_TRUE(table.FindOrAdd(old.names[static_cast<std::size_t>(i)], i).second);
  EXPECT_LT(old.reads, 5);
  EXPECT_EQ(table.FindOrAdd("USER NUMBER 19999", 20000).first, 19999);
}

// A revision 1 user file: the map says which records are first occurrences and where each old
// record ends up, the names read back from the file itself.
TEST(UserIndexMap, MapsDuplicatesToTheirFirstOccurrence) {
  testkit::ScratchDir dir;
  std::string bytes(UserFileRev1::kHeaderSize, '\0');
  const std::string title =
      "\n" + std::string(19, ' ') + "\xFE\xFE\xFE Quillboard User File - Revision 1 \xFE\xFE\xFE\n";
  bytes.replace(0, title.size(), title);
  bytes[80] = '\x1A';
  bytes[81] = 1;  // revision 1
  const std::vector<std::string> names = {"Ann", "Bob", "ANN", "Cy", "bob", "Dee"};
  bytes[83] = static_cast<char>(names.size());
  for (const std::string& name : names) {
    std::string record(UserFileRev1::kRecordSize, '\0');
    record.replace(0, name.size(), name);
    bytes += record;
  }
  dir.WriteFile("QuilUser.Dbf", bytes);
  UserFileRev1 users(dir.File("QuilUser.Dbf").c_str(), RecordFile::kReadMode);
  ASSERT_TRUE(users.Initialise());
  ASSERT_TRUE(users.Open(-1));
  UserIndexMap map;
  map.Build(users);
  ASSERT_TRUE(map.Known());
  const bool first[] = {true, true, false, true, false, true};
  const std::int32_t to[] = {0, 1, 0, 2, 1, 3};
  for (std::int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(map.IsFirst(i), first[i]);
    EXPECT_EQ(map.NewIndexOf(i), to[i]);
  }
  EXPECT_EQ(map.NewIndexOf(6), -1);
  EXPECT_EQ(map.NewIndexOf(-2), -1);
}

}  // namespace
