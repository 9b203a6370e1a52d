#include "door/downloads/download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "door/downloads/download_test_support.h"

namespace {

using download_test::DownloadTest;
using download_test::FakeTransfer;
using ::testing::ElementsAre;

using SendFileTest = DownloadTest;

TEST_F(SendFileTest, RunsTheProgramWithItsArgumentsAndLogsItsStatus) {
  SetProtocol(1, 'Z', "Zmodem", "sz -b *B -c *C *F");
  StartKit();
  FakeTransfer transfer;
  transfer.status = 3;
  ASSERT_EQ(KitTestRun([&] { SendFile(m_Call, "Writers.Ans", 'Z', transfer.Runner()); }), -1);
  EXPECT_EQ(transfer.program, "sz");
  EXPECT_THAT(transfer.words, ElementsAre("sz", "-b", "38400", "-c", "2", "Writers.Ans"));
  EXPECT_THAT(LogTexts(), ElementsAre("User downloading Writers.Ans with Zmodem", "sz returned 3"));
  // A failed transfer is only logged.
  EXPECT_EQ(KitTestScreen().Row(1), "Begin receiving file now or press [CTRL]-[X] to abort");
  EXPECT_EQ(KitTestScreen().At(1, 1).attribute, 15);
  EXPECT_EQ(KitTestScreen().Row(2), "");
}

TEST_F(SendFileTest, ProgramThatCannotStartIsReported) {
  SetProtocol(1, 'Z', "Zmodem", "/no/such/sz  *F");
  StartKit();
  FakeTransfer transfer;
  transfer.status = -1;
  ASSERT_EQ(KitTestRun([&] { SendFile(m_Call, "Writers.Ans", 'Z', transfer.Runner()); }), -1);
  EXPECT_THAT(transfer.words, ElementsAre("/no/such/sz", "", "Writers.Ans"));
  EXPECT_THAT(LogTexts(), ElementsAre("User downloading Writers.Ans with Zmodem",
                                      "Error: Executing /no/such/sz  Writers.Ans"));
  const ShadowScreen& screen = KitTestScreen();
  EXPECT_EQ(screen.Row(2), "Download unsuccessful");
  EXPECT_EQ(screen.At(2, 1).attribute, 7);
}

TEST_F(SendFileTest, RefusalsRunNothing) {
  const struct {
    const char* name;
    const char* commandLine;
    char key;
    int port;
    std::vector<std::string> log;
    const char* shown;
  } cases[] = {
      {"unknown key", "sz *F", 'Y', 1, {"Error: Protocol 'Y' lost internally"}, ""},
      {"key of another case", "sz *F", 'z', 1, {"Error: Protocol 'z' lost internally"}, ""},
      {"no file placeholder",
       "sz *f",
       'Z',
       1,
       {"Error: No *F specified in protocol command-line"},
       ""},
      {"local call", "sz *F", 'Z', -1, {}, "Local download not possible"},
  };
  for (const auto& c : cases) {
    SetProtocol(1, 'Z', "Zmodem", c.commandLine);
    m_Caller.Port = c.port;
    StartKit();
    KitTestRun([] { KitPutString("The wall"); });
    FakeTransfer transfer;
    ASSERT_EQ(KitTestRun([&] { SendFile(m_Call, "Writers.Ans", c.key, transfer.Runner()); }), -1);
    EXPECT_EQ(transfer.runs, 0) << c.name;
    EXPECT_EQ(LogTexts(), c.log) << c.name;
    EXPECT_EQ(KitTestScreen().Row(1), *c.shown ? c.shown : "The wall") << c.name;
    KitTestStop();
  }
}

TEST_F(SendFileTest, TooManyWordsAreLoggedAndTheDownloadGoesAhead) {
  std::string commandLine = "xfer";
  for (int i = 1; i <= 23; ++i) {
    commandLine += " w" + std::to_string(i);
  }
  SetProtocol(1, 'X', "Many", (commandLine + " *F").c_str());
  StartKit();
  FakeTransfer transfer;
  ASSERT_EQ(KitTestRun([&] { SendFile(m_Call, "Writers.Ans", 'X', transfer.Runner()); }), -1);
  ASSERT_EQ(transfer.words.size(), 21u);
  EXPECT_EQ(transfer.words[20], "w20 w21 w22 w23 Writers.Ans");
  EXPECT_THAT(LogTexts(), ElementsAre("Error: Protocol command-line (Max 20 arguments)",
                                      "User downloading Writers.Ans with Many", "xfer returned 0"));
}

using DownloadBulletinTest = DownloadTest;

TEST_F(DownloadBulletinTest, FirstDownloadAsksForTheProtocolAndKeepsIt) {
  SetProtocol(1, 'X', "Xmodem", "sx *F");
  SetProtocol(2, 'Z', "Zmodem", "sz *F");
  StartKit();
  KitTestType("z");
  FakeTransfer transfer;
  ASSERT_EQ(KitTestRun([&] { DownloadBulletin(m_Call, 1, transfer.Runner()); }), -1);
  EXPECT_EQ(m_Call.CurrentProtocolKey, 'Z');
  EXPECT_THAT(transfer.words, ElementsAre("sz", m_Call.Settings.NONWRITERSANSIFILENAME));
  // The second download asks nothing: no key is waiting.
  ASSERT_EQ(KitTestRun([&] { DownloadBulletin(m_Call, 0, transfer.Runner()); }), -1);
  EXPECT_EQ(transfer.runs, 2);
  EXPECT_THAT(transfer.words, ElementsAre("sz", m_Call.Settings.TOPWRITERSANSIFILENAME));
  // Any other number sends nothing.
  ASSERT_EQ(KitTestRun([&] { DownloadBulletin(m_Call, 2, transfer.Runner()); }), -1);
  EXPECT_EQ(transfer.runs, 2);
}

TEST_F(DownloadBulletinTest, FileNameIsTheOneOnDiskWhateverItsCase) {
  SetProtocol(1, 'Z', "Zmodem", "sz *F");
  ASSERT_TRUE(m_Dir.WriteFile("WRITERS.ANS", "top"));
  m_Call.CurrentProtocolKey = 'Z';
  StartKit();
  FakeTransfer transfer;
  ASSERT_EQ(KitTestRun([&] { DownloadBulletin(m_Call, 0, transfer.Runner()); }), -1);
  EXPECT_THAT(transfer.words, ElementsAre("sz", m_Dir.File("WRITERS.ANS")));
}

TEST_F(DownloadBulletinTest, KeyOfNoEntryStaysUntilTheCallerChooses) {
  SetProtocol(1, 'Z', "Zmodem", "sz *F");
  m_Call.CurrentProtocolKey = 'Q';  // held by the kit's caller information at start
  StartKit();
  FakeTransfer transfer;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(KitTestRun([&] { DownloadBulletin(m_Call, 0, transfer.Runner()); }), -1);
  }
  EXPECT_EQ(transfer.runs, 0);
  EXPECT_EQ(m_Call.CurrentProtocolKey, 'Q');
  EXPECT_THAT(LogTexts(), ElementsAre("Error: Protocol 'Q' lost internally",
                                      "Error: Protocol 'Q' lost internally"));
}

TEST_F(DownloadBulletinTest, WithoutProtocolsNothingIsSent) {
  StartKit();
  FakeTransfer transfer;
  ASSERT_EQ(KitTestRun([&] { DownloadBulletin(m_Call, 0, transfer.Runner()); }), -1);
  EXPECT_EQ(transfer.runs, 0);
  EXPECT_EQ(m_Call.CurrentProtocolKey, 0);
  EXPECT_THAT(LogTexts(), ElementsAre("Error: No transfer protocols loaded"));
}

}  // namespace
