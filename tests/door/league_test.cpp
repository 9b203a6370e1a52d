// The league as a sysop and a caller meet it: the test report, the maintenance pass without a
// caller, the collection at the start of a call, the BBS view and the send of a new oneliner.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/door/league_fixtures.h"

namespace doortest {
namespace {

namespace keys = testkit::keys;

// Last written a minute ago.
void AgeFile(const std::string& path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const std::string kRule(70, '-');

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Netmail of the BBS that is no league's business.
Bytes ForeignMessage(const std::string& to, int attribute) {
  NetmailMessage message;
  message.from = "Carol";
  message.to = to;
  message.subject = "Lunch";
  message.orig = kAlpha.fido;
  message.dest = kBeta.fido;
  message.attribute = attribute;
  message.text = "\x01MSGID: 2:250/101 77\rSee you at noon.\r";
  return NetmailBytes(message);
}

Bytes BetaWall() {
  DataFile data;
  data.UsesToday(3).TotalMessages(0, 1).ResetMessages(0, 1);
  data.Slot(0, "Written here", 7, 1, 0);
  return data.bytes();
}

Bytes BetaUsers() {
  return UserFile({{"Quillboard", "Quillboard"}, {"Ann Example", "Annie", 0x39, 1}});
}

TEST(LeagueModes, TestReportInAndOutOfALeague) {
  LeagueBbs bbs;
  auto run = bbs.StartMode("/TEST");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output(), "Written results to Results.Txt\r\n");
  EXPECT_EQ(bbs.Read("Results.Txt"),
            "InterBBS Setup\r\n" + kRule + "\r\nYou are involved in League #7\r\n" +
                "Your Outbound Netmail Directory is \"" + bbs.Netmail() + "/\"\r\n" +
                "Your Inbound Files Directory is \"" + bbs.Inbound() + "\"\r\n" +
                "Your mailer setting is \"FrontDoor\"\r\n" + kRule + "\r\n\r\n\r" +
                "Routing Setup\r\n" + kRule + "\r\n" +
                "Unless otherwise specified, all BBS's are routed directly.\r\n" + kRule +
                "\r\n\r\n");

  // A mailer the door does not know: the configuration is not taken. The report of an earlier
  // run is replaced.
  bbs.WriteSystemConfig("BBS.Cfg", kBeta, "FrontDoor ");
  run = bbs.StartMode("-test");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(bbs.Read("Results.Txt"),
            "InterBBS Setup\r\n" + kRule + "\r\nYou are not currently in a league\r\n");
  EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));
}

TEST(LeagueModes, MaintenanceStoresWaitingPacketsWithoutACaller) {
  LeagueBbs bbs;
  bbs.Write("QuilData.Dbf", BetaWall());
  bbs.Write("QuilUser.Dbf", BetaUsers());
  const LeaguePacket fromAlpha = PacketFrom(kAlpha, 0, "Hello from London", "Ann Writer");
  const LeaguePacket fromGamma = PacketFrom(kGamma, 2, "Bonjour\x1b[2J", "Zoe");
  bbs.WriteMessage("5.msg", MessageFrom(kAlpha, fromAlpha));
  bbs.WriteMessage("7.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Damaged", "Eve"), false));
  // Written a minute ago: no tosser is still at it, so the bad checksum is the message's own.
  AgeFile(bbs.Netmail() + "/7.msg");
  bbs.WriteMessage("9.msg", MessageFrom(kGamma, fromGamma));
  // Tossers pass duplicates on: the same message again.
  bbs.WriteMessage("12.msg", MessageFrom(kAlpha, fromAlpha));
  // What the league leaves alone: the sysop's netmail, a message read already, a huge file.
  const Bytes forSysop = ForeignMessage("Sysop", 0x0101);
  const Bytes received = ForeignMessage("QUILLBOARD", 0x0185);
  const Bytes huge(1 << 20, 'x');
  bbs.WriteMessage("3.msg", forSysop);
  bbs.WriteMessage("4.msg", received);
  bbs.WriteMessage("20.msg", huge);

  auto run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  // Plain text on a pipe: each message's line ends, none is overwritten.
  EXPECT_EQ(run->Output(),
            "Checking Netmail for InterBBS messages\r\n\n"
            "Processing InterBBS message (BBS   1 -> BBS   2)\r\n"
            "Processing InterBBS message (BBS   1 -> BBS   2)\r\n"
            "Processing InterBBS message (BBS   3 -> BBS   2)\r\n"
            "Processing InterBBS message (BBS   1 -> BBS   2)\r\n");

  // The refused ones are kept, under names no scan reads.
  EXPECT_EQ(bbs.MessageNames(),
            (std::vector<std::string>{"12.bad", "20.msg", "3.msg", "4.msg", "7.bad"}));
  EXPECT_EQ(bbs.ReadMessage("12.bad"), MessageFrom(kAlpha, fromAlpha));
  EXPECT_EQ(bbs.ReadMessage("3.msg"), forSysop);
  EXPECT_EQ(bbs.ReadMessage("4.msg"), received);
  EXPECT_EQ(bbs.ReadMessage("20.msg"), huge);

  const DataFile data = bbs.Data();
  EXPECT_EQ(data.UsesToday(), 3);  // no use counted without a caller
  EXPECT_EQ(data.TotalMessages(0), 3);
  EXPECT_EQ(data.Text(0), "Written here");
  // Slot 0 of the league is stored under this BBS's own slot; control characters are blanks.
  EXPECT_EQ(data.Text(1), "Hello from London");
  EXPECT_EQ(data.Bbs(1), 1);
  EXPECT_EQ(data.Writer(1), 2);
  EXPECT_EQ(data.Colour(1), 12);
  EXPECT_EQ(data.SlotTime(1).hundredths, 44);
  EXPECT_EQ(data.Text(2), "Bonjour [2J");
  EXPECT_EQ(data.Bbs(2), 2);
  EXPECT_EQ(data.Writer(2), 3);

  const Bytes users = bbs.Read("QuilUser.Dbf");
  ASSERT_EQ(UserCount(users), 4);
  const StoredUser writer = ReadUser(users, 2);
  EXPECT_TRUE(writer.crcOk);
  EXPECT_EQ(writer.name, "Ann Writer");
  EXPECT_EQ(writer.rights, testkit::kNewUserRights);
  EXPECT_EQ(writer.messages, 1);
  EXPECT_EQ(writer.lastWriteDate.day, 7);
  EXPECT_EQ(writer.lastWriteTime.hour, 21);
  EXPECT_EQ(ReadUser(users, 3).name, "Zoe");

  EXPECT_EQ(bbs.Log(), (std::vector<std::string>{
                           "Processing InterBBS oneliner",
                           "Oneliner written to database",
                           "User record updated",
                           "Error: InterBBS message damaged (checksum wrong)",
                           "InterBBS message 7.msg kept as " + bbs.Netmail() + "/7.bad",
                           "Processing InterBBS oneliner",
                           "Oneliner written to database",
                           "User record updated",
                           "Processing InterBBS oneliner",
                           "Error: InterBBS oneliner already on the wall",
                           "InterBBS message 12.msg kept as " + bbs.Netmail() + "/12.bad",
                           "Warning: 2 refused InterBBS messages kept in " + bbs.Netmail() +
                               " (*.bad) - remove them when read",
                       }));
}

TEST(LeagueModes, MaintenanceOnAFreshDoorDirectoryStartsTheDataFiles) {
  LeagueBbs bbs;
  auto run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output(),
            "Checking Netmail for InterBBS messages\r\n\nNo new InterBBS messages\r\n");
  EXPECT_FALSE(bbs.dir().Exists("QuilData.Dbf"));

  bbs.WriteMessage("2.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "First", "Ann Writer")));
  run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(bbs.Data().Text(0), "First");
  EXPECT_EQ(bbs.Data().Writer(0), 1);
  // The door's own user opens the new user file, as a first call would make it.
  const Bytes users = bbs.Read("QuilUser.Dbf");
  EXPECT_EQ(ReadUser(users, 0).name, "Quillboard");
  EXPECT_EQ(ReadUser(users, 1).name, "Ann Writer");
}

TEST(LeagueModes, MaintenanceKeepsDataFilesItCannotLoadAndTheirNetmail) {
  struct Case {
    const char* name;
    std::function<void(LeagueBbs&)> damage;
    const char* logLine;
  };
  const Case cases[] = {
      {"the wall is a folder",
       [](LeagueBbs& bbs) {
         std::filesystem::remove(bbs.dir() / "QuilData.Dbf");
         std::filesystem::create_directory(bbs.dir() / "QuilData.Dbf");
       },
       "Error: Reading quildata.dbf failed - the file is kept as it is"},
      {"an old user file",
       [](LeagueBbs& bbs) {
         bbs.Write("QuilUser.Dbf", UserFile({{"Quillboard", ""}}, 1));
       },
       "Error: quiluser.dbf is of another revision - the file is kept as it is (run "
       "quillboard-updater)"},
      {"a user file too short for its revision",
       [](LeagueBbs& bbs) { bbs.Write("QuilUser.Dbf", BetaUsers().substr(0, 50)); },
       "Error: Reading quiluser.dbf failed - the file is kept as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeagueBbs bbs;
    bbs.Write("QuilData.Dbf", BetaWall());
    bbs.Write("QuilUser.Dbf", BetaUsers());
    c.damage(bbs);
    const Bytes users = bbs.Read("QuilUser.Dbf");
    const Bytes message = MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Wait for me", "Ann"));
    bbs.WriteMessage("2.msg", message);

    auto run = bbs.StartMode("/MAINT");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ExitsWith(12));
    EXPECT_EQ(run->Output(),
              "Error: Can not load QuilData.Dbf and QuilUser.Dbf - no InterBBS messages collected "
              "(see Quillbrd.Log)\r\n");
    EXPECT_EQ(bbs.Log(), std::vector<std::string>{c.logLine});
    EXPECT_EQ(bbs.ReadMessage("2.msg"), message);
    EXPECT_EQ(bbs.Read("QuilUser.Dbf"), users);
  }
}

TEST(LeagueModes, MaintenanceOutsideTheLeagueLeavesTheNetmail) {
  LeagueBbs bbs;
  // The name differs from the node list's: this BBS is not found there.
  bbs.WriteSystemConfig("BBS.Cfg", LeagueMember{"Beta Board", kBeta.address, kBeta.fido});
  const Bytes message = MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Wait for me", "Ann"));
  bbs.WriteMessage("2.msg", message);
  auto run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  const std::string notListed =
      "Error: this BBS is not in the node list: BBS.Cfg (\"" + bbs.dir().File("BBS.Cfg") +
      "\") names \"Beta Board\" on line 2 and \"2:250/102\" on line 3, and no entry of "
      "InterBBS.Cfg has both (letter case and blanks count)";
  const std::string sameAddress = "InterBBS.Cfg entry 2 is \"Beta BBS\" at \"2:250/102\"";
  EXPECT_EQ(run->Output(),
            notListed + "\r\n" + sameAddress + "\r\nYou are not currently in a league\r\n");
  EXPECT_EQ(bbs.ReadMessage("2.msg"), message);
  // The test report says the same on the console; Results.Txt keeps its three lines.
  run = bbs.StartMode("/TEST");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output(),
            "Written results to Results.Txt\r\n" + notListed + "\r\n" + sameAddress + "\r\n");
  EXPECT_EQ(bbs.Read("Results.Txt"),
            "InterBBS Setup\r\n" + kRule + "\r\nYou are not currently in a league\r\n");

  std::filesystem::remove(bbs.dir() / "InterBBS.Cfg");
  bbs.Write("Quillbrd.Log", Bytes());
  run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  const std::string missing =
      "InterBBS.Cfg (\"" + bbs.dir().File("InterBBS.Cfg") + "\") does not exist";
  EXPECT_EQ(run->Output(), "Error: Can not open InterBBS.Cfg\r\n" + missing +
                               "\r\nYou are not currently in a league\r\n");
  EXPECT_EQ(bbs.Log(), (std::vector<std::string>{"Error: Can not open InterBBS.Cfg", missing}));
  EXPECT_EQ(bbs.ReadMessage("2.msg"), message);
}

// In local mode the caller is the sysop at the BBS's own terminal, the local view: the progress
// lines of the collection show there.
TEST(LeagueCall, LocalCallShowsTheProgressOfTheCollection) {
  LeagueBbs bbs;
  bbs.Write("QuilUser.Dbf", BetaUsers());
  bbs.WriteMessage("2.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Hello from London", "Al")));
  auto run = bbs.StartWithArgs({"/LOCAL"});
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  EXPECT_TRUE(run->WaitForText("Hello from London"));
  EXPECT_NE(run->Output().find("Checking Netmail for InterBBS messages"), std::string::npos);
  EXPECT_NE(run->Output().find("Processing InterBBS message (BBS   1 -> BBS   2)"),
            std::string::npos);
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
}

// What cron or a timer runs: nothing printed when all is well, the errors on standard error
// (and in the log) when not.
TEST(LeagueModes, QuietMaintenancePrintsOnlyItsErrors) {
  LeagueBbs bbs;
  auto run = bbs.StartMode(std::vector<std::string>{"/QUIET", "/MAINT"});
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output(), "");
  EXPECT_EQ(run->Log(), "");

  // A message stored and one refused: the refusal reaches standard error.
  bbs.WriteMessage("2.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Quietly", "Ann Writer")));
  LeaguePacket otherLeague = PacketFrom(kAlpha, 0, "Elsewhere", "Eve");
  otherLeague.league = 8;
  bbs.WriteMessage("3.msg", MessageFrom(kAlpha, otherLeague));
  run = bbs.StartMode(std::vector<std::string>{"/MAINT", "/QUIET"});
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output(), "");
  EXPECT_EQ(run->Log(), "Error: InterBBS re-routing not supported\r\n");
  EXPECT_EQ(bbs.Data().Text(0), "Quietly");

  // Data files that cannot be loaded: status 12, the lines on standard error and in the log.
  bbs.Write("QuilUser.Dbf", BetaUsers().substr(0, 50));
  bbs.Write("Quillbrd.Log", Bytes());
  bbs.WriteMessage("4.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Wait", "Ann Writer")));
  run = bbs.StartMode(std::vector<std::string>{"/QUIET", "/MAINT"});
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(12));
  EXPECT_EQ(run->Output(), "");
  EXPECT_EQ(run->Log(),
            "Error: Reading quiluser.dbf failed - the file is kept as it is\r\n"
            "Error: Can not load QuilData.Dbf and QuilUser.Dbf - no InterBBS messages collected "
            "(see Quillbrd.Log)\r\n");
  EXPECT_EQ(bbs.Log(), std::vector<std::string>{
                           "Error: Reading quiluser.dbf failed - the file is kept as it is"});

  // A BBS in no league that runs /MAINT for its echomail wall: no BBS.Cfg is no error there.
  {
    LeagueBbs echoOnly;
    std::filesystem::remove(echoOnly.dir() / "BBS.Cfg");
    std::filesystem::create_directory(echoOnly.dir() / "echo");
    echoOnly.Write("Echomail.Cfg", "ECHOMAIL ON\r\nECHOAREA " + echoOnly.dir().File("echo") +
                                       "\r\nECHOADDRESS 2:250/102\r\nECHOPOST ON\r\n");
    auto quiet = echoOnly.StartMode(std::vector<std::string>{"/QUIET", "/MAINT"});
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->ExitsWith(10));
    EXPECT_EQ(quiet->Output(), "");
    EXPECT_EQ(quiet->Log(), "");
  }

  // Outside the league: why, on standard error.
  std::filesystem::remove(bbs.dir() / "BBS.Cfg");
  run = bbs.StartMode(std::vector<std::string>{"/QUIET", "/MAINT"});
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(run->Output(), "");
  EXPECT_EQ(run->Log(), "Error: Can not open BBS.Cfg\r\nBBS.Cfg (\"" + bbs.dir().File("BBS.Cfg") +
                            "\") does not exist\r\n");
}

TEST(LeagueCall, StartCollectsTheNetmailAndTheBbsViewNamesTheLeague) {
  LeagueBbs bbs;
  DataFile data;
  data.UsesToday(1).TotalMessages(0, 3);
  data.Slot(0, "Written here", 7, 1, 0)
      .Slot(1, "From Gamma", 7, 1, 2)
      .Slot(2, "Lost node", 7, 1, 9);
  bbs.Write("QuilData.Dbf", data.bytes());
  bbs.Write("QuilUser.Dbf", BetaUsers());
  bbs.WriteMessage("2.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Hello from London", "Al")));

  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  EXPECT_TRUE(run->WaitForText("Hello from London"));
  // The league's banner reaches the caller; the progress lines are the sysop's alone.
  EXPECT_NE(run->Output().find("InterBBS Mode Active - League 7"), std::string::npos);
  EXPECT_NE(run->Output().find("Beta BBS (2:250/102)"), std::string::npos);
  EXPECT_EQ(run->Output().find("Checking Netmail"), std::string::npos);
  EXPECT_TRUE(bbs.MessageNames().empty());

  run->Type("b");
  for (const char* name : {"Beta BBS", "Gamma BBS", "Unknown BBS", "Alpha BBS"}) {
    EXPECT_TRUE(run->WaitForText(name)) << name;
  }
  EXPECT_FALSE(run->Screen().Contains("The Test Board"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(bbs.Data().Bbs(3), 1);
  const std::vector<std::string> log = bbs.Log();
  EXPECT_TRUE(Contains(log, "Processing InterBBS oneliner"));
  EXPECT_TRUE(Contains(log, "Warning: No transfer protocols loaded"));
}

TEST(LeagueCall, NewOnelinerGoesToEveryOtherBbsWhenTheCallerMaySend) {
  for (const bool maySend : {true, false}) {
    SCOPED_TRACE(maySend ? "may send" : "may not send");
    LeagueBbs bbs;
    bbs.Write(
        "QuilUser.Dbf",
        UserFile({{"Quillboard", "Quillboard"},
                  {"Ann Example", "Annie", static_cast<std::uint8_t>(maySend ? 0x39 : 0x19)}}));
    auto run = bbs.Start();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->WaitForText(kMenuPrompt));
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("Enter your Oneliner below"));
    run->Type("League wide");
    run->Key(keys::kEnter);
    ASSERT_TRUE(run->ExitsWith(10));
    EXPECT_EQ(bbs.Data().Text(0), "League wide");
    if (!maySend) {
      EXPECT_TRUE(bbs.MessageNames().empty());
      EXPECT_FALSE(Contains(bbs.Log(), "Sending InterBBS oneliner"));
      continue;
    }
    EXPECT_TRUE(Contains(bbs.Log(), "Sending InterBBS oneliner"));
    // An empty netmail folder starts at 2: tossers keep 1.msg for themselves.
    ASSERT_EQ(bbs.MessageNames(), (std::vector<std::string>{"2.msg", "3.msg"}));
    const struct {
      const char* file;
      const LeagueMember* to;
      int slot;
    } sent[] = {{"2.msg", &kAlpha, 0}, {"3.msg", &kGamma, 2}};
    for (const auto& s : sent) {
      SCOPED_TRACE(s.file);
      const NetmailMessage message = ReadNetmail(bbs.ReadMessage(s.file));
      EXPECT_EQ(message.from, "QUILLBOARD");
      EXPECT_EQ(message.to, "QUILLBOARD");
      EXPECT_EQ(message.subject, "Inter-BBS Door Message");
      EXPECT_EQ(message.orig, kBeta.fido);
      EXPECT_EQ(message.dest, s.to->fido);
      EXPECT_EQ(message.attribute, 0x0181);
      bool checksumOk = false;
      const LeaguePacket packet = ReadPacket(DecodePayload(message.text), &checksumOk);
      EXPECT_TRUE(checksumOk);
      EXPECT_EQ(packet.command, 1);
      EXPECT_EQ(packet.league, 7);
      EXPECT_EQ(packet.sourceSlot, 1);
      EXPECT_EQ(packet.sourceAddress, kBeta.address);
      EXPECT_EQ(packet.destinationSlot, s.slot);
      EXPECT_EQ(packet.destinationAddress, s.to->address);
      EXPECT_EQ(packet.text, "League wide");
      // The caller's name from the BBS, not the handle.
      EXPECT_EQ(packet.writer, "Ann Example");
      EXPECT_EQ(packet.date.year, bbs.Data().SlotDate(0).year);
      EXPECT_EQ(packet.time.second, bbs.Data().SlotTime(0).second);
    }
    // Gamma is a point in another zone.
    const std::string toGamma = ReadNetmail(bbs.ReadMessage("3.msg")).text;
    EXPECT_EQ(toGamma.rfind("\x01TOPT 2\r\x01INTL 1:100/5 2:250/102\r\x01MSGID: 2:250/102 ", 0), 0u)
        << toGamma;
  }
}

TEST(LeagueCall, BbsConfigFileNameNamesTheSystemFileForCallersOnly) {
  LeagueBbs bbs(kBeta, Caller(), "BBSCONFIGFILENAME League.Cfg\r\n");
  std::filesystem::rename(bbs.dir() / "BBS.Cfg", bbs.dir() / "League.Cfg");
  bbs.WriteMessage("2.msg", MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Renamed", "Al")));
  auto run = bbs.Start();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->WaitForText(kMenuPrompt));
  EXPECT_TRUE(run->WaitForText("Renamed"));
  run->Type("n");
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_FALSE(Contains(bbs.Log(), "Error: Can not open BBS.Cfg"));

  // The league modes read no configuration file: BBS.Cfg or nothing.
  run = bbs.StartMode("/TEST");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_NE(bbs.Read("Results.Txt").find("You are not currently in a league"), std::string::npos);
}

}  // namespace
}  // namespace doortest

namespace doortest {
namespace {

TEST(LeagueExamples, BothSidesOfTheSampleLeagueAreMembersWithTheirCommentsIgnored) {
  const std::filesystem::path examples =
      std::filesystem::path(QUILLBOARD_SOURCE_DIR) / "examples" / "league";
  for (const char* side : {"quill-point", "harbour-lights"}) {
    SCOPED_TRACE(side);
    LeagueBbs bbs;
    bbs.Write("InterBBS.Cfg", testkit::ReadWholeFile(examples / "InterBBS.Cfg"));
    // The sample's own folders, in the scratch directory.
    std::string system = testkit::ReadWholeFile(examples / side / "BBS.Cfg");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"/var/spool/ftn/inb", bbs.Inbound()},
          {"/srv/bbs/doors/quillboard/netmail", bbs.Netmail()}}) {
      const std::size_t at = system.find(from + "\r\n");
      ASSERT_NE(at, std::string::npos) << from;
      system.replace(at, from.size(), to);
    }
    bbs.Write("BBS.Cfg", system);
    auto run = bbs.StartMode("/TEST");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ExitsWith(10));
    EXPECT_EQ(run->Output(), "Written results to Results.Txt\r\n");
    EXPECT_NE(bbs.Read("Results.Txt").find("You are involved in League #7\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace doortest

namespace doortest {
namespace {

// The door directory on a small file system of its own (a tmpfs, which needs root), filled up
// on demand. Its files are copied in when it is mounted over the directory.
class FullDisk {
 public:
  explicit FullDisk(const std::filesystem::path& dir) : m_Dir(dir) {
    std::map<std::string, Bytes> files;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.is_directory())
        folders.push_back(std::filesystem::relative(entry.path(), dir));
      else if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), dir).string()] =
            testkit::ReadWholeFile(entry.path());
    }
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
      return;
    m_Mounted = true;
    for (const std::filesystem::path& folder : folders)
      std::filesystem::create_directories(dir / folder);
    for (const auto& [name, bytes] : files) {
      std::filesystem::create_directories((dir / name).parent_path());
      std::ofstream(dir / name, std::ios::binary) << bytes;
    }
  }
  ~FullDisk() {
    if (m_Mounted)
      ::umount2(m_Dir.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return m_Mounted; }
  // Takes every free block.
  void Fill() {
    const int fd = ::open((m_Dir / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }
  void Free() { ::unlink((m_Dir / "filler").c_str()); }

 private:
  std::filesystem::path m_Dir;
  bool m_Mounted = false;
};

// /MAINT with packets waiting on a full disk: nothing stored, no message lost, one "Error: "
// line for each; once there is room again the next run stores them all, once.
TEST(LeagueModes, MaintenanceOnAFullDiskLosesNothing) {
  LeagueBbs bbs;
  bbs.Write("QuilData.Dbf", BetaWall());
  bbs.Write("QuilUser.Dbf", BetaUsers());
  // A log of earlier runs, with room in its last block.
  bbs.Write("Quillbrd.Log", "> 09:00:00  Earlier run\r\n");
  FullDisk disk(bbs.dir().Path());
  if (!disk.Mounted())
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root): the full-disk run is left out";
  const std::vector<Bytes> messages = {
      MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "One", "Ann Example")),  // a writer known
      MessageFrom(kAlpha, PacketFrom(kAlpha, 0, "Two", "Nina New")),     // a new one
      MessageFrom(kGamma, PacketFrom(kGamma, 2, "Three", "Zed New")),
  };
  for (std::size_t i = 0; i < messages.size(); ++i)
    bbs.WriteMessage(std::to_string(i + 2) + ".msg", messages[i]);
  const Bytes wallBefore = bbs.Read("QuilData.Dbf");
  const Bytes usersBefore = bbs.Read("QuilUser.Dbf");
  const std::size_t logBefore = bbs.Log().size();
  disk.Fill();

  auto run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_EQ(bbs.Read("QuilData.Dbf"), wallBefore);
  // Nobody credited (a new writer may have found room for their record).
  const Bytes usersFull = bbs.Read("QuilUser.Dbf");
  for (int i = 0; i < UserCount(usersFull); ++i)
    EXPECT_EQ(ReadUser(usersFull, i).messages,
              i < UserCount(usersBefore) ? ReadUser(usersBefore, i).messages : 0);
  // Every message is still there, byte for byte, under its own name.
  EXPECT_EQ(bbs.MessageNames(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
  for (std::size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(bbs.ReadMessage(std::to_string(i + 2) + ".msg"), messages[i]);
  std::vector<std::string> log = bbs.Log();
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(logBefore));
  ASSERT_EQ(log.size(), 2 * messages.size()) << testing::PrintToString(log);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(log[2 * i], "Processing InterBBS oneliner");
    EXPECT_TRUE(log[2 * i + 1] == "Error: Could not add InterBBS oneliner" ||
                log[2 * i + 1] == "Error: Could not add InterBBS user")
        << log[2 * i + 1];
  }

  disk.Free();
  run = bbs.StartMode("/MAINT");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ExitsWith(10));
  EXPECT_TRUE(bbs.MessageNames().empty());
  const DataFile data = bbs.Data();
  EXPECT_EQ(data.TotalMessages(0), 4);
  EXPECT_EQ(data.Text(1), "One");
  EXPECT_EQ(data.Text(2), "Two");
  EXPECT_EQ(data.Text(3), "Three");
  const Bytes users = bbs.Read("QuilUser.Dbf");
  EXPECT_EQ(UserCount(users), 4);
  EXPECT_EQ(ReadUser(users, 1).messages, 2);
  EXPECT_EQ(ReadUser(users, 2).name, "Nina New");
  EXPECT_EQ(ReadUser(users, 2).messages, 1);
}

}  // namespace
}  // namespace doortest
