// A league over real FidoNet software on this machine: two BBSes, each with its own netmail
// folder, tosser (crashmail) and binkp mailer (binkd). The tosser packs what the door wrote and
// tosses what arrived; the mailers carry it between the two nodes over 127.0.0.1 only, on ports
// chosen free for this run. Every program runs in its own process group, every wait is bounded
// and ends on the event, and whatever still runs is killed when the test ends, pass or fail.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/door/ftn_fixtures.h"
#include "tests/door/league_fixtures.h"
#include "tests/door/mailer_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;
using Clock = std::chrono::steady_clock;

const LeagueMember kNodeA{"Alpha BBS", "2:250/101", {2, 250, 101, 0}};
const LeagueMember kNodeB{"Beta BBS", "1:100/5", {1, 100, 5, 0}};

std::string TwoNodeList() {
  return "1\r\nAlpha BBS\r\n2:250/101\r\nLondon\r\n\r\n\r\n"
         "2\r\nBeta BBS\r\n1:100/5\r\nParis\r\n\r\nFRA\r\n";
}

std::string FtnAddress(const Address& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
         std::to_string(a.point);
}

// One node: a BBS directory with a tosser and a mailer, and their folders beside the door's.
class FidoNode {
 public:
  FidoNode(const LeagueMember& self, const LeagueMember& peer, int port, int peerPort)
      : m_Bbs(self, Caller(), "", TwoNodeList()),
        m_Mailer(m_Bbs.dir().Path().string(), peer.address, "fidonet", port) {
    for (const char* folder : {"outbound", "ftn-inbound", "ftn-insecure", "ftn-temp", "bad"}) {
      std::filesystem::create_directories(m_Bbs.dir() / folder);
    }
    const std::string me = FtnAddress(self.fido);
    const std::string other = FtnAddress(peer.fido);
    // Netmail for the peer is exported by the tosser (and deleted, being Kill/Sent) and left
    // in the mailer's outbound; what arrives goes into the door's netmail folder.
    m_Bbs.Write("crashmail.prefs",
                "SYSOP \"Sysop\"\n"
                "LOGFILE \"" +
                    File("crashmail.log") +
                    "\"\nLOGLEVEL 5\n"
                    "DUPEFILE \"" +
                    File("crashmail.dupes") +
                    "\" 200\nDUPEMODE IGNORE\n"
                    "DEFAULTZONE " +
                    std::to_string(self.fido.zone) +
                    "\n"
                    "INBOUND \"" +
                    File("ftn-inbound") +
                    "\"\n"
                    "OUTBOUND \"" +
                    File("outbound") +
                    "\"\n"
                    "TEMPDIR \"" +
                    File("ftn-temp") +
                    "\"\n"
                    "CREATEPKTDIR \"" +
                    File("ftn-temp") +
                    "\"\n"
                    "PACKETDIR \"" +
                    File("outbound") +
                    "\"\n"
                    "STATSFILE \"" +
                    File("crashmail.stats") +
                    "\"\n"
                    "ALLOWKILLSENT\n"
                    "AKA " +
                    me +
                    "\nDOMAIN \"fidonet\"\n"
                    "NODE " +
                    other +
                    " \"\" \"\"\n"
                    "ROUTE \"" +
                    other + "\" \"" + other + "\" " + me +
                    "\n"
                    "NETMAIL \"NETMAIL\" " +
                    me + " MSG \"" + m_Bbs.Netmail() +
                    "\"\n"
                    "AREA \"BAD\" " +
                    me + " MSG \"" + File("bad") + "\"\n");
    m_Bbs.Write("binkd.cfg", "domain fidonet " + File("outbound") + " " +
                                 std::to_string(self.fido.zone) +
                                 "\n"
                                 "address " +
                                 self.address +
                                 "@fidonet\n"
                                 "sysname \"" +
                                 self.name +
                                 "\"\nsysop \"Sysop\"\nlocation \"Test\"\n"
                                 "nodeinfo 115200,TCP,BINKP\n"
                                 "listen 127.0.0.1:" +
                                 std::to_string(port) +
                                 "\n"
                                 "bindaddr 127.0.0.1\n"
                                 "log " +
                                 File("binkd.log") +
                                 "\nloglevel 4\nconlog 0\n"
                                 "pid-file " +
                                 File("binkd.pid") +
                                 "\n"
                                 "inbound " +
                                 File("ftn-inbound") +
                                 "\n"
                                 "inbound-nonsecure " +
                                 File("ftn-insecure") +
                                 "\n"
                                 "temp-inbound " +
                                 File("ftn-temp") +
                                 "\n"
                                 "node " +
                                 peer.address + "@fidonet 127.0.0.1:" + std::to_string(peerPort) +
                                 " league-test\n");
  }

  LeagueBbs& Bbs() { return m_Bbs; }
  std::string File(const std::string& name) { return m_Bbs.dir().File(name); }

  int Crashmail(const std::string& command) { return m_Mailer.Crashmail(command); }
  bool StartMailer(std::unique_ptr<Child>& server) { return m_Mailer.StartMailer(server); }
  testing::AssertionResult CallPeer() { return m_Mailer.CallPeer(); }

 private:
  LeagueBbs m_Bbs;
  FidoMailer m_Mailer;
};

// A caller on the node writes text on the wall.
void WriteOneliner(LeagueBbs& bbs, const std::string& text) {
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  run->Type("y");
  ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
  run->Type(text);
  run->Key(keys::kEnter);
  ASSERT_TRUE(run->ExitsWith(10));
}

// Carries what from wrote to the peer: packed, sent, received and tossed into the peer's
// netmail folder.
void Carry(FidoNode& from, FidoNode& to) {
  ASSERT_EQ(from.Crashmail("SCAN"), 0) << testkit::ReadWholeFile(from.File("crashmail.out"));
  // Exported and deleted, being Kill/Sent; the packet waits in the outbound of the zone.
  EXPECT_TRUE(from.Bbs().MessageNames().empty());
  std::unique_ptr<Child> server;
  ASSERT_TRUE(to.StartMailer(server)) << testkit::ReadWholeFile(to.File("binkd.out"));
  ASSERT_TRUE(from.CallPeer());
  ASSERT_TRUE(WaitForFileText(to.File("binkd.log"), "done (from "));
  server->Stop();
  ASSERT_EQ(to.Crashmail("TOSS"), 0) << testkit::ReadWholeFile(to.File("crashmail.out"));
}

TEST(FidoNetLeague, OnelinersCrossBetweenTwoBbsesThroughATosserAndAMailer) {
  if (!FidoSoftwareInstalled()) {
    GTEST_SKIP() << "crashmail or binkd is not installed: the run over real software is left out";
  }
  const int portA = FreePort();
  const int portB = FreePort();
  ASSERT_GT(portA, 0);
  ASSERT_GT(portB, 0);
  ASSERT_NE(portA, portB);
  FidoNode a(kNodeA, kNodeB, portA, portB);
  FidoNode b(kNodeB, kNodeA, portB, portA);

  // A to B, across zones: B's mail waits in A's outbound.001.
  WriteOneliner(a.Bbs(), "Greetings from Alpha");
  ASSERT_EQ(a.Bbs().MessageNames(), std::vector<std::string>{"2.msg"});
  ASSERT_NO_FATAL_FAILURE(Carry(a, b));
  ASSERT_TRUE(std::filesystem::exists(a.Bbs().dir() / "outbound.001"));
  EXPECT_TRUE(std::filesystem::is_empty(a.Bbs().dir() / "outbound.001"));
  // What the tosser delivers: Private and Sent, a Via line after the closing "$".
  const std::vector<std::string> arrived = b.Bbs().MessageNames();
  ASSERT_EQ(arrived.size(), 1u);
  const NetmailMessage message = ReadNetmail(b.Bbs().ReadMessage(arrived[0]));
  EXPECT_EQ(message.attribute & 0x0185, 0x0001);
  EXPECT_NE(message.text.find("$\r\x01Via "), std::string::npos);

  auto maint = b.Bbs().StartMode("/MAINT");
  ASSERT_NE(maint, nullptr);
  EXPECT_TRUE(maint->ExitsWith(10));
  EXPECT_EQ(maint->Output(),
            "Checking Netmail for InterBBS messages\r\n\n"
            "Processing InterBBS message (BBS   1 -> BBS   2)\r\n");
  EXPECT_TRUE(b.Bbs().MessageNames().empty());
  DataFile wallB = b.Bbs().Data();
  EXPECT_EQ(wallB.Text(0), "Greetings from Alpha");
  // Slot 0 of the league is kept under B's own slot number, and shown as A.
  EXPECT_EQ(wallB.Bbs(0), 1);
  EXPECT_EQ(ReadUser(b.Bbs().Read("QuilUser.Dbf"), wallB.Writer(0)).name, "Ann Example");

  // B to A: the caller on B sees A's name in the BBS view, then writes; A's next caller
  // collects it at the start.
  {
    auto run = b.Bbs().Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText(kMenuPrompt));
    run->Type("b");
    EXPECT_TRUE(run->WaitForText("Alpha BBS"));
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
    run->Type("Beta answers");
    run->Key(keys::kEnter);
    ASSERT_TRUE(run->ExitsWith(10));
  }
  ASSERT_EQ(b.Bbs().MessageNames(), std::vector<std::string>{"2.msg"});
  ASSERT_NO_FATAL_FAILURE(Carry(b, a));

  auto run = a.Bbs().Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  EXPECT_TRUE(run->WaitForText("Beta answers"));
  run->Type("b");
  EXPECT_TRUE(run->WaitForText("Beta BBS"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  DataFile wallA = a.Bbs().Data();
  EXPECT_EQ(wallA.Text(1), "Beta answers");
  EXPECT_EQ(wallA.Bbs(1), 1);
  EXPECT_TRUE(a.Bbs().MessageNames().empty());
}

}  // namespace
}  // namespace doortest
