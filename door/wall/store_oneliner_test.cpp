#include "door/wall/store_oneliner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// The writer's record was taken at index 2; since then the editor removed the writer and
// compacted the file, so record 2 is somebody else's and the name is nobody's.
TEST(StoreOneliner, WriterGoneFromTheUserFileCreditsNobody) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes()));
  const std::string users = testkit::UserFile({{"Quillboard", "Quillboard"},
                                               {"Ann Example", "Annie", testkit::kNewUserRights, 3},
                                               {"Cy Newcomer", "Cy", testkit::kNewUserRights, 0}});
  ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", users));
  DoorCall call(dir.Path().string());
  ASSERT_TRUE(call.OnelinerDataFile.Initialise());
  ASSERT_TRUE(call.UserDataFile.Initialise());
  std::vector<std::string> lines;
  const WallLog log = [&](const std::string& line) { lines.push_back(line); };

  EXPECT_FALSE(StoreOneliner(call, "still mine", 7, 2, "Bob Writer", 0, DosDate{2024, 5, 6},
                             DosTime{}, false, log));
  const testkit::DataFile wall(dir.ReadFile("QuilData.Dbf"));
  EXPECT_EQ(wall.Text(0), "still mine");  // the oneliner is kept
  EXPECT_EQ(wall.Writer(0), -1);
  EXPECT_EQ(dir.ReadFile("QuilUser.Dbf"), users);  // Cy's count stays
  EXPECT_EQ(lines, (std::vector<std::string>{"Oneliner written to database",
                                             "Error: Updating user record - Open() failed"}));
}

}  // namespace
