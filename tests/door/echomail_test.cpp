// The echomail wall as a sysop meets it: an echo area of *.msg files beside the door directory,
// posts in it as other programs write them, the door reading them at a call's start and in
// /MAINT, and the caller's oneliner posted to it.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/door_fixtures.h"
#include "tests/support/league_bytes.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;
using testkit::NetmailBytes;
using testkit::NetmailMessage;
using testkit::ReadNetmail;

constexpr const char* kEchoConfig =
    "; the echomail wall of the test\r\n"
    "ECHOMAIL ON\r\nECHOAREA fsx_dat\r\nECHOAREATYPE MSG\r\nECHOADDRESS 21:1/100\r\n"
    "ECHOSOURCE Quill Test BBS\r\nECHOORIGIN The Quill Test Board\r\nECHOPOST ON\r\n"
    "ECHOREAD ON\r\n";

// An echomail message as a tosser leaves it in a *.msg area.
NetmailMessage EchoPost(const std::string& body, const std::string& msgid,
                        const std::string& to = "IBBS1LINE") {
  NetmailMessage message;
  message.from = "Someone";
  message.to = to;
  message.subject = "InterBBS Oneliner";
  message.dateTime = "24 Dec 26  18:05:09";
  message.orig = {21, 3, 110, 0};
  message.dest = {0, 0, 0, 0};
  message.attribute = 0;
  message.text = (msgid.empty() ? "" : "\x01MSGID: " + msgid + "\r") +
                 "\x01"
                 "CHRS: CP437 2\r" +
                 body + "--- Mystic BBS v1.12\r * Origin: Far Away (21:3/110)\rSEEN-BY: 1/100\r";
  return message;
}

std::string Fields(const std::string& author, const std::string& source, const std::string& text) {
  return "Author: " + author + "\rSource: " + source + "\rOneliner: " + text + "\r";
}

class EchomailDoor : public ::testing::Test {
 protected:
  EchomailDoor() {
    std::filesystem::create_directories(m_Bbs.dir() / "fsx_dat");
    m_Bbs.Write("Echomail.Cfg", kEchoConfig);
  }
  // 1.msg is the tosser's high-water mark: posts start at 2.
  void Put(int number, const NetmailMessage& message) {
    m_Bbs.Write("fsx_dat/" + std::to_string(number) + ".msg", NetmailBytes(message));
  }
  std::vector<std::string> AreaNames() const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(const_cast<Bbs&>(m_Bbs).dir() / "fsx_dat")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_Bbs.Log()) {
      if (line.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::unique_ptr<testkit::ProgramRun> Maint() { return m_Bbs.StartMode("/MAINT"); }

  Bbs m_Bbs;
};

TEST_F(EchomailDoor, PostsOfOtherProgramsReachTheWallAtTheCallsStart) {
  Put(2, EchoPost(Fields("Jane Doe", "|09Far |15Away", "|12Hello from \x1b[1mfar\x1b[0m away"),
                  "21:3/110 5a1b2c3d"));
  NetmailMessage utf8 =
      EchoPost(Fields("Jos\xc3\xa9", "Caf\xc3\xa9 BBS", "na\xc3\xafve \xe2\x82\xac"), "21:4/2 1");
  utf8.text.replace(utf8.text.find("CP437 2"), 7, "UTF-8 4");
  Put(3, utf8);
  auto run = m_Bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  EXPECT_TRUE(run->WaitForText("Hello from far away"));
  run->Type("b");
  EXPECT_TRUE(run->WaitForText("Far Away"));
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));

  const DataFile wall = m_Bbs.Data();
  EXPECT_EQ(wall.TotalMessages(0), 2);
  EXPECT_EQ(wall.Text(0), "Hello from far away");
  EXPECT_EQ(wall.Colour(0), 4);
  EXPECT_EQ(wall.Text(1), "na\x8bve ?");
  EXPECT_GE(wall.Bbs(0), 1000);
  EXPECT_EQ(wall.SlotDate(0).year, 2026);
  EXPECT_EQ(wall.SlotDate(0).month, 12);
  EXPECT_EQ(ReadUser(m_Bbs.Read("QuilUser.Dbf"), wall.Writer(0)).name, "Jane Doe");
  EXPECT_TRUE(Logged("Processing echomail oneliner (message 2 by Jane Doe at Far Away)"));
  // Nothing read goes back to the area.
  EXPECT_EQ(AreaNames(), (std::vector<std::string>{"2.msg", "3.msg"}));

  // The next call reads nothing again.
  auto again = m_Bbs.Start();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(WaitForMenu(*again));
  again->Type("n");
  ASSERT_TRUE(again->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().TotalMessages(0), 2);
}

TEST_F(EchomailDoor, TheCallersOnelinerIsPostedToTheArea) {
  auto run = m_Bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("y");
  ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
  run->Type("Posted to the echo");
  run->Key(keys::kEnter);
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().Text(0), "Posted to the echo");

  const std::vector<std::string> names = AreaNames();
  ASSERT_EQ(names.size(), 1u);
  const NetmailMessage posted = ReadNetmail(m_Bbs.Read("fsx_dat/" + names[0]));
  EXPECT_EQ(posted.from, "Ann Example");
  EXPECT_EQ(posted.to, "IBBS1LINE");
  EXPECT_EQ(posted.subject, "InterBBS Oneliner");
  EXPECT_EQ(posted.attribute & 0x0108, 0x0100);  // local, not yet sent
  EXPECT_NE(posted.text.find("\x01MSGID: 21:1/100 "), std::string::npos) << posted.text;
  EXPECT_NE(posted.text.find("\x01"
                             "CHRS: CP437 2\r"),
            std::string::npos);
  EXPECT_NE(posted.text.find("Author: Ann Example\rSource: Quill Test BBS\r"
                             "Oneliner: |07Posted to the echo\r"),
            std::string::npos)
      << posted.text;
  EXPECT_NE(posted.text.find("\r--- QUILLBOARD v2.00\r * Origin: The Quill Test Board "
                             "(21:1/100)\r"),
            std::string::npos);
  EXPECT_TRUE(Logged("Echomail oneliner posted to fsx_dat as message"));

  // Read back by this BBS, its own post is not a second line.
  auto maint = Maint();
  ASSERT_NE(maint, nullptr);
  EXPECT_TRUE(maint->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().TotalMessages(0), 1);
}

TEST_F(EchomailDoor, MaintStoresThePostsOutsideAnyLeague) {
  Put(2, EchoPost(Fields("Jane Doe", "Far Away", "one"), "21:3/110 1"));
  Put(3, EchoPost(Fields("Jane Doe", "Far Away", "one"), "21:3/110 1"));  // tossed twice
  auto maint = Maint();
  ASSERT_NE(maint, nullptr);
  EXPECT_TRUE(maint->ExitsWith(10));
  // After the league's lines (this BBS is in none), the echo area's.
  EXPECT_TRUE(
      maint->Output().ends_with("You are not currently in a league\r\n"
                                "Reading echo area fsx_dat\r\n"
                                "1 echomail oneliner(s) stored\r\n"))
      << maint->Output();
  EXPECT_EQ(m_Bbs.Data().TotalMessages(0), 1);
  EXPECT_TRUE(Logged("Warning: Echomail message 3 skipped - MSGID 21:3/110 1 already stored"));
}

TEST_F(EchomailDoor, HostilePostsEndWithALogLineAndNothingStoredThatShouldNotBe) {
  std::string flood = "Author: Spam\rSource: Spam BBS\r";
  for (int i = 0; i < 3000; ++i) {
    flood += "Oneliner: spam " + std::to_string(i) + "\r";
  }
  Put(2, EchoPost(flood, "21:6/6 1"));
  Put(3, EchoPost(Fields("Big", "Big BBS", std::string(1 << 20, 'x')), "21:6/6 2"));
  const std::string esc = "\x1b[2J\x1b]0;owned\x07|CL|PA\x0c";
  Put(4, EchoPost(Fields(esc + "Eve", esc + "Evil BBS", esc + "clean text"), "21:6/6 3"));
  Put(5, EchoPost("Source: Nobody\rOneliner: no author\r", "21:6/6 4"));
  Put(6, EchoPost("", "21:6/6 5"));
  Put(7, EchoPost(Fields("A", "B", "not for the wall"), "21:6/6 6", "All"));
  auto maint = Maint();
  ASSERT_NE(maint, nullptr);
  EXPECT_TRUE(maint->ExitsWith(10));

  const DataFile wall = m_Bbs.Data();
  EXPECT_EQ(wall.TotalMessages(0), 11);  // ten lines of the flood and the clean one
  EXPECT_EQ(wall.Text(9), "spam 9");
  EXPECT_EQ(wall.Text(10), "clean text");
  EXPECT_EQ(ReadUser(m_Bbs.Read("QuilUser.Dbf"), wall.Writer(10)).name, "Eve");
  for (int slot = 0; slot < 11; ++slot) {
    for (const char c : wall.Text(slot)) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << slot;
    }
  }
  EXPECT_TRUE(Logged("Warning: Echomail message 2: only its first 10 lines stored, 2990 dropped"));
  EXPECT_TRUE(Logged("Warning: Echomail message 5 skipped - no Author"));
  EXPECT_TRUE(Logged("Warning: Echomail message 6 skipped - empty body"));
  EXPECT_TRUE(Logged("Warning: Echomail message 7 skipped - not addressed to IBBS1LINE"));
  EXPECT_TRUE(Logged("Warning: Echomail message 3 skipped - too large or damaged to read"));
}

// /MAINT killed at random moments while it stores the area's posts, batch after batch: in the
// end every post is on the wall once, counted once and credited once.
TEST_F(EchomailDoor, AKilledReadLosesAndDoublesNothing) {
  std::mt19937 random(1996);
  constexpr int kRounds = 25;
  constexpr int kPerRound = 130;  // two batches of the door's reading
  int number = 2;
  int killed = 0, betweenBatches = 0;
  auto lastRead = [this] {
    const Bytes state = m_Bbs.Read("QuilEcho.Dbf");
    return state.size() >= 32 ? static_cast<int>(GetLe(state, 16, 4)) : 0;
  };
  // The kill falls anywhere in a run as long as the last whole one took.
  auto runTime = std::chrono::microseconds(100000);
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kPerRound; ++i, ++number) {
      Put(number, EchoPost(Fields("Writer " + std::to_string(number % 5), "Far Away",
                                  "post " + std::to_string(number)),
                           "21:3/110 " + std::to_string(number)));
    }
    const int before = lastRead();
    auto victim = Maint();
    ASSERT_NE(victim, nullptr);
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % static_cast<unsigned>(runTime.count() + 1)));
    if (!victim->HasExited()) {
      victim->Signal(SIGKILL);
      ++killed;
    }
    victim->WaitForExit();
    const int after = lastRead();
    betweenBatches += after != before && after != number - 1 ? 1 : 0;
    const auto start = std::chrono::steady_clock::now();
    auto rest = Maint();
    ASSERT_NE(rest, nullptr);
    ASSERT_TRUE(rest->ExitsWith(10));
    if (after == before) {
      runTime = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
    }
    const DataFile wall = m_Bbs.Data();
    const int stored = kPerRound * (round + 1);
    ASSERT_EQ(wall.TotalMessages(0), stored) << "round " << round;
    for (int slot = 0; slot < 50; ++slot) {
      ASSERT_EQ(wall.Text(slot), "post " + std::to_string(number - 50 + slot)) << slot;
    }
    const std::string users = m_Bbs.Read("QuilUser.Dbf");
    int credited = 0;
    for (int user = 0; user < UserCount(users); ++user) {
      credited += ReadUser(users, user).messages;
    }
    ASSERT_EQ(credited, stored) << "round " << round;
    ASSERT_EQ(lastRead(), number - 1);
  }
  std::printf("echomail reads killed: %d of %d, %d of them between two batches\n", killed, kRounds,
              betweenBatches);
}

TEST_F(EchomailDoor, TestReportShowsTheEchoSetUp) {
  auto test = m_Bbs.StartMode("/TEST");
  ASSERT_NE(test, nullptr);
  ASSERT_TRUE(test->ExitsWith(10));
  const std::string rule(70, '-');
  EXPECT_EQ(m_Bbs.Read("Results.Txt"),
            "InterBBS Setup\r\n" + rule +
                "\r\nYou are not currently in a league\r\n"
                "Echomail Setup\r\n" +
                rule +
                "\r\nYour echo area is \"fsx_dat\" (MSG)\r\n"
                "Your echomail address is 21:1/100\r\nPosting oneliners to the area is on\r\n"
                "Reading the area onto the wall is on\r\nMessages read so far: up to number 0\r\n" +
                rule + "\r\n");
}

TEST_F(EchomailDoor, AnUnusableSetUpIsLoggedAndTheWallGoesOn) {
  m_Bbs.Write("Echomail.Cfg", "ECHOMAIL ON\r\nECHOAREA fsx_dat\r\nECHOREAD ON\r\n");
  Put(2, EchoPost(Fields("A", "B", "never read"), "21:3/110 1"));
  auto run = m_Bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitForMenu(*run));
  run->Type("n");
  ASSERT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(m_Bbs.Data().TotalMessages(0), 0);
  EXPECT_TRUE(Logged("Error: Echomail.Cfg: ECHOADDRESS is no address (zone:net/node)"));
}

}  // namespace
}  // namespace doortest
