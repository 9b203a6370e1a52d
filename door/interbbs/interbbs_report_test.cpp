#include "door/interbbs/interbbs_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "door/interbbs/league_test_support.h"

namespace {

class RecordingConsole : public BannerConsole {
 public:
  void ClearScreen() override { text += "<clear>"; }
  void SetCursor(int, int) override {}
  void SetAttribute(std::uint8_t) override {}
  void WriteText(std::string_view cp437) override { text += cp437; }
  std::string text;
};

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const std::string kRule = std::string(70, '-') + "\r\n";

}  // namespace

TEST(InterBbsReport, ALeagueMember) {
  LeagueBbs bbs;
  InterBbsInfo info;
  ASSERT_TRUE(bbs.Read(info));
  RecordingConsole console;
  std::string file = bbs.Dir().File("Results.Txt");
  ASSERT_TRUE(WriteInterBbsReport(info, true, console, file.c_str()));
  EXPECT_EQ(Text(ReadBytes(file)),
            "InterBBS Setup\r\n" + kRule + "You are involved in League #7\r\n" +
                "Your Outbound Netmail Directory is \"" + bbs.Netmail() + "\"\r\n" +
                "Your Inbound Files Directory is \"" + bbs.Dir().File("inbound") + "\"\r\n" +
                "Your mailer setting is \"FrontDoor\"\r\n" + kRule + "\r\n\rRouting Setup\r\n" +
                kRule + "Unless otherwise specified, all BBS's are routed directly.\r\n" + kRule +
                "\r\n");
  EXPECT_EQ(console.text, "<clear>Written results to " + file + "\r\n");
}

TEST(InterBbsReport, OutsideAnyLeagueThreeLines) {
  ScratchDir dir;
  InterBbsInfo info;
  RecordingConsole console;
  std::string file = dir.File("Results.Txt");
  WriteText(dir.File("RESULTS.TXT"), "an old report that is longer than the new one\r\n");
  ASSERT_TRUE(WriteInterBbsReport(info, false, console, file.c_str()));
  EXPECT_EQ(Text(ReadBytes(dir.File("RESULTS.TXT"))),
            "InterBBS Setup\r\n" + kRule + "You are not currently in a league\r\n");
  EXPECT_FALSE(FileExists(file));
}

TEST(InterBbsReport, AFileThatCannotBeWritten) {
  ScratchDir dir;
  InterBbsInfo info;
  RecordingConsole console;
  std::string file = dir.File("Results.Txt");
  ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
  EXPECT_FALSE(WriteInterBbsReport(info, false, console, file.c_str()));
  EXPECT_EQ(console.text, "<clear>Error: Writting " + file + "\r\n");
}
