#include "door/interbbs/interbbs_info.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>

#include "door/interbbs/league_test_support.h"

namespace {

// A BBS.Cfg for the scratch folder's directories.
std::string SystemConfig(const LeagueBbs& bbs, const std::string& mailer = "FrontDoor",
                         const std::string& league = "7") {
  return "Quillboard league\nBeta BBS\n2:250/102\n" + bbs.Dir().File("inbound") + "\n" +
         bbs.Netmail() + "\n" + league + "\n" + mailer + "\n";
}

InterBbsResult ReadWith(const LeagueBbs& bbs, InterBbsInfo& info, const std::string& system,
                        const std::string& nodes = kThreeNodeList) {
  WriteText(bbs.SystemConfig(), system);
  WriteText(bbs.NodeConfig(), nodes);
  info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str());
  return info.LastResult();
}

}  // namespace

TEST(InterBbsInfo, ReadsBothFiles) {
  LeagueBbs bbs;
  InterBbsInfo info;
  ASSERT_TRUE(bbs.Read(info));
  EXPECT_STREQ(info.FirstLineText(), "Quillboard league");
  EXPECT_STREQ(info.SystemNameText(), "Beta BBS");
  EXPECT_STREQ(info.SystemAddressText(), "2:250/102");
  EXPECT_EQ(info.InboundDirectoryText(), bbs.Dir().File("inbound"));
  EXPECT_EQ(info.NetmailDirectoryText(), bbs.Netmail());
  EXPECT_EQ(info.LeagueNumber(), 7);
  EXPECT_STREQ(info.MailerName(), "FrontDoor");
  EXPECT_TRUE(info.KillSent());
  EXPECT_TRUE(info.EraseOnReceive());
  EXPECT_STREQ(info.ProgramName(), "QUILLBOARD");

  ASSERT_EQ(info.NodeCount(), 3);
  EXPECT_STREQ(info.NodeAt(0).name, "Alpha BBS");
  EXPECT_STREQ(info.NodeAt(0).address, "2:250/101");
  EXPECT_STREQ(info.NodeAt(0).location, "London");
  EXPECT_STREQ(info.NodeAt(1).location, "New York, NY, USA");
  EXPECT_STREQ(info.NodeAt(2).location, "Paris, FRA");
  EXPECT_FALSE(info.NodeAt(1).crash);
  EXPECT_FALSE(info.NodeAt(1).hold);
  EXPECT_EQ(info.FindOwnNode(), 1);
}

TEST(InterBbsInfo, SystemConfigurationLines) {
  struct Case {
    const char* name;
    std::string (*text)(const LeagueBbs&);
    InterBbsResult expected;
  };
  const Case cases[] = {
      {"mailer in small letters", [](const LeagueBbs& b) { return SystemConfig(b, "frontdoor"); },
       InterBbsResult::Success},
      {"mailer in capitals", [](const LeagueBbs& b) { return SystemConfig(b, "FRONTDOOR"); },
       InterBbsResult::Success},
      {"mailer with a blank after it",
       [](const LeagueBbs& b) { return SystemConfig(b, "FrontDoor "); },
       InterBbsResult::InvalidMailer},
      {"another mailer", [](const LeagueBbs& b) { return SystemConfig(b, "binkd"); },
       InterBbsResult::InvalidMailer},
      {"CR LF line ends and blank lines between",
       [](const LeagueBbs& b) {
         std::string text;
         for (char c : SystemConfig(b))
           text += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
         return "\r\n" + text;
       },
       InterBbsResult::Success},
      {"only six lines",
       [](const LeagueBbs& b) {
         std::string text = SystemConfig(b);
         return text.substr(0, text.rfind("FrontDoor")) + "\n\n";
       },
       InterBbsResult::CannotReadSystemConfig},
      {"seventh line without a line end",
       [](const LeagueBbs& b) {
         std::string text = SystemConfig(b);
         return text.substr(0, text.size() - 1);
       },
       InterBbsResult::Success},
      {"no inbound directory",
       [](const LeagueBbs& b) {
         return "x\nBeta BBS\n2:250/102\n" + b.Dir().File("nowhere") + "\n" + b.Netmail() +
                "\n7\nFrontDoor\n";
       },
       InterBbsResult::InvalidInboundDirectory},
      {"no netmail directory",
       [](const LeagueBbs& b) {
         return "x\nBeta BBS\n2:250/102\n" + b.Dir().File("inbound") + "\n" +
                b.Dir().File("nowhere") + "\n7\nFrontDoor\n";
       },
       InterBbsResult::InvalidNetmailDirectory},
      {"a file where the netmail directory should be",
       [](const LeagueBbs& b) {
         return "x\nBeta BBS\n2:250/102\n" + b.Dir().File("inbound") + "\n" + b.SystemConfig() +
                "\n7\nFrontDoor\n";
       },
       InterBbsResult::InvalidNetmailDirectory},
      {"directories with a trailing slash",
       [](const LeagueBbs& b) {
         return "x\nBeta BBS\n2:250/102\n" + b.Dir().File("inbound/") + "\n" + b.Netmail() +
                "/\n7\nFrontDoor\n";
       },
       InterBbsResult::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeagueBbs bbs;
    InterBbsInfo info;
    EXPECT_EQ(ReadWith(bbs, info, c.text(bbs)), c.expected);
    if (c.expected != InterBbsResult::Success) {
      // Nothing of a refused system configuration is taken over.
      EXPECT_STREQ(info.SystemNameText(), "");
      EXPECT_STREQ(info.NetmailDirectoryText(), "");
      EXPECT_STREQ(info.MailerName(), "");
      EXPECT_EQ(info.FindOwnNode(), -1);
    }
  }
}

TEST(InterBbsInfo, LinesAreCutToTheirWidths) {
  LeagueBbs bbs;
  InterBbsInfo info;
  std::string longName = std::string(45, 'N');
  std::string system = std::string(300, 'F') + "\n" + longName + "\n  2:250/102 and more text\n" +
                       bbs.Dir().File("inbound") + "\n" + bbs.Netmail() + "\n  12abc\nFrontDoor\n";
  std::string nodes = "1\n" + longName + "\n2:250/101\n" + std::string(35, 'C') + "\nNYC\nUSAX\n";
  ASSERT_EQ(ReadWith(bbs, info, system, nodes), InterBbsResult::Success);
  EXPECT_EQ(info.FirstLineText(), std::string(40, 'F'));  // the rest of line 1 is no line
  EXPECT_EQ(info.SystemNameText(), std::string(40, 'N'));
  EXPECT_STREQ(info.SystemAddressText(), "  2:250/102 and more te");
  EXPECT_EQ(info.LeagueNumber(), 12);
  EXPECT_EQ(info.NodeAt(0).name, std::string(40, 'N'));
  EXPECT_EQ(info.NodeAt(0).location, std::string(31, 'C') + ", NY, USA");
}

TEST(InterBbsInfo, NodeListEntries) {
  struct Case {
    const char* name;
    const char* nodes;
    InterBbsResult result;
    int count;
    const char* names;  // the slots' names, "|" between them
  };
  const Case cases[] = {
      {"three entries", kThreeNodeList, InterBbsResult::Success, 3, "Alpha BBS|Beta BBS|Gamma BBS"},
      {"empty lines before the number, name, address and city", "\n\n1\n\nA\n\n1:1/1\n\nCity\n\n\n",
       InterBbsResult::Success, 1, "A"},
      {"numbers 0 and 300 are dropped",
       "0\nZero\n1:1/0\nX\n\n\n1\nA\n1:1/1\nX\n\n\n300\nBig\n1:1/300\nX\n\n\n",
       InterBbsResult::Success, 1, "A"},
      {"a list ending mid-entry keeps the entries before", "1\nA\n1:1/1\nX\n\n\n2\nB\n1:1/2\nY\n",
       InterBbsResult::Success, 1, "A"},
      {"the last country line may lack its line end", "1\nA\n1:1/1\nX\nST\nCTY",
       InterBbsResult::Success, 1, "A"},
      {"a gap leaves an empty slot", "1\nA\n1:1/1\nX\n\n\n3\nC\n1:1/3\nZ\n\n\n",
       InterBbsResult::Success, 3, "A||C"},
      {"a repeated number keeps the later entry", "1\nA\n1:1/1\nX\n\n\n1\nB\n1:1/2\nY\n\n\n",
       InterBbsResult::Success, 1, "B"},
      {"no complete entry", "1\nA\n1:1/1\n", InterBbsResult::CannotReadNodeConfig, 0, ""},
      {"empty file", "", InterBbsResult::CannotReadNodeConfig, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeagueBbs bbs;
    InterBbsInfo info;
    WriteText(bbs.NodeConfig(), c.nodes);
    EXPECT_EQ(info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str()),
              c.result == InterBbsResult::Success);
    EXPECT_EQ(info.LastResult(), c.result);
    ASSERT_EQ(info.NodeCount(), c.count);
    std::string names;
    for (int i = 0; i < c.count; ++i)
      names += (i ? "|" : "") + std::string(info.NodeAt(i).name);
    EXPECT_EQ(names, c.names);
  }
}

// 256 entries fill the table: entry 256 is its last slot, 257 has none.
TEST(InterBbsInfo, EntryTwoHundredFiftySixIsTheLastSlot) {
  LeagueBbs bbs;
  InterBbsInfo info;
  WriteText(bbs.NodeConfig(),
            "1\nFirst\n1:1/1\nX\n\n\n256\nLast\n1:1/256\nX\n\n\n"
            "257\nOver\n1:1/257\nX\n\n\n");
  ASSERT_TRUE(info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str()));
  ASSERT_EQ(info.NodeCount(), 256);
  EXPECT_STREQ(info.NodeAt(0).name, "First");
  EXPECT_TRUE(info.NodeAt(254).IsEmpty());
  EXPECT_STREQ(info.NodeAt(255).name, "Last");
  EXPECT_STREQ(info.NodeAt(255).address, "1:1/256");
}

TEST(InterBbsInfo, MissingFiles) {
  LeagueBbs bbs;
  InterBbsInfo info;
  EXPECT_FALSE(
      info.ReadConfiguration(bbs.Dir().File("none.cfg").c_str(), bbs.NodeConfig().c_str()));
  EXPECT_EQ(info.LastResult(), InterBbsResult::CannotOpenSystemConfig);
  EXPECT_FALSE(
      info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.Dir().File("none.cfg").c_str()));
  EXPECT_EQ(info.LastResult(), InterBbsResult::CannotOpenNodeConfig);

  // Names copied from DOS in capitals are found.
  ASSERT_EQ(::rename(bbs.SystemConfig().c_str(), bbs.Dir().File("BBS.CFG").c_str()), 0);
  EXPECT_TRUE(info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str()));
}

TEST(InterBbsInfo, FindOwnNodeWantsNameAndAddressExactly) {
  struct Case {
    const char* name;
    const char* address;
    int expected;
  };
  const Case cases[] = {
      {"Beta BBS", "2:250/102", 1},    {"Gamma BBS", "1:100/5.2", 2}, {"beta bbs", "2:250/102", -1},
      {"Beta BBS", "2:250/102.0", -1}, {"Beta BBS", "2:250/101", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.address);
    LeagueBbs bbs(c.name, c.address);
    InterBbsInfo info;
    ASSERT_TRUE(bbs.Read(info));
    EXPECT_EQ(info.FindOwnNode(), c.expected);
  }
}

TEST(InterBbsInfo, EmptyUntilRead) {
  InterBbsInfo info;
  EXPECT_EQ(info.NodeCount(), 0);
  EXPECT_EQ(info.FindOwnNode(), -1);
  EXPECT_STREQ(info.MailerName(), "");
  EXPECT_FALSE(ValidateInfo(&info));
  EXPECT_EQ(info.LastResult(), InterBbsResult::NetmailDirectoryMissing);
}

TEST(InterBbsInfo, ValidateWantsTheNetmailDirectoryAndAProgramName) {
  LeagueBbs bbs;
  InterBbsInfo info;
  ASSERT_TRUE(info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str()));
  EXPECT_FALSE(ValidateInfo(&info));
  EXPECT_EQ(info.LastResult(), InterBbsResult::InvalidParameter);
  info.SetProgramIdentity(std::string(50, 'P').c_str(), 2.0f, 0);
  EXPECT_EQ(info.ProgramName(), std::string(35, 'P'));
  EXPECT_TRUE(ValidateInfo(&info));
  ::rmdir(bbs.Netmail().c_str());
  EXPECT_FALSE(ValidateInfo(&info));
  EXPECT_EQ(info.LastResult(), InterBbsResult::NetmailDirectoryMissing);
}

TEST(InterBbsInfoDeathTest, ConsistencyChecksNameTheModule) {
  InterBbsInfo info;
  EXPECT_EXIT(info.NodeAt(0), ::testing::ExitedWithCode(3),
              "Assertion failed: m_paNode != NULL, file DOOR\\\\INTERBBS, line [0-9]+");
  LeagueBbs bbs;
  ASSERT_TRUE(bbs.Read(info));
  EXPECT_EXIT(info.NodeAt(256), ::testing::ExitedWithCode(3),
              "Assertion failed: nNode < 256, file DOOR\\\\INTERBBS");
  EXPECT_EXIT(DirectoryExists(std::string(81, 'd').c_str()), ::testing::ExitedWithCode(3),
              "Assertion failed: strlen\\(pszDirName\\) <= PATH_CHARS");
}
