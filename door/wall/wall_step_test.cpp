#include "door/wall/wall_step.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <set>
#include <string>

#include "datastore/fault_file_system.h"
#include "door/wall/store_oneliner.h"
#include "door/wall/sysop_changes.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

std::set<std::string> Entries(const testkit::ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Sysops copy the data files from DOS in capitals: the step must change those files, not put
// new ones beside them under the names the door asks for.
TEST(WallStep, StoreAndDeleteChangeDataFilesNamedInCapitals) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("QUILDATA.DBF", testkit::DataFile().bytes()));
  ASSERT_TRUE(dir.WriteFile("QUILUSER.DBF",
                            testkit::UserFile({{"Quillboard", "Quillboard"},
                                               {"Ann Example", "Annie", testkit::kAllRights, 4}})));
  DoorCall call(dir.Path().string());
  ASSERT_TRUE(call.OnelinerDataFile.Initialise());
  ASSERT_TRUE(call.UserDataFile.Initialise());
  call.Settings.DECUSERONDELETE = true;

  ASSERT_TRUE(StoreOneliner(call, "in capitals", 7, 1, "Ann Example", 0, DosDate{2024, 5, 6},
                            DosTime{}, false, WallLog()));
  const std::set<std::string> files = {"QUILDATA.DBF", "QUILUSER.DBF", "Quillbrd.Lck"};
  EXPECT_EQ(Entries(dir), files);
  EXPECT_EQ(testkit::DataFile(dir.ReadFile("QUILDATA.DBF")).Text(0), "in capitals");
  testkit::StoredUser ann = testkit::ReadUser(dir.ReadFile("QUILUSER.DBF"), 1);
  EXPECT_TRUE(ann.crcOk);
  EXPECT_EQ(ann.messages, 5);

  ASSERT_TRUE(DeleteOneliner(call, 0, WallLog()));
  EXPECT_EQ(Entries(dir), files);
  EXPECT_EQ(testkit::DataFile(dir.ReadFile("QUILDATA.DBF")).Text(0), testkit::kDeletedMarker);
  ann = testkit::ReadUser(dir.ReadFile("QUILUSER.DBF"), 1);
  EXPECT_TRUE(ann.crcOk);
  EXPECT_EQ(ann.messages, 4);
}

// A wall that a rename cannot replace stops the step before anything is decided: the credit must
// not be written without the oneliner, then or by a later lock taker.
TEST(WallStep, WallThatIsAFolderChangesNeitherFile) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("QuilData.Dbf/keep", "x"));
  const std::string users = testkit::UserFile(
      {{"Quillboard", "Quillboard"}, {"Ann Example", "Annie", testkit::kNewUserRights, 4}});
  ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf", users));
  DoorCall call(dir.Path().string());
  ASSERT_TRUE(call.OnelinerDataFile.Initialise());
  ASSERT_TRUE(call.UserDataFile.Initialise());
  EXPECT_FALSE(StoreOneliner(call, "nowhere", 7, 1, "Ann Example", 0, DosDate{2024, 5, 6},
                             DosTime{}, false, WallLog()));
  EXPECT_EQ(dir.ReadFile("QuilUser.Dbf"), users);
  EXPECT_FALSE(dir.Exists("Quillbrd.Stp"));
  EXPECT_FALSE(dir.Exists("QuilData.Stp"));
}

// A rename that fails once the step is decided does not make the store a failure: the caller
// is told the oneliner is stored, and the next lock taker puts the wall in place with the credit.
TEST(WallStepFaults, StoreDecidedBeforeAFailedRenameIsReportedStored) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(dir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes()));
  ASSERT_TRUE(dir.WriteFile("QuilUser.Dbf",
                            testkit::UserFile({{"Quillboard", "Quillboard"},
                                               {"Ann Example", "Annie", testkit::kAllRights, 4}})));
  DoorCall call(dir.Path().string());
  ASSERT_TRUE(call.OnelinerDataFile.Initialise());
  ASSERT_TRUE(call.UserDataFile.Initialise());
  {
    FaultFileSystem fs;
    fs.FailCall(FaultFileSystem::Call::kRename, 1, EIO);
    EXPECT_TRUE(StoreOneliner(call, "decided", 7, 1, "Ann Example", 0, DosDate{2024, 5, 6},
                              DosTime{}, false, WallLog()));
    EXPECT_EQ(fs.CountOf(FaultFileSystem::Call::kRename), 1);
  }
  { DataStoreLock next(dir.File("QuilData.Dbf")); }
  EXPECT_EQ(testkit::DataFile(dir.ReadFile("QuilData.Dbf")).Text(0), "decided");
  EXPECT_EQ(testkit::ReadUser(dir.ReadFile("QuilUser.Dbf"), 1).messages, 5);
  EXPECT_FALSE(dir.Exists("QuilData.Stp"));
}

}  // namespace
