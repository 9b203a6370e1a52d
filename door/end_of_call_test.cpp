#include "door/end_of_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "door/bulletins/bulletin_test_support.h"
#include "door/call/call_buffers.h"
#include "doorkit/kit_testing.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// The end of a call with the user file of the bulletins' fixtures on disk: the door's own
// record first, then Ann 5, Cyril 0, Bob 2, a user without a name and Dee 0.
class EndOfCall : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReserveScreenBuffers(m_Screen));
    KitTestOptions options;
    options.caller.UserName = "Ann Example";
    options.caller.Ansi = true;
    ASSERT_TRUE(KitTestStart(options));
    Settings& s = m_Call.Settings;
    for (char* name :
         {s.TOPWRITERSASCIIFILENAME, s.TOPWRITERSANSIFILENAME, s.TOPWRITERSAVATARFILENAME,
          s.NONWRITERSASCIIFILENAME, s.NONWRITERSANSIFILENAME, s.NONWRITERSAVATARFILENAME}) {
      const std::string inDir = m_Door.File(name);
      ASSERT_LT(inDir.size(), sizeof s.TOPWRITERSASCIIFILENAME);
      std::strcpy(name, inDir.c_str());
    }
    ASSERT_TRUE(m_Door.WriteFile("QuilUser.Dbf", testkit::UserFile({{"Quillboard", ""},
                                                                    {"Ann", "", 0x39, 5},
                                                                    {"Cyril", "", 0x39, 0},
                                                                    {"Bob", "", 0x39, 2},
                                                                    {"", "", 0x39, 0},
                                                                    {"Dee", "", 0x39, 0}})));
    UserFile& users = m_Call.UserDataFile;
    ASSERT_TRUE(users.Initialise());
    ASSERT_TRUE(users.Open(RecordFile::kReadMode));
    ASSERT_TRUE(users.ReadHeader());
    users.Close();
    m_Call.DoorUserIndex = 0;
    // The buffers as start-up reserves them, for the hook to release.
    ASSERT_TRUE(ReserveTopTableBuffers(m_Call, 10, 20));
  }

  void TearDown() override { KitTestStop(); }

  std::vector<std::string> Bulletins() const {
    std::vector<std::string> files;
    for (const char* name : {"Writers.Asc", "Writers.Ans", "Writers.Avt", "!Writers.Asc",
                             "!Writers.Ans", "!Writers.Avt"}) {
      files.push_back(m_Door.ReadFile(name));
    }
    return files;
  }

  testkit::ScratchDir m_Door;
  DoorCall m_Call{m_Door.Path().string()};
  CallScreen m_Screen;
};

TEST_F(EndOfCall, AfterTheMainLoopTheBulletinsAreWrittenFromTheUserFileOnce) {
  m_Call.MainLoopStarted = true;
  EXPECT_EQ(KitTestRun([&] { DoorBeforeExit(m_Call, m_Screen); }), -1);
  EXPECT_FALSE(m_Call.MainLoopStarted);
  const std::vector<std::string> expected = {
      Golden("top_writers.asc.golden"), Golden("top_writers.ans.golden"),
      Golden("top_writers.avt.golden"), Golden("non_writers.asc.golden"),
      Golden("non_writers.ans.golden"), Golden("non_writers.avt.golden")};
  EXPECT_EQ(Bulletins(), expected);
  // A line end, then each bulletin's progress text on a line of its own, in dark grey.
  const ShadowScreen& shown = KitTestScreen();
  const int first = shown.CursorRow() - 5;
  const char* progress[] = {
      "Generating Top Writers ASCII Bulletin",  "Generating Top Writers ANSI Bulletin",
      "Generating Top Writers Avatar Bulletin", "Generating Non Writers ASCII Bulletin",
      "Generating Non Writers ANSI Bulletin",   "Generating Non Writers Avatar Bulletin"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shown.Row(first + i), progress[i]) << i;
    EXPECT_EQ(shown.At(first + i, 1).attribute, 8) << i;
  }
  EXPECT_EQ(shown.Row(first - 1), "");
  EXPECT_TRUE(m_Screen.ScreenSave.empty());
  EXPECT_TRUE(m_Call.TopNames.empty());
  EXPECT_TRUE(m_Call.WallWriters.empty());

  // An end inside the hook (or a second end) writes nothing more.
  ASSERT_TRUE(m_Door.WriteFile("Writers.Asc", "kept"));
  EXPECT_EQ(KitTestRun([&] { DoorBeforeExit(m_Call, m_Screen); }), -1);
  EXPECT_EQ(m_Door.ReadFile("Writers.Asc"), "kept");
}

TEST_F(EndOfCall, BeforeTheMainLoopNothingIsWrittenOrShown) {
  KitTestTakeOutput();
  EXPECT_EQ(KitTestRun([&] { DoorBeforeExit(m_Call, m_Screen); }), -1);
  EXPECT_EQ(Bulletins(), std::vector<std::string>(6));
  EXPECT_EQ(KitTestTakeOutput(), "");
  EXPECT_TRUE(m_Screen.ScreenSave.empty());
  EXPECT_TRUE(m_Call.TopNames.empty());
}

TEST_F(EndOfCall, BulletinThatCannotBeWrittenIsLoggedAndTheNextIsWritten) {
  Settings& s = m_Call.Settings;
  std::strcpy(s.TOPWRITERSANSIFILENAME, m_Door.File("missing/Writers.Ans").c_str());
  s.NonWritersBulletins = 0;
  m_Call.MainLoopStarted = true;
  EXPECT_EQ(KitTestRun([&] { DoorBeforeExit(m_Call, m_Screen); }), -1);
  EXPECT_EQ(m_Door.ReadFile("Writers.Asc"), Golden("top_writers.asc.golden"));
  EXPECT_EQ(m_Door.ReadFile("Writers.Avt"), Golden("top_writers.avt.golden"));
  EXPECT_FALSE(m_Door.Exists("!Writers.Asc"));
  std::vector<std::string> errors;
  for (const std::string& line : KitTestLogLines()) {
    if (line.find("Error: ") != std::string::npos) {
      errors.push_back(line.substr(line.find("Error: ")));
    }
  }
  EXPECT_EQ(errors,
            std::vector<std::string>{"Error: Could not write 'Top Writers' ANSI bulletin file"});
}

}  // namespace
