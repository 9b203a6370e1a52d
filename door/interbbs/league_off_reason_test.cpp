#include "door/interbbs/league_off_reason.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/interbbs/league_test_support.h"

namespace {

std::vector<std::string> ReasonFor(const LeagueBbs& bbs, bool active) {
  InterBbsInfo info;
  info.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str());
  return LeagueOffReason(info, active);
}

}  // namespace

TEST(LeagueOffReason, NamesTheFileTheLineAndWhatWasExpected) {
  struct Case {
    const char* name;
    std::string systemConfig;  // "" removes BBS.Cfg; @ stands for the scratch folder
    std::string nodeList;      // "" removes InterBBS.Cfg
    std::vector<std::string> expected;
  };
  const std::string nodes = kThreeNodeList;
  const std::string good = "First\nBeta BBS\n2:250/102\n@/inbound\n@/netmail\n7\nFrontDoor\n";
  const Case cases[] = {
      {"no BBS.Cfg",
       "",
       nodes,
       {"Error: Can not open BBS.Cfg", "BBS.Cfg (\"@/BBS.Cfg\") does not exist"}},
      {"a line missing, blank lines between",
       "First\r\n\r\nBeta BBS\r\n2:250/102\r\n\r\n@/inbound\r\n@/netmail\r\n7\r\n",
       nodes,
       {"Error: Can not read BBS.Cfg",
        "BBS.Cfg (\"@/BBS.Cfg\") ends after 6 of its seven non-empty lines: line 7, the mailer, "
        "FrontDoor, is missing"}},
      {"an inbound folder that is not there, counted with the blank lines",
       "First\n\nBeta BBS\n2:250/102\n\n@/inbound-missing\n@/netmail\n7\nFrontDoor\n",
       nodes,
       {"Error: Invalid inbound directory",
        "BBS.Cfg (\"@/BBS.Cfg\") line 6: \"@/inbound-missing\" where the mailer's inbound "
        "folder, an existing folder, is expected"}},
      {"a netmail folder with a trailing blank",
       "First\nBeta BBS\n2:250/102\n@/inbound\n@/netmail \n7\nFrontDoor\n",
       nodes,
       {"Error: Invalid netmail directory",
        "BBS.Cfg (\"@/BBS.Cfg\") line 5: \"@/netmail \" where the netmail folder, an existing "
        "folder, is expected"}},
      {"another mailer",
       "First\nBeta BBS\n2:250/102\n@/inbound\n@/netmail\n7\nBinkley\n",
       nodes,
       {"Error: Invalid InterBBS mailer",
        "BBS.Cfg (\"@/BBS.Cfg\") line 7: \"Binkley\" where FrontDoor (in any letter case, "
        "nothing else on the line) is expected"}},
      {"no InterBBS.Cfg",
       good,
       "",
       {"Error: Can not open InterBBS.Cfg", "InterBBS.Cfg (\"@/InterBBS.Cfg\") does not exist"}},
      {"a node list without a complete entry",
       good,
       "1\nAlpha BBS\n2:250/101\nLondon\n",
       {"Error: Can not read InterBBS.Cfg",
        "InterBBS.Cfg (\"@/InterBBS.Cfg\") holds no complete entry: six lines each, a number "
        "from 1 to 256, the name, the address, the city, the state and the country (the last "
        "two may be empty lines)"}},
      {"a trailing blank on the name: not in the node list, and the entry with the address",
       "First\nBeta BBS \n\n2:250/102\n@/inbound\n@/netmail\n7\nFrontDoor\n",
       nodes,
       {"Error: this BBS is not in the node list: BBS.Cfg (\"@/BBS.Cfg\") names \"Beta BBS \" on "
        "line 2 and \"2:250/102\" on line 4, and no entry of InterBBS.Cfg has both (letter case "
        "and blanks count)",
        "InterBBS.Cfg entry 2 is \"Beta BBS\" at \"2:250/102\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeagueBbs bbs;
    const std::string root = bbs.Dir().Path().string();
    auto fill = [&root](std::string text) {
      for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, root);
      return text;
    };
    if (c.systemConfig.empty())
      std::filesystem::remove(bbs.SystemConfig());
    else
      WriteText(bbs.SystemConfig(), fill(c.systemConfig));
    if (c.nodeList.empty())
      std::filesystem::remove(bbs.NodeConfig());
    else
      WriteText(bbs.NodeConfig(), c.nodeList);
    std::vector<std::string> expected;
    for (const std::string& line : c.expected)
      expected.push_back(fill(line));
    EXPECT_EQ(ReasonFor(bbs, false), expected);
  }
}

TEST(LeagueOffReason, NothingWhenTheLeagueIsOn) {
  LeagueBbs bbs;
  EXPECT_TRUE(ReasonFor(bbs, true).empty());
}
