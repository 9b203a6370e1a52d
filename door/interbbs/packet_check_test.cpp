#include "door/interbbs/packet_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/interbbs/league_test_support.h"

namespace {

// This BBS is Beta, slot 1; the packets come from Alpha, slot 0.
const FidoAddress kAlpha{2, 250, 101, 0};

class PacketCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bbs.Read(info)); }
  LeagueBbs bbs;
  InterBbsInfo info;
};

}  // namespace

TEST_F(PacketCheckTest, TakesAPacketFromTheLeague) {
  PacketVerdict verdict = CheckLeaguePacket(AlphaPacket(), info, 1, kAlpha);
  ASSERT_TRUE(verdict.take);
  EXPECT_EQ(verdict.error, nullptr);
  EXPECT_EQ(verdict.oneliner.text, "Hello");
  EXPECT_EQ(verdict.oneliner.writer, "Jane Doe");
  EXPECT_EQ(verdict.oneliner.colour, 14);
  EXPECT_EQ(verdict.oneliner.bbs, 1);  // slot 0 is stored under the own slot
  EXPECT_EQ(verdict.oneliner.date, DosDate({1996, 7, 3}));
  EXPECT_EQ(verdict.oneliner.time, DosTime({5, 21, 0, 9}));
}

TEST_F(PacketCheckTest, Refusals) {
  struct Case {
    const char* name;
    std::function<void(InterBbsPacket&, FidoAddress&)> change;
    const char* error;
  };
  const char* rerouting = "Error: InterBBS re-routing not supported";
  const char* unknown = "Error: InterBBS message from a BBS not in the node list";
  const char* spoofed = "Error: InterBBS sender address does not match the node list";
  const Case cases[] = {
      {"wrong checksum", [](InterBbsPacket& p, FidoAddress&) { p.checksumMatches = false; },
       "Error: InterBBS message damaged (checksum wrong)"},
      {"for slot 2", [](InterBbsPacket& p, FidoAddress&) { p.destinationSlot = 2; }, rerouting},
      {"for another address",
       [](InterBbsPacket& p, FidoAddress&) { p.destinationAddress = "2:250/103"; }, rerouting},
      {"the same address written otherwise",
       [](InterBbsPacket& p, FidoAddress&) { p.destinationAddress = "2:250/102.0"; }, rerouting},
      {"another league", [](InterBbsPacket& p, FidoAddress&) { p.league = 8; }, rerouting},
      {"source slot beyond the node list",
       [](InterBbsPacket& p, FidoAddress&) { p.sourceSlot = 3; }, unknown},
      {"source slot far beyond", [](InterBbsPacket& p, FidoAddress&) { p.sourceSlot = 65535; },
       unknown},
      {"source slot of another BBS", [](InterBbsPacket& p, FidoAddress&) { p.sourceSlot = 2; },
       spoofed},
      {"source address not the slot's",
       [](InterBbsPacket& p, FidoAddress&) { p.sourceAddress = "1:100/5.2"; }, spoofed},
      {"netmail from another address",
       [](InterBbsPacket&, FidoAddress& origin) {
         origin = {2, 250, 666, 0};
       },
       spoofed},
      {"netmail from a point of the node",
       [](InterBbsPacket&, FidoAddress& origin) { origin.point = 1; }, spoofed},
      {"reset", [](InterBbsPacket& p, FidoAddress&) { p.command = 0; },
       "Error: InterBBS reset not supported"},
      {"delete", [](InterBbsPacket& p, FidoAddress&) { p.command = 2; },
       "Error: InterBBS delete not supported"},
      {"unknown command", [](InterBbsPacket& p, FidoAddress&) { p.command = 3; },
       "Error: Unsupported InterBBS command"},
      // Our own netmail come back, or a forgery of it: it would count twice as this BBS's.
      {"from this BBS's own slot and address",
       [](InterBbsPacket& p, FidoAddress& origin) {
         p.sourceSlot = 1;
         p.sourceAddress = "2:250/102";
         origin = {2, 250, 102, 0};
       },
       "Error: InterBBS message from this BBS"},
      {"from the own slot at Alpha's address",
       [](InterBbsPacket& p, FidoAddress&) { p.sourceSlot = 1; },
       "Error: InterBBS message from this BBS"},
      {"empty text", [](InterBbsPacket& p, FidoAddress&) { p.text = ""; },
       "Error: InterBBS message without a text"},
      {"a text of blanks and controls", [](InterBbsPacket& p, FidoAddress&) { p.text = " \x07 "; },
       "Error: InterBBS message without a text"},
      {"empty writer", [](InterBbsPacket& p, FidoAddress&) { p.writer = ""; },
       "Error: InterBBS message without a writer"},
      {"a writer of blanks", [](InterBbsPacket& p, FidoAddress&) { p.writer = "   "; },
       "Error: InterBBS message without a writer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterBbsPacket packet = AlphaPacket();
    FidoAddress origin = kAlpha;
    c.change(packet, origin);
    PacketVerdict verdict = CheckLeaguePacket(packet, info, 1, origin);
    EXPECT_FALSE(verdict.take);
    EXPECT_STREQ(verdict.error, c.error);
  }
}

TEST_F(PacketCheckTest, AGapInTheNodeListIsNoSource) {
  LeagueBbs gap("Beta BBS", "2:250/102",
                "1\nAlpha BBS\n2:250/101\nX\n\n\n2\nBeta BBS\n2:250/102\nY\n\n\n"
                "4\nDelta BBS\n2:250/104\nZ\n\n\n");
  InterBbsInfo gapInfo;
  ASSERT_TRUE(gap.Read(gapInfo));
  InterBbsPacket packet = AlphaPacket();
  packet.sourceSlot = 2;
  packet.sourceAddress = "";
  EXPECT_STREQ(CheckLeaguePacket(packet, gapInfo, 1, FidoAddress()).error,
               "Error: InterBBS message from a BBS not in the node list");
}

// A league of 256 BBSes: the last slot is a source like any other, the slot after it is none;
// neither reaches past the node table.
TEST(PacketCheck, TheLastOfAFullNodeListAndTheSlotAfterIt) {
  std::string nodes;
  for (int n = 1; n <= 256; ++n)
    nodes += std::to_string(n) + "\nBBS " + std::to_string(n) + "\n2:250/" + std::to_string(n) +
             "\nX\n\n\n";
  LeagueBbs bbs("BBS 2", "2:250/2", nodes);
  InterBbsInfo info;
  ASSERT_TRUE(bbs.Read(info));
  ASSERT_EQ(info.NodeCount(), 256);
  InterBbsPacket packet = AlphaPacket();
  packet.sourceSlot = 255;
  packet.sourceAddress = "2:250/256";
  packet.destinationAddress = "2:250/2";
  const PacketVerdict last = CheckLeaguePacket(packet, info, 1, {2, 250, 256, 0});
  EXPECT_TRUE(last.take) << (last.error ? last.error : "");
  EXPECT_EQ(last.oneliner.bbs, 255);
  packet.sourceSlot = 256;
  EXPECT_STREQ(CheckLeaguePacket(packet, info, 1, {2, 250, 256, 0}).error,
               "Error: InterBBS message from a BBS not in the node list");
}

TEST_F(PacketCheckTest, ControlCharactersBecomeBlanks) {
  InterBbsPacket packet = AlphaPacket();
  packet.text = "\x1B[2JHi\x07\x7F\x01there\xB0";
  packet.writer = "Jane\rDoe\n";
  PacketVerdict verdict = CheckLeaguePacket(packet, info, 1, kAlpha);
  ASSERT_TRUE(verdict.take);
  EXPECT_EQ(verdict.oneliner.text, " [2JHi   there\xB0");  // CP437 above 0x7F stays
  EXPECT_EQ(verdict.oneliner.writer, "Jane Doe ");
}

TEST(PacketCheck, BbsNumbersExchangeTheOwnSlotAndSlotZero) {
  EXPECT_EQ(BbsNumberOfSourceSlot(0, 1), 1);
  EXPECT_EQ(BbsNumberOfSourceSlot(1, 1), 0);
  EXPECT_EQ(BbsNumberOfSourceSlot(2, 1), 2);
  EXPECT_EQ(BbsNumberOfSourceSlot(0, 0), 0);
  EXPECT_EQ(BbsNumberOfSourceSlot(3, 0), 3);
}
