// The echomail wall over real FidoNet software on this machine: two BBSes, each with its echo
// area FSX_DAT (a *.msg folder, or on B a JAM base, as the tosser keeps it), its tosser (crashmail)
// and its binkp mailer (binkd) on 127.0.0.1 only, on ports chosen free for this run. Every
// program runs in a process group of its own and is stopped when the test ends, pass or fail.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/door/door_fixtures.h"
#include "tests/door/mailer_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

struct EchoNode {
  std::string name;
  std::string address;  // zone:net/node
  int node;
};
const EchoNode kA{"Alpha Echo BBS", "21:1/100", 100};
const EchoNode kB{"Beta Echo BBS", "21:1/200", 200};

// An FTS-0001 type 2+ packet from one node to another holding one echomail message of the
// area, as another program would send it (built here byte by byte).
std::string PacketBytes(const EchoNode& from, const EchoNode& to, const std::string& area,
                        const std::string& fromName, const std::string& text) {
  auto le = [](std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
  };
  auto zfield = [](std::string& out, const std::string& value, std::size_t size) {
    std::string field = value.substr(0, size - 1);
    field.resize(size, '\0');
    out += field;
  };
  std::string pkt;
  for (unsigned v :
       {unsigned(from.node), unsigned(to.node), 2026u, 11u, 24u, 18u, 5u, 9u, 0u, 2u, 1u, 1u}) {
    le(pkt, v);  // nodes, date (month from 0), baud, type 2, nets
  }
  pkt += '\xfe';  // product code (low): none
  pkt += '\x01';
  zfield(pkt, "", 8);  // no password
  le(pkt, 21);
  le(pkt, 21);
  le(pkt, 0);       // aux net
  le(pkt, 0x0100);  // capability word, byte-swapped copy
  pkt += '\0';
  pkt += '\0';
  le(pkt, 0x0001);  // capability word: type 2+
  le(pkt, 21);
  le(pkt, 21);
  le(pkt, 0);
  le(pkt, 0);
  zfield(pkt, "", 4);
  // The packed message.
  for (unsigned v : {2u, unsigned(from.node), unsigned(to.node), 1u, 1u, 0u, 0u}) {
    le(pkt, v);
  }
  zfield(pkt, "24 Dec 26  18:05:09", 20);
  pkt += "IBBS1LINE" + std::string(1, '\0');
  pkt += fromName + std::string(1, '\0');
  pkt += "InterBBS Oneliner" + std::string(1, '\0');
  pkt += "AREA:" + area + "\r" + text + std::string(1, '\0');
  pkt += std::string(2, '\0');
  return pkt;
}

// One BBS with its echo area, tosser and mailer; the peer is the other one.
class EchoFidoNode {
 public:
  EchoFidoNode(const EchoNode& self, const EchoNode& peer, int port, int peerPort, bool jam)
      : m_Mailer(m_Bbs.dir().Path().string(), peer.address, "fsxnet", port) {
    for (const char* folder :
         {"outbound", "ftn-inbound", "ftn-insecure", "ftn-temp", "bad", "netmail", "echo"}) {
      std::filesystem::create_directories(m_Bbs.dir() / folder);
    }
    const std::string area = File("echo/fsx_dat");
    if (!jam) {
      std::filesystem::create_directories(area);
    }
    m_Bbs.Write("Echomail.Cfg", "ECHOMAIL ON\r\nECHOAREA " + area + "\r\nECHOAREATYPE " +
                                    (jam ? "JAM" : "MSG") + "\r\nECHOADDRESS " + self.address +
                                    "\r\nECHOSOURCE " + self.name +
                                    "\r\nECHOPOST ON\r\n"
                                    "ECHOREAD ON\r\n");
    const std::string me = self.address + ".0";
    const std::string other = peer.address + ".0";
    m_Bbs.Write("crashmail.prefs",
                "SYSOP \"Sysop\"\nLOGFILE \"" + File("crashmail.log") + "\"\nLOGLEVEL 5\n" +
                    "DUPEFILE \"" + File("crashmail.dupes") + "\" 200\nDUPEMODE BAD\n" +
                    "DEFAULTZONE 21\nINBOUND \"" + File("ftn-inbound") + "\"\nOUTBOUND \"" +
                    File("outbound") + "\"\nTEMPDIR \"" + File("ftn-temp") + "\"\nCREATEPKTDIR \"" +
                    File("ftn-temp") + "\"\nPACKETDIR \"" + File("outbound") + "\"\nSTATSFILE \"" +
                    File("crashmail.stats") + "\"\nAKA " + me + "\nDOMAIN \"fsxnet\"\nNODE " +
                    other + " \"\" \"\"\n" + "NETMAIL \"NETMAIL\" " + me + " MSG \"" +
                    File("netmail") + "\"\n" + "AREA \"BAD\" " + me + " MSG \"" + File("bad") +
                    "\"\n" + "AREA \"FSX_DAT\" " + me + (jam ? " JAM \"" : " MSG \"") + area +
                    "\"\nEXPORT " + other + "\n");
    m_Bbs.Write("binkd.cfg", "domain fsxnet " + File("outbound") + " 21\naddress " + self.address +
                                 "@fsxnet\nsysname \"" + self.name +
                                 "\"\nsysop \"Sysop\"\nlocation \"Test\"\n"
                                 "nodeinfo 115200,TCP,BINKP\nlisten 127.0.0.1:" +
                                 std::to_string(port) + "\nbindaddr 127.0.0.1\nlog " +
                                 File("binkd.log") + "\nloglevel 4\nconlog 0\npid-file " +
                                 File("binkd.pid") + "\ninbound " + File("ftn-inbound") +
                                 "\ninbound-nonsecure " + File("ftn-insecure") + "\ntemp-inbound " +
                                 File("ftn-temp") + "\nnode " + peer.address +
                                 "@fsxnet 127.0.0.1:" + std::to_string(peerPort) + " echo-test\n");
  }

  Bbs& Door() { return m_Bbs; }
  std::string File(const std::string& name) { return m_Bbs.dir().File(name); }

  int Crashmail(const std::string& command) { return m_Mailer.Crashmail(command); }
  bool StartMailer(std::unique_ptr<Child>& server) { return m_Mailer.StartMailer(server); }
  testing::AssertionResult CallPeer() { return m_Mailer.CallPeer(); }

 private:
  Bbs m_Bbs;
  FidoMailer m_Mailer;
};

std::string Logs(EchoFidoNode& node) {
  return "crashmail:\n" + testkit::ReadWholeFile(node.File("crashmail.out")) + "\ndoor:\n" +
         node.Door().Read("Quillbrd.Log");
}

class EchomailFidoNet : public ::testing::TestWithParam<bool> {};

TEST_P(EchomailFidoNet, APostCrossesFromAToBThroughTheTosserAndTheMailer) {
  if (!FidoSoftwareInstalled()) {
    GTEST_SKIP() << "crashmail or binkd is not installed: the run over real software is left out";
  }
  // A keeps the area as *.msg: the packaged crashmail misreads JAM headers when it scans them
  // for export. B keeps it in the form the test is for, tossed into by crashmail.
  const bool jam = GetParam();
  const int portA = FreePort();
  const int portB = FreePort();
  ASSERT_GT(portA, 0);
  ASSERT_GT(portB, 0);
  ASSERT_NE(portA, portB);
  EchoFidoNode a(kA, kB, portA, portB, false);
  EchoFidoNode b(kB, kA, portB, portA, jam);

  // A caller on A writes; the door posts it to A's area.
  {
    auto run = a.Door().Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForMenu(*run));
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
    run->Type("Greetings over the echo");
    run->Key(keys::kEnter);
    ASSERT_TRUE(run->ExitsWith(10));
  }
  ASSERT_EQ(a.Crashmail("SCAN"), 0) << Logs(a);
  ASSERT_NE(testkit::ReadWholeFile(a.File("crashmail.out")).find("1 message exported"),
            std::string::npos)
      << Logs(a);
  {
    std::unique_ptr<Child> server;
    ASSERT_TRUE(b.StartMailer(server)) << testkit::ReadWholeFile(b.File("binkd.out"));
    ASSERT_TRUE(a.CallPeer());
    ASSERT_TRUE(WaitForFileText(b.File("binkd.log"), "done (from "));
    server->Stop();
  }
  ASSERT_EQ(b.Crashmail("TOSS"), 0) << Logs(b);

  // A post written straight into B's inbound by another program, in its own form: pipe codes,
  // CR LF, no CHRS, kludges of its own.
  b.Door().Write("ftn-inbound/0badc0de.pkt",
                 PacketBytes(kA, kB, "FSX_DAT", "Zed",
                             "\x01MSGID: 21:1/100 0badc0de\r\x01TZUTC: 0100\r"
                             "Author: |14Zed\r\nSource: |09Other |15Program BBS\r\n"
                             "Oneliner: |12Colours \x1b[1mand\x1b[0m codes|CL\r\n"
                             "--- Other Program 1.0\r * Origin: Other Program BBS (21:1/100)\r"
                             "SEEN-BY: 1/100 1/200\r\x01PATH: 1/100\r"));
  ASSERT_EQ(b.Crashmail("TOSS"), 0) << Logs(b);

  auto maint = b.Door().StartMode("/MAINT");
  ASSERT_NE(maint, nullptr);
  EXPECT_TRUE(maint->ExitsWith(10));
  EXPECT_TRUE(maint->Output().ends_with("You are not currently in a league\r\nReading echo area " +
                                        b.File("echo/fsx_dat") +
                                        "\r\n2 echomail oneliner(s) stored\r\n"))
      << Logs(b) << maint->Output();
  const DataFile wall = b.Door().Data();
  EXPECT_EQ(wall.Text(0), "Greetings over the echo") << Logs(b);
  EXPECT_EQ(ReadUser(b.Door().Read("QuilUser.Dbf"), wall.Writer(0)).name, "Ann Example");
  EXPECT_EQ(wall.Text(1), "Colours and codes");
  EXPECT_EQ(wall.Colour(1), 4);
  EXPECT_EQ(ReadUser(b.Door().Read("QuilUser.Dbf"), wall.Writer(1)).name, "Zed");

  // B's caller sees A's source name in the BBS view.
  auto run = b.Door().Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("b");
  EXPECT_TRUE(run->WaitForText("Alpha Echo BBS"));
  EXPECT_TRUE(run->WaitForText("Other Program BBS"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
}

INSTANTIATE_TEST_SUITE_P(BothForms, EchomailFidoNet, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Jam" : "StoredMessages");
                         });

}  // namespace
}  // namespace doortest
