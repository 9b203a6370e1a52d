#include "door/chat_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door/call/door_call.h"
#include "door/config/config_values.h"
#include "doorkit/kit_testing.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class ChatHooks : public testing::Test {
 protected:
  void SetUp() override {
    bbsDir_ = bbs_.Path();
    ASSERT_TRUE(ReserveScreenBuffers(screen_));
    KitTestOptions options;
    options.caller.UserName = "Ann Example";
    options.caller.Ansi = true;
    options.caller.BbsDirectory = bbsDir_.string() + "/";
    ASSERT_TRUE(KitTestStart(options));
    start_ = fs::current_path();
  }
  void TearDown() override {
    KitTestStop();
    fs::current_path(start_);
  }

  testkit::ScratchDir bbs_;
  testkit::ScratchDir door_;
  DoorCall call_{door_.Path().string()};
  CallScreen screen_;
  fs::path bbsDir_;
  fs::path start_;
};

TEST_F(ChatHooks, ChatProgramRunsInTheBbsDirectoryAndTheScreenComesBack) {
  CopyCut(call_.Settings.CHATUTILITY, "pwd > chat.out");
  call_.Settings.FREEZETIMEONCHAT = true;
  KitTestRun([] {
    KitSetCursor(5, 10);
    KitPutString("The wall before the chat");
  });
  Kit().ChatActive = true;
  EXPECT_EQ(KitTestRun([&] { BeforeChat(call_, screen_); }), -1);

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
  KitTestRun([&] { BeforeChat(call_, screen_); });
  EXPECT_TRUE(Kit().ChatActive);
  EXPECT_EQ(KitTestScreen().Row(3).find("Still here"), std::string::npos);  // cleared for chat
  KitTestRun([&] { AfterChat(screen_); });
  EXPECT_NE(KitTestScreen().Row(3).find("Still here"), std::string::npos);
  EXPECT_FALSE(fs::exists(bbsDir_ / "chat.out"));
}

}  // namespace
