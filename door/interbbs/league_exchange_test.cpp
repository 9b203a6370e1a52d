#include "door/interbbs/league_exchange.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "datastore/crc32.h"
#include "door/interbbs/interbbs_packet.h"
#include "door/interbbs/league_test_support.h"
#include "door/interbbs/message_file.h"

namespace {

class RecordingOutput : public LeagueOutput {
 public:
  void Progress(const std::string& text) override { progress.push_back(text); }
  void Log(const std::string& line) override { log.push_back(line); }
  std::vector<std::string> progress;
  std::vector<std::string> log;
};

// Stores into a list, answering with result; a stored oneliner's claimed file goes, as with
// the commit of the wall's store.
struct RecordingStore : LeagueStore {
  LeagueStoreResult result = LeagueStoreResult::Stored;
  std::vector<LeagueOneliner> stored;
  int settled = 0;
  void WhileSettled(const std::function<void()>& work) override {
    ++settled;
    work();
  }
  std::vector<LeagueStoreOutcome> Store(const std::vector<ClaimedOneliner>& oneliners) override {
    std::vector<LeagueStoreOutcome> outcomes;
    for (const ClaimedOneliner& claimed : oneliners) {
      stored.push_back(claimed.oneliner);
      if (result == LeagueStoreResult::Stored)
        ::unlink(claimed.claimPath.c_str());
      outcomes.push_back({result, {}});
    }
    return outcomes;
  }
};

// Every name of directory.
std::vector<std::string> AllFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.')
        names.push_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Last written a minute ago: a tosser is long done with it.
void Age(const std::string& path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> MessageFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::uint32_t number;
      if (ParseMessageFileName(entry->d_name, number))
        names.push_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> Bytes(const InterBbsPacket& packet) {
  std::vector<std::uint8_t> bytes(InterBbsPacket::kSize);
  packet.Encode(bytes.data());
  return bytes;
}

class LeagueExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(beta.Read(info)); }

  void Drop(const std::string& name, const std::vector<std::uint8_t>& packet) {
    WriteBytes(beta.Message(name), FromAlpha(packet.data(), packet.size()).Bytes());
  }
  void Process() { ProcessInterBbsMail(info, 1, settings, store, output); }

  LeagueBbs beta;
  InterBbsInfo info;
  Settings settings;
  RecordingStore store;
  RecordingOutput output;
};

}  // namespace

TEST_F(LeagueExchangeTest, ANewOnelinerGoesToEveryOtherBbs) {
  ASSERT_TRUE(SendOnelinerToLeague(info, "Hello league", 14, "Jane Doe", 1, {1996, 7, 3},
                                   {5, 21, 0, 9}, output));
  EXPECT_EQ(output.log, std::vector<std::string>({"Sending InterBBS oneliner"}));
  ASSERT_EQ(MessageFiles(beta.Netmail()), std::vector<std::string>({"2.msg", "3.msg"}));

  struct Expected {
    const char* file;
    int slot;
    const char* address;
  };
  for (const Expected& e : {Expected{"2", 0, "2:250/101"}, Expected{"3", 2, "1:100/5.2"}}) {
    SCOPED_TRACE(e.file);
    NetmailHeader header;
    std::string text;
    ASSERT_TRUE(ReadMessageFile(info, beta.Netmail().c_str(), std::stoul(e.file), header, text));
    EXPECT_EQ(header.attribute, 0x0181);
    std::uint8_t bytes[InterBbsPacket::kSize] = {};
    ASSERT_EQ(DecodePayload(text, bytes, sizeof bytes), sizeof bytes);
    InterBbsPacket packet = InterBbsPacket::Decode(bytes);
    EXPECT_TRUE(packet.checksumMatches);
    EXPECT_EQ(packet.command, 1);
    EXPECT_EQ(packet.league, 7);
    EXPECT_EQ(packet.destinationSlot, e.slot);
    EXPECT_EQ(packet.destinationAddress, e.address);
    EXPECT_EQ(packet.sourceSlot, 1);
    EXPECT_EQ(packet.sourceAddress, "2:250/102");
    EXPECT_EQ(packet.text, "Hello league");
    EXPECT_EQ(packet.writer, "Jane Doe");
    EXPECT_EQ(packet.colour, 14);
  }
}

TEST_F(LeagueExchangeTest, SendingSkipsGapsAndGoesOnPastAFailure) {
  // Slot 0 is a point in another zone: its message carries two more control lines and is the
  // longer one, so a file size limit between the two sizes fails it alone.
  LeagueBbs gap("Beta BBS", "2:250/102",
                "1\nGamma BBS\n1:100/5.2\nX\n\n\n2\nBeta BBS\n2:250/102\nY\n\n\n"
                "4\nDelta BBS\n2:250/104\nZ\n\n\n");
  InterBbsInfo gapInfo;
  ASSERT_TRUE(gap.Read(gapInfo));
  {
    FileSizeLimit limit(710);
    ASSERT_TRUE(limit.Set());
    EXPECT_FALSE(SendOnelinerToLeague(gapInfo, "x", 7, "y", 1, {}, {}, output));
  }
  EXPECT_EQ(output.log, std::vector<std::string>(
                            {"Sending InterBBS oneliner",
                             "Error: Could not write the InterBBS message for BBS 1 (Gamma BBS, "
                             "1:100/5.2)"}));
  // Nothing half written is left, under a message's name or another.
  ASSERT_EQ(AllFiles(gap.Netmail()), std::vector<std::string>({"2.msg"}));
  NetmailHeader header;
  std::string text;
  ASSERT_TRUE(ReadMessageFile(gapInfo, gap.Netmail().c_str(), 2, header, text));
  EXPECT_EQ(header.destNode, 104);  // slot 3, after the gap in slot 2
}

TEST_F(LeagueExchangeTest, NothingWaiting) {
  Process();
  EXPECT_EQ(output.progress,
            std::vector<std::string>(
                {"Checking Netmail for InterBBS messages\r\n\n", "No new InterBBS messages"}));
  EXPECT_TRUE(output.log.empty());
  EXPECT_TRUE(store.stored.empty());
}

TEST_F(LeagueExchangeTest, StoresWhatArrivedInTheOrderItWasWritten) {
  Drop("3.msg", Bytes(AlphaPacket("second")));
  Drop("2.msg", Bytes(AlphaPacket("first")));
  HandMessage sysop;
  sysop.to = "Sysop";
  WriteBytes(beta.Message("4.msg"), sysop.Bytes());
  Process();

  ASSERT_EQ(store.stored.size(), 2u);
  EXPECT_EQ(store.stored[0].text, "first");
  EXPECT_EQ(store.stored[1].text, "second");
  EXPECT_EQ(store.stored[0].writer, "Jane Doe");
  EXPECT_EQ(store.stored[0].bbs, 1);
  EXPECT_EQ(store.stored[0].colour, 14);
  EXPECT_EQ(output.progress,
            std::vector<std::string>({"Checking Netmail for InterBBS messages\r\n\n",
                                      "Processing InterBBS message (BBS   1 -> BBS   2)\r",
                                      "Processing InterBBS message (BBS   1 -> BBS   2)\r"}));
  EXPECT_EQ(output.log, std::vector<std::string>(
                            {"Processing InterBBS oneliner", "Processing InterBBS oneliner"}));
  EXPECT_EQ(MessageFiles(beta.Netmail()), std::vector<std::string>({"4.msg"}));
  EXPECT_EQ(ReadBytes(beta.Message("4.msg")), sysop.Bytes());
}

TEST_F(LeagueExchangeTest, HostilePacketsAreRefusedAndConsumed) {
  InterBbsPacket otherLeague = AlphaPacket("league");
  otherLeague.league = 8;
  InterBbsPacket spoofed = AlphaPacket("spoofed");
  spoofed.sourceSlot = 2;
  std::vector<std::uint8_t> damaged = Bytes(AlphaPacket("damaged"));
  damaged[100] ^= 1;
  std::vector<std::uint8_t> truncated = Bytes(AlphaPacket("short"));
  truncated.resize(120);
  std::vector<std::uint8_t> unterminated = Bytes(AlphaPacket(""));
  std::fill(unterminated.begin() + 89, unterminated.begin() + 207, 'U');  // text and writer
  std::uint32_t crc = Crc32(unterminated.data(), 217);
  for (int i = 0; i < 4; ++i)
    unterminated[217 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  InterBbsPacket dirty = AlphaPacket("a\x1B[5mb");
  dirty.writer = "Eve\x07";

  Drop("2.msg", Bytes(otherLeague));
  Drop("3.msg", Bytes(spoofed));
  Drop("4.msg", damaged);
  Drop("5.msg", truncated);
  Drop("6.msg", Bytes(dirty));
  Drop("8.msg", unterminated);
  HandMessage forged = FromAlpha(Bytes(AlphaPacket("forged")).data(), InterBbsPacket::kSize);
  forged.text = "\x01MSGID: 2:250/666 5\r" + forged.text.substr(forged.text.find('\x01', 1));
  WriteBytes(beta.Message("7.msg"), forged.Bytes());
  for (const char* name : {"4.msg", "5.msg"})
    Age(beta.Message(name));
  Process();

  const std::string kept = "kept as " + beta.Netmail() + "/";
  EXPECT_EQ(output.log, std::vector<std::string>({
                            "Error: InterBBS re-routing not supported",
                            "InterBBS message 2.msg " + kept + "2.bad",
                            "Error: InterBBS sender address does not match the node list",
                            "InterBBS message 3.msg " + kept + "3.bad",
                            "Error: InterBBS message damaged (checksum wrong)",
                            "InterBBS message 4.msg " + kept + "4.bad",
                            "Error: InterBBS message damaged (checksum wrong)",
                            "InterBBS message 5.msg " + kept + "5.bad",
                            "Processing InterBBS oneliner",
                            "Error: InterBBS sender address does not match the node list",
                            "InterBBS message 7.msg " + kept + "7.bad",
                            "Processing InterBBS oneliner",
                            "Warning: 5 refused InterBBS messages kept in " + beta.Netmail() +
                                " (*.bad) - remove them when read",
                        }));
  ASSERT_EQ(store.stored.size(), 2u);
  EXPECT_EQ(store.stored[0].text, "a [5mb");
  EXPECT_EQ(store.stored[0].writer, "Eve ");
  EXPECT_EQ(store.stored[1].text, std::string(76, 'U'));
  EXPECT_EQ(store.stored[1].writer, std::string(40, 'U'));
  EXPECT_EQ(AllFiles(beta.Netmail()),
            std::vector<std::string>({"2.bad", "3.bad", "4.bad", "5.bad", "7.bad"}));
  // Kept byte for byte, and never read again: the next run only counts them.
  EXPECT_EQ(ReadBytes(beta.Message("4.bad")), FromAlpha(damaged.data(), damaged.size()).Bytes());
  output.log.clear();
  Process();
  EXPECT_EQ(output.log, std::vector<std::string>({"Warning: 5 refused InterBBS messages kept in " +
                                                  beta.Netmail() +
                                                  " (*.bad) - remove them when "
                                                  "read"}));
  EXPECT_EQ(store.stored.size(), 2u);
}

// A settled message for this BBS that is a header and nothing more carries no packet: refused
// with one error line and kept aside, not left under its name to be read again.
TEST_F(LeagueExchangeTest, AMessageOfOnlyAHeaderIsABadPacket) {
  std::vector<std::uint8_t> bytes = FromAlpha(Bytes(AlphaPacket("x")).data(), 221).Bytes();
  bytes.resize(190);
  WriteBytes(beta.Message("2.msg"), bytes);
  Age(beta.Message("2.msg"));
  Process();
  EXPECT_TRUE(store.stored.empty());
  ASSERT_FALSE(output.log.empty());
  EXPECT_EQ(output.log[0], "Error: InterBBS message damaged (checksum wrong)");
  EXPECT_EQ(std::count_if(output.log.begin(), output.log.end(),
                          [](const std::string& line) { return line.rfind("Error: ", 0) == 0; }),
            1);
  EXPECT_TRUE(MessageFiles(beta.Netmail()).empty());
  EXPECT_TRUE(FileExists(beta.Message("2.bad")));
}

// A message that fails its checksum while it is young may be one its tosser is still writing:
// it stays where it is, unclaimed, and is judged once it has settled. A sound young message is
// taken at once.
TEST_F(LeagueExchangeTest, YoungDamagedMessageWaitsForTheNextRun) {
  std::vector<std::uint8_t> halfWritten = Bytes(AlphaPacket("half"));
  halfWritten.resize(150);
  Drop("2.msg", halfWritten);
  Drop("3.msg", Bytes(AlphaPacket("sound")));
  Process();
  EXPECT_EQ(output.log, std::vector<std::string>({"Processing InterBBS oneliner"}));
  ASSERT_EQ(store.stored.size(), 1u);
  EXPECT_EQ(store.stored[0].text, "sound");
  EXPECT_EQ(AllFiles(beta.Netmail()), std::vector<std::string>({"2.msg"}));
  EXPECT_EQ(ReadBytes(beta.Message("2.msg")),
            FromAlpha(halfWritten.data(), halfWritten.size()).Bytes());

  // The tosser finishes it: taken, whatever its age.
  Drop("2.msg", Bytes(AlphaPacket("half")));
  InterBbsInfo next;
  ASSERT_TRUE(beta.Read(next));
  output.log.clear();
  ProcessInterBbsMail(next, 1, settings, store, output);
  ASSERT_EQ(store.stored.size(), 2u);
  EXPECT_EQ(store.stored[1].text, "half");
  EXPECT_TRUE(AllFiles(beta.Netmail()).empty());
}

// Claims that a collector which died left behind are taken over (under the store's settling),
// served before new messages; claims of a living process are not touched; what a sender that
// died left half written goes.
TEST_F(LeagueExchangeTest, ClaimsOfDeadCollectorsAreTakenOver) {
  pid_t dead = fork();
  if (dead == 0)
    _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string deadPid = std::to_string(dead);
  WriteBytes(
      beta.Message("9.claim." + deadPid),
      FromAlpha(Bytes(AlphaPacket("claimed long ago")).data(), InterBbsPacket::kSize).Bytes());
  // pid 1 is always there.
  WriteBytes(beta.Message("5.claim.1"),
             FromAlpha(Bytes(AlphaPacket("claimed by a living node")).data(), InterBbsPacket::kSize)
                 .Bytes());
  WriteBytes(beta.Message("sending." + deadPid + ".new"), {1, 2, 3});
  Drop("2.msg", Bytes(AlphaPacket("new")));
  Process();
  EXPECT_EQ(store.settled, 1);
  ASSERT_EQ(store.stored.size(), 2u);
  EXPECT_EQ(store.stored[0].text, "claimed long ago");
  EXPECT_EQ(store.stored[1].text, "new");
  EXPECT_EQ(AllFiles(beta.Netmail()), std::vector<std::string>({"5.claim.1"}));
}

// A failed store puts the message back under its name, or, where a new message took the name
// meanwhile, keeps its claim for the next collector after this process; a duplicate is refused
// like the others and kept aside.
TEST_F(LeagueExchangeTest, StoreFailuresAreLoggedOnceAndLoseNothing) {
  struct Case {
    LeagueStoreResult result;
    const char* line;
    const char* left;
  };
  const Case cases[] = {
      {LeagueStoreResult::UserNotAdded, "Error: Could not add InterBBS user", "2.msg"},
      {LeagueStoreResult::NotStored, "Error: Could not add InterBBS oneliner", "2.msg"},
      {LeagueStoreResult::AlreadyOnWall, "Error: InterBBS oneliner already on the wall", "2.bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LeagueBbs bbs;
    InterBbsInfo bbsInfo;
    ASSERT_TRUE(bbs.Read(bbsInfo));
    output.log.clear();
    store.result = c.result;
    WriteBytes(bbs.Message("2.msg"),
               FromAlpha(Bytes(AlphaPacket("x")).data(), InterBbsPacket::kSize).Bytes());
    ProcessInterBbsMail(bbsInfo, 1, settings, store, output);
    ASSERT_GE(output.log.size(), 2u);
    EXPECT_EQ(output.log[0], "Processing InterBBS oneliner");
    EXPECT_EQ(output.log[1], c.line);
    EXPECT_EQ(AllFiles(bbs.Netmail()), std::vector<std::string>({c.left}));
  }

  // The tosser writes a new 2.msg while the store fails: the claim stays beside it.
  struct TosserMeanwhile : RecordingStore {
    std::string message;
    std::vector<LeagueStoreOutcome> Store(const std::vector<ClaimedOneliner>& oneliners) override {
      WriteBytes(message, {'n', 'e', 'w'});
      return RecordingStore::Store(oneliners);
    }
  } failing;
  failing.result = LeagueStoreResult::NotStored;
  failing.message = beta.Message("2.msg");
  Drop("2.msg", Bytes(AlphaPacket("x")));
  ProcessInterBbsMail(info, 1, settings, failing, output);
  EXPECT_EQ(AllFiles(beta.Netmail()),
            std::vector<std::string>({"2.claim." + std::to_string(::getpid()), "2.msg"}));
  EXPECT_EQ(ReadBytes(beta.Message("2.msg")), std::vector<std::uint8_t>({'n', 'e', 'w'}));
}

TEST_F(LeagueExchangeTest, OnelinersTravelBetweenTwoBbses) {
  LeagueBbs alpha("Alpha BBS", "2:250/101");
  InterBbsInfo alphaInfo;
  ASSERT_TRUE(alpha.Read(alphaInfo));
  ASSERT_TRUE(SendOnelinerToLeague(alphaInfo, "From Alpha", 12, "Ann", 0, {2026, 1, 2},
                                   {3, 4, 5, 6}, output));
  // The mailer carries every message to Beta; the one for Gamma is not Beta's to take.
  for (const std::string& name : MessageFiles(alpha.Netmail()))
    WriteBytes(beta.Message(name), ReadBytes(alpha.Message(name)));
  Process();
  ASSERT_EQ(store.stored.size(), 1u);
  EXPECT_EQ(store.stored[0].text, "From Alpha");
  EXPECT_EQ(store.stored[0].writer, "Ann");
  EXPECT_EQ(store.stored[0].bbs, 1);
  EXPECT_EQ(store.stored[0].date, DosDate({2026, 1, 2}));
  EXPECT_EQ(store.stored[0].time, DosTime({3, 4, 5, 6}));
  EXPECT_EQ(MessageFiles(beta.Netmail()), std::vector<std::string>({"3.msg"}));
}

namespace {

class RecordingKit : public LeagueStartupKit {
 public:
  void Log(const std::string& line) override { lines.push_back("log " + line); }
  void SetAttribute(std::uint8_t attribute) override {
    lines.push_back("attribute " + std::to_string(attribute));
  }
  void Print(const std::string& text) override { lines.push_back("print " + text); }
  int InactivityTimeout() const override { return timeout; }
  void SetInactivityTimeout(int seconds) override {
    timeout = seconds;
    lines.push_back("timeout " + std::to_string(seconds));
  }
  std::vector<std::string> lines;
  int timeout = 300;
};

}  // namespace

TEST(LeagueStartup, LogsWhyTheConfigurationWasNotTaken) {
  struct Case {
    InterBbsResult result;
    const char* line;
  };
  const Case cases[] = {
      {InterBbsResult::InvalidMailer, "Error: Invalid InterBBS mailer"},
      {InterBbsResult::InvalidInboundDirectory, "Error: Invalid inbound directory"},
      {InterBbsResult::InvalidNetmailDirectory, "Error: Invalid netmail directory"},
      {InterBbsResult::CannotOpenSystemConfig, "Error: Can not open BBS.Cfg"},
      {InterBbsResult::CannotOpenNodeConfig, "Error: Can not open InterBBS.Cfg"},
      {InterBbsResult::CannotReadSystemConfig, "Error: Can not read BBS.Cfg"},
      {InterBbsResult::CannotReadNodeConfig, "Error: Can not read InterBBS.Cfg"},
      {InterBbsResult::Success, nullptr},
      {InterBbsResult::OutOfMemory, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    InterBbsInfo info;
    info.SetLastResult(c.result);
    RecordingKit kit;
    RecordingOutput output;
    std::uint16_t own = 0;
    RecordingStore unused;
    CheckInterBbsAtStartup(info, false, own, Settings(), unused, kit, output);
    EXPECT_EQ(kit.lines, c.line ? std::vector<std::string>({std::string("log ") + c.line})
                                : std::vector<std::string>());
    EXPECT_TRUE(output.progress.empty());
  }
}

TEST(LeagueStartup, ShowsTheLeagueAndCollectsWithoutTheTimeOut) {
  LeagueBbs bbs;
  InterBbsInfo info;
  ASSERT_TRUE(bbs.Read(info));
  RecordingKit kit;
  RecordingOutput output;
  std::uint16_t own = 0;
  RecordingStore unused;
  CheckInterBbsAtStartup(info, true, own, Settings(), unused, kit, output);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(kit.lines,
            std::vector<std::string>({"attribute 10", "print InterBBS Mode Active - League 7\r\n\n",
                                      "attribute 15", "print Beta BBS (2:250/102)\r\n\n",
                                      "timeout 0", "timeout 300"}));
  EXPECT_EQ(output.progress.back(), "No new InterBBS messages");
}
