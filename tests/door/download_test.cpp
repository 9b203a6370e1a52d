// Downloading the bulletins as a caller meets it: a real ZMODEM transfer to rz on the caller's
// side, the protocol menu and key, a transfer the caller cancels, a program that cannot start,
// and local mode, which cannot download.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/door_fixtures.h"

namespace doortest {
namespace {

using testkit::keys::kEnter;

constexpr const char* kZmodem =
    "PROTOCOL1DESCRIPTION Zmodem\r\nPROTOCOL1COMMANDLINE sz *F\r\nPROTOCOL1KEY Z\r\n"
    "PROTOCOL1MENUCOLOUR BRIGHT CYAN\r\n";
constexpr const char* kDownloadPrompt = "Begin receiving file now or press [CTRL]-[X] to abort";

// Every byte value, the ones a line could take for its own (XON, XOFF, CAN, ESC, 0xFF) too.
Bytes EveryByte() {
  Bytes bytes;
  for (int round = 0; round < 8; ++round) {
    for (int c = 0; c < 256; ++c) {
      bytes.push_back(static_cast<char>(c));
    }
  }
  return bytes;
}

bool Logged(const Bbs& bbs, const std::string& line) {
  const std::vector<std::string> log = bbs.Log();
  return std::find(log.begin(), log.end(), line) != log.end();
}

// The sample configuration's protocol, ZMODEM with sz.
TEST(Download, ZmodemDeliversTheBulletinByteForByte) {
  Bbs bbs(Caller(), testkit::ReadWholeFile(std::filesystem::path(QUILLBOARD_SOURCE_DIR) /
                                           "examples" / "Quillbrd.Cfg"));
  bbs.Write("Writers.Ans", EveryByte());
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  const std::string wall = run->Screen().RowText(2);

  run->Type("d");
  ASSERT_TRUE(run->WaitForText("Which Bulletin do you want to download? [1, 2]"));
  run->Type("1");
  run->Key(kEnter);
  // The first download asks for the protocol.
  ASSERT_TRUE(run->WaitForText("Select Protocol"));
  ASSERT_TRUE(run->WaitForText("Select:"));
  EXPECT_EQ(run->Screen().RowText(3), "[Z]  Zmodem");
  EXPECT_EQ(run->Screen().AttrAt(3, 1), 11);
  run->Type("z");
  ASSERT_TRUE(run->WaitForText(kDownloadPrompt));

  testkit::ScratchDir received;
  // The line is the door's again once it has logged the end of sz.
  const auto rz = run->RunOnCallerSide(
      {{"rz"}, received.Path().string(), [&bbs] { return Logged(bbs, "sz returned 0"); }});
  EXPECT_TRUE(rz.status.exited && rz.status.code == 0) << rz.messages;
  const Bytes got = received.ReadFile("Writers.Ans");
  EXPECT_TRUE(got == EveryByte()) << got.size() << " bytes arrived";

  // The door carries on with its screen as it was.
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_EQ(run->Screen().RowText(2), wall);
  EXPECT_FALSE(run->Screen().Contains(kDownloadPrompt));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_TRUE(Logged(bbs, "User downloading Writers.Ans with Zmodem"));
  EXPECT_TRUE(Logged(bbs, "sz returned 0"));
}

TEST(Download, CancelledTransferLeavesTheDoorAtItsMenu) {
  Bbs bbs(Caller(), std::string(kZmodem) +
                        "PROTOCOL2DESCRIPTION Never\r\nPROTOCOL2COMMANDLINE false *F\r\n"
                        "PROTOCOL2KEY N\r\n");
  bbs.Write("Writers.Ans", EveryByte());
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  const std::string wall = run->Screen().RowText(2);

  // The protocol key chooses ahead of the first download.
  run->Type("p");
  ASSERT_TRUE(run->WaitForText("Select:"));
  EXPECT_EQ(run->Screen().RowText(4), "[N]  Never");
  EXPECT_EQ(run->Screen().AttrAt(4, 1), 15);
  run->Type("Z");
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_EQ(run->Screen().RowText(2), wall);

  run->Type("d2");
  run->Key(kEnter);
  ASSERT_TRUE(run->WaitForText(kDownloadPrompt));
  EXPECT_FALSE(run->Screen().Contains("Select Protocol"));
  run->Send(std::string(10, '\x18'));  // Ctrl-X, as the prompt says
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_EQ(run->Screen().RowText(2), wall);
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_TRUE(Logged(bbs, "User downloading !Writers.Ans with Zmodem"));
  EXPECT_FALSE(Logged(bbs, "sz returned 0"));
  const std::vector<std::string> log = bbs.Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("sz returned ", 0) == 0;
  }));
}

TEST(Download, ProgramThatCannotStartIsReported) {
  Bbs bbs(Caller(),
          "PROTOCOL1DESCRIPTION Gone\r\nPROTOCOL1COMMANDLINE /no/such/sz -b *F\r\n"
          "PROTOCOL1KEY G\r\nTOPWRITERSASCIIBULLETIN off\r\nNONWRITERSASCIIBULLETIN "
          "off\r\nNONWRITERSANSIBULLETIN off\r\nNONWRITERSAVATARBULLETIN off\r\n");
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  // Only the top writers are on: no question which bulletin.
  run->Type("dg");
  ASSERT_TRUE(run->WaitForText("Download unsuccessful"));
  EXPECT_EQ(run->Screen().AttrAt(run->Screen().FindRow("Download unsuccessful"), 1), 7);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_TRUE(Logged(bbs, "Error: Executing /no/such/sz -b Writers.Ans"));
}

TEST(Download, LocalModeCannotDownload) {
  Bbs bbs(Caller(),
          "PROTOCOL1DESCRIPTION Marker\r\nPROTOCOL1COMMANDLINE touch ran *F\r\n"
          "PROTOCOL1KEY M\r\n");
  auto run = bbs.StartWithArgs({"/LOCAL"});
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("d1");
  run->Key(kEnter);
  ASSERT_TRUE(run->WaitForText("Select:"));
  run->Type("m");
  ASSERT_TRUE(run->WaitForText("Local download not possible"));
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_FALSE(bbs.dir().Exists("ran"));
  for (const std::string& line : bbs.Log()) {
    EXPECT_EQ(line.find("download"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace doortest
