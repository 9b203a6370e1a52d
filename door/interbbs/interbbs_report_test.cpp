#include "door/interbbs/interbbs_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "door/interbbs/league_test_support.h"

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const std::string kRule = std::string(70, '-') + "\r\n";

}  // namespace

TEST(InterBbsReport, ALeagueMember) {
  LeagueBbs bbs;
  InterBbsInfo info;
  ASSERT_TRUE(bbs.Read(info));
  std::string file = bbs.Dir().File("Results.Txt");
  InterBbsReportResult result = WriteInterBbsReport(info, true, file.c_str());
  ASSERT_TRUE(result.written);
  EXPECT_EQ(Text(ReadBytes(file)),
            "InterBBS Setup\r\n" + kRule + "You are involved in League #7\r\n" +
                "Your Outbound Netmail Directory is \"" + bbs.Netmail() + "\"\r\n" +
                "Your Inbound Files Directory is \"" + bbs.Dir().File("inbound") + "\"\r\n" +
                "Your mailer setting is \"FrontDoor\"\r\n" + kRule + "\r\n\rRouting Setup\r\n" +
                kRule + "Unless otherwise specified, all BBS's are routed directly.\r\n" + kRule +
                "\r\n");
  EXPECT_EQ(result.consoleLine, "Written results to " + file + "\r\n");
}

TEST(InterBbsReport, OutsideAnyLeagueThreeLines) {
  ScratchDir dir;
  InterBbsInfo info;
  std::string file = dir.File("Results.Txt");
  WriteText(dir.File("RESULTS.TXT"), "an old report that is longer than the new one\r\n");
  ASSERT_TRUE(WriteInterBbsReport(info, false, file.c_str()).written);
  EXPECT_EQ(Text(ReadBytes(dir.File("RESULTS.TXT"))),
            "InterBBS Setup\r\n" + kRule + "You are not currently in a league\r\n");
  EXPECT_FALSE(FileExists(file));
}

TEST(InterBbsReport, AFileThatCannotBeWritten) {
  ScratchDir dir;
  InterBbsInfo info;
  std::string file = dir.File("Results.Txt");
  ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
  InterBbsReportResult result = WriteInterBbsReport(info, false, file.c_str());
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.consoleLine, "Error: Writting " + file + "\r\n");
}
