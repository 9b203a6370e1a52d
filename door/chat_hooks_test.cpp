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
    m_BbsDir = m_Bbs.Path();
    ASSERT_TRUE(ReserveScreenBuffers(m_Screen));
    KitTestOptions options;
    options.caller.UserName = "Ann Example";
    options.caller.Ansi = true;
    options.caller.BbsDirectory = m_BbsDir.string() + "/";
    ASSERT_TRUE(KitTestStart(options));
    m_Start = fs::current_path();
  }
  void TearDown() override {
    KitTestStop();
    fs::current_path(m_Start);
  }

  testkit::ScratchDir m_Bbs;
  testkit::ScratchDir m_Door;
  DoorCall m_Call{m_Door.Path().string()};
  CallScreen m_Screen;
  fs::path m_BbsDir;
  fs::path m_Start;
};

TEST_F(ChatHooks, ChatProgramRunsInTheBbsDirectoryAndTheScreenComesBack) {
  CopyCut(m_Call.Settings.CHATUTILITY, "pwd > chat.out");
  m_Call.Settings.FREEZETIMEONCHAT = true;
  KitTestRun([] {
    KitSetCursor(5, 10);
    KitPutString("The wall before the chat");
  });
  Kit().ChatActive = true;
  EXPECT_EQ(KitTestRun([&] { BeforeChat(m_Call, m_Screen); }), -1);

  std::ifstream out(m_BbsDir / "chat.out");
  std::string where;
  std::getline(out, where);
  EXPECT_EQ(fs::canonical(where), fs::canonical(m_BbsDir));
  EXPECT_EQ(fs::current_path(), m_Start);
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
  KitTestRun([&] { BeforeChat(m_Call, m_Screen); });
  EXPECT_TRUE(Kit().ChatActive);
  EXPECT_EQ(KitTestScreen().Row(3).find("Still here"), std::string::npos);  // cleared for chat
  KitTestRun([&] { AfterChat(m_Screen); });
  EXPECT_NE(KitTestScreen().Row(3).find("Still here"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_BbsDir / "chat.out"));
}

}  // namespace
