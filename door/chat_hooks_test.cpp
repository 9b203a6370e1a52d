#include "door/chat_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door/config/config_values.h"
#include "door/config/settings.h"
#include "door/door_state.h"
#include "doorkit/kit_testing.h"

namespace {

namespace fs = std::filesystem;

class ChatHooks : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quill-chat-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    bbsDir_ = pattern;
    saved_ = DoorSettings();
    ASSERT_TRUE(ReserveWorkingBuffers());
    KitTestOptions options;
    options.caller.UserName = "Ann Example";
    options.caller.Ansi = true;
    options.caller.BbsDirectory = bbsDir_.string() + "/";
    ASSERT_TRUE(KitTestStart(options));
    start_ = fs::current_path();
  }
  void TearDown() override {
    KitTestStop();
    DoorSettings() = saved_;
    ResetDoorState();
    fs::current_path(start_);
    fs::remove_all(bbsDir_);
  }

  fs::path bbsDir_;
  fs::path start_;
  Settings saved_;
};

TEST_F(ChatHooks, ChatProgramRunsInTheBbsDirectoryAndTheScreenComesBack) {
  CopyCut(DoorSettings().CHATUTILITY, "pwd > chat.out");
  DoorSettings().FREEZETIMEONCHAT = true;
  KitTestRun([] {
    KitSetCursor(5, 10);
    KitPutString("The wall before the chat");
  });
  Kit().ChatActive = true;
  EXPECT_EQ(KitTestRun([] { BeforeChat(); }), -1);

  std::ifstream out(bbsDir_ / "chat.out");
  std::string where;
  std::getline(out, where);
  EXPECT_EQ(fs::canonical(where), fs::canonical(bbsDir_));
  EXPECT_EQ(fs::current_path(), start_);
  // The program did the chat: the kit's own is skipped, the time runs again.
  EXPECT_FALSE(Kit().ChatActive);
  EXPECT_FALSE(Kit().FreezeTimeOnSpawn);
  EXPECT_NE(KitTestScreen().Row(5).find("The wall before the chat"), std::string::npos);
}

TEST_F(ChatHooks, WithoutAChatProgramTheKitChatsAndAfterChatRestores) {
  KitTestRun([] {
    KitSetCursor(3, 1);
    KitPutString("Still here");
  });
  Kit().ChatActive = true;
  KitTestRun([] { BeforeChat(); });
  EXPECT_TRUE(Kit().ChatActive);
  EXPECT_EQ(KitTestScreen().Row(3).find("Still here"), std::string::npos);  // cleared for chat
  KitTestRun([] { AfterChat(); });
  EXPECT_NE(KitTestScreen().Row(3).find("Still here"), std::string::npos);
  EXPECT_FALSE(fs::exists(bbsDir_ / "chat.out"));
}

TEST_F(ChatHooks, ExitHookClearsTheLoopFlagAndReleasesTheBuffers) {
  MainLoopStarted = true;
  ASSERT_TRUE(ReserveTopTableBuffers(3, 10, 20));
  DoorBeforeExit();
  EXPECT_FALSE(MainLoopStarted);
  EXPECT_TRUE(ScreenSave.empty());
  EXPECT_TRUE(TopNames.empty());
  EXPECT_TRUE(WallWriters.empty());
}

}  // namespace
