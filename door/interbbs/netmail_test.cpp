#include "door/interbbs/netmail.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "door/interbbs/league_test_support.h"

namespace {

const std::uint8_t kAbc[] = {'a', 'b', 'c'};

NetmailStamp SampleStamp() {
  NetmailStamp stamp;
  stamp.local.tm_year = 96;
  stamp.local.tm_mon = 2;
  stamp.local.tm_mday = 7;
  stamp.local.tm_hour = 21;
  stamp.local.tm_min = 5;
  stamp.local.tm_sec = 9;
  stamp.serial = 0x1a2b3c;
  return stamp;
}

std::vector<std::string> Files(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class NetmailTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bbs.Read(info)); }

  // A message received and its claim removed, as a store that committed leaves it.
  std::string Receive() {
    std::string buffer(8, '\0');
    ReceivedNetmail received;
    if (!ReceiveNetmail(info, reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size(),
                        received))
      return "";
    EXPECT_EQ(::unlink(received.claimPath.c_str()), 0);
    return buffer.substr(0, buffer.find('\0'));
  }

  LeagueBbs bbs;
  InterBbsInfo info;
};

}  // namespace

TEST_F(NetmailTest, SendWritesTheStoredMessage) {
  ASSERT_TRUE(SendNetmail(info, 0, kAbc, 3, SampleStamp()));
  ASSERT_TRUE(SendNetmail(info, 2, kAbc, 3, SampleStamp()));
  EXPECT_EQ(info.LastResult(), InterBbsResult::Success);
  EXPECT_EQ(Files(bbs.Netmail()), std::vector<std::string>({"2.msg", "3.msg"}));

  HandMessage toAlpha;
  toAlpha.origNode = 102;
  toAlpha.destNode = 101;
  toAlpha.text = "\x01MSGID: 2:250/102 1a2b3c\r\x01PID: QUILLBOARD v2.00\r$aPbPcP\r$";
  EXPECT_EQ(ReadBytes(bbs.Message("2.msg")), toAlpha.Bytes());

  HandMessage toGamma;  // a point in another zone
  toGamma.origNode = 102;
  toGamma.destZone = 1;
  toGamma.destNet = 100;
  toGamma.destNode = 5;
  toGamma.destPoint = 2;
  toGamma.text =
      "\x01TOPT 2\r\x01INTL 1:100/5 2:250/102\r\x01MSGID: 2:250/102 1a2b3c\r"
      "\x01PID: QUILLBOARD v2.00\r$aPbPcP\r$";
  EXPECT_EQ(ReadBytes(bbs.Message("3.msg")), toGamma.Bytes());
}

TEST_F(NetmailTest, SendTakesTheNumberAfterTheHighest) {
  WriteText(bbs.Message("7.msg"), "x");
  WriteText(bbs.Message("12.MSG"), "x");
  ASSERT_TRUE(SendNetmail(info, 0, kAbc, 3));
  EXPECT_TRUE(FileExists(bbs.Message("13.msg")));
  EXPECT_EQ(ReadBytes(bbs.Message("12.MSG")), std::vector<std::uint8_t>({'x'}));

  // A number taken between the count and the creation (here by something that is no message
  // file) is passed over.
  ::mkdir(bbs.Message("2.msg").c_str(), 0755);
  ::unlink(bbs.Message("13.msg").c_str());
  ::unlink(bbs.Message("12.MSG").c_str());
  ::unlink(bbs.Message("7.msg").c_str());
  ASSERT_TRUE(SendNetmail(info, 0, kAbc, 3));
  EXPECT_TRUE(FileExists(bbs.Message("3.msg")));
}

TEST_F(NetmailTest, SendFailures) {
  EXPECT_FALSE(SendNetmail(info, 0, nullptr, 3));
  EXPECT_EQ(info.LastResult(), InterBbsResult::InvalidParameter);

  {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    EXPECT_FALSE(SendNetmail(info, 0, kAbc, 3));
    EXPECT_EQ(info.LastResult(), InterBbsResult::FileError);
  }
  EXPECT_TRUE(Files(bbs.Netmail()).empty());

  InterBbsInfo unnamed;
  ASSERT_TRUE(unnamed.ReadConfiguration(bbs.SystemConfig().c_str(), bbs.NodeConfig().c_str()));
  EXPECT_FALSE(SendNetmail(unnamed, 0, kAbc, 3));
  EXPECT_EQ(unnamed.LastResult(), InterBbsResult::InvalidParameter);

  ::rmdir(bbs.Netmail().c_str());
  EXPECT_FALSE(SendNetmail(info, 0, kAbc, 3));
  EXPECT_EQ(info.LastResult(), InterBbsResult::NetmailDirectoryMissing);
}

TEST(NetmailStamp, SerialsRiseWithinOneSecond) {
  std::uint32_t last = CurrentNetmailStamp().serial;
  for (int i = 0; i < 1000; ++i) {
    std::uint32_t serial = CurrentNetmailStamp().serial;
    ASSERT_GT(serial, last);
    last = serial;
  }
}

TEST_F(NetmailTest, ReceiveTakesOnlyWhatIsAddressedToThisBbs) {
  struct Case {
    const char* name;
    HandMessage message;
    bool taken;
  };
  std::vector<Case> cases;
  cases.push_back({"plain", FromAlpha("abc"), true});
  HandMessage lower = FromAlpha("abc");
  lower.to = "Quillboard";
  cases.push_back({"program name in another case", lower, false});
  HandMessage sysop = FromAlpha("abc");
  sysop.to = "Sysop";
  cases.push_back({"the sysop's netmail", sysop, false});
  HandMessage received = FromAlpha("abc");
  received.attribute |= 0x0004;
  cases.push_back({"marked Received", received, false});
  HandMessage otherNode = FromAlpha("abc");
  otherNode.destNode = 103;
  cases.push_back({"for another node", otherNode, false});
  HandMessage intl = FromAlpha("abc");
  intl.destZone = 1;
  intl.text = "\x01INTL 2:250/102 2:250/101\r" + intl.text;
  cases.push_back({"INTL gives the zone the header lacks", intl, true});
  HandMessage intlElsewhere = FromAlpha("abc");
  intlElsewhere.text = "\x01INTL 1:250/102 2:250/101\r" + intlElsewhere.text;
  cases.push_back({"INTL for another zone", intlElsewhere, false});
  HandMessage msgidZone = FromAlpha("abc");
  msgidZone.destZone = 9;
  msgidZone.destPoint = 3;
  cases.push_back({"MSGID gives the origin's zone and point 0", msgidZone, true});
  HandMessage topt = FromAlpha("abc");
  topt.text = "\x01TOPT 3\r" + topt.text;
  cases.push_back({"TOPT for a point of this node", topt, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(bbs.Message("5.msg"), c.message.Bytes());
    EXPECT_EQ(Receive(), c.taken ? "abc" : "");
    EXPECT_EQ(FileExists(bbs.Message("5.msg")), !c.taken);
    if (!c.taken) {
      EXPECT_EQ(ReadBytes(bbs.Message("5.msg")), c.message.Bytes());
      EXPECT_EQ(info.LastResult(), InterBbsResult::NoMoreMessages);
      ::unlink(bbs.Message("5.msg").c_str());
    }
  }
}

TEST_F(NetmailTest, ReceiveGoesByAscendingNumber) {
  WriteBytes(bbs.Message("10.msg"), FromAlpha("ten").Bytes());
  WriteBytes(bbs.Message("9.MSG"), FromAlpha("nine").Bytes());
  WriteBytes(bbs.Message("100.msg"), FromAlpha("hundred").Bytes());
  WriteBytes(bbs.Message("007.msg"), FromAlpha("seven").Bytes());  // looked for as 7.msg
  WriteBytes(bbs.Message("abc.msg"), FromAlpha("none").Bytes());   // looked for as 0.msg
  EXPECT_EQ(Receive(), "nine");
  EXPECT_EQ(Receive(), "ten");
  EXPECT_EQ(Receive(), "hundred");
  EXPECT_EQ(Receive(), "");
  EXPECT_EQ(info.LastResult(), InterBbsResult::NoMoreMessages);
  EXPECT_EQ(Files(bbs.Netmail()), std::vector<std::string>({"007.msg", "abc.msg"}));
}

TEST_F(NetmailTest, ReceiveGivesTheOriginAndLeavesTheRestOfTheBuffer) {
  WriteBytes(bbs.Message("2.msg"), FromAlpha("ab").Bytes());
  std::string buffer = "########";
  ReceivedNetmail received;
  ASSERT_TRUE(ReceiveNetmail(info, reinterpret_cast<std::uint8_t*>(buffer.data()), 8, received));
  EXPECT_EQ(buffer, "ab######");
  EXPECT_EQ(received.origin, FidoAddress({2, 250, 101, 0}));
  // Claimed: under a name of this process that no scan for messages reads.
  EXPECT_EQ(received.name, "2.msg");
  EXPECT_EQ(received.claimPath, bbs.Message("2.claim." + std::to_string(::getpid())));
  EXPECT_EQ(Files(bbs.Netmail()),
            std::vector<std::string>({"2.claim." + std::to_string(::getpid())}));
  std::string again(8, '\0');
  EXPECT_FALSE(ReceiveNetmail(info, reinterpret_cast<std::uint8_t*>(again.data()), 8, received));
}

TEST_F(NetmailTest, AFileLeftInPlaceIsReadAgainOnlyWhenItChanges) {
  HandMessage message = FromAlpha("abc");
  message.attribute |= 0x0004;
  WriteBytes(bbs.Message("4.msg"), message.Bytes());
  EXPECT_EQ(Receive(), "");
  EXPECT_EQ(Receive(), "");
  EXPECT_EQ(info.Scan().ServedCount(), 1u);

  message.attribute &= ~0x0004;
  message.text += "\r";  // rewritten by the tosser: another size
  WriteBytes(bbs.Message("4.msg"), message.Bytes());
  EXPECT_EQ(Receive(), "abc");
}

TEST_F(NetmailTest, AMegabyteMessageIsLeftAlone) {
  HandMessage huge = FromAlpha("abc");
  huge.text += std::string(1 << 20, 'Z');
  WriteBytes(bbs.Message("3.msg"), huge.Bytes());
  WriteBytes(bbs.Message("4.msg"), FromAlpha("def").Bytes());
  EXPECT_EQ(Receive(), "def");
  EXPECT_EQ(Receive(), "");
  EXPECT_EQ(ReadBytes(bbs.Message("3.msg")), huge.Bytes());
}

TEST_F(NetmailTest, TenThousandForeignNetmailsAreEachReadOnceAndNeverTouched) {
  HandMessage foreign;
  foreign.to = "Sysop";
  foreign.text = "Hello from a friend\r";
  const std::vector<std::uint8_t> bytes = foreign.Bytes();
  for (int i = 2; i < 10002; ++i)
    WriteBytes(bbs.Message(std::to_string(i) + ".msg"), bytes);
  WriteBytes(bbs.Message("5000.msg"), FromAlpha("mid").Bytes());
  WriteBytes(bbs.Message("10002.msg"), FromAlpha("last").Bytes());
  struct stat before;
  ASSERT_EQ(::stat(bbs.Message("17.msg").c_str(), &before), 0);

  EXPECT_EQ(Receive(), "mid");
  EXPECT_EQ(Receive(), "last");
  EXPECT_EQ(Receive(), "");
  EXPECT_EQ(Receive(), "");
  EXPECT_EQ(info.Scan().ServedCount(), 10001u);

  EXPECT_EQ(Files(bbs.Netmail()).size(), 9999u);
  EXPECT_EQ(ReadBytes(bbs.Message("17.msg")), bytes);
  struct stat after;
  ASSERT_EQ(::stat(bbs.Message("17.msg").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Opens counted by the system: a message to the program is read whole in the open that read its
// header, so no file of the directory is opened twice.
TEST_F(NetmailTest, EachMessageIsOpenedOnce) {
  HandMessage foreign = FromAlpha("abc");
  foreign.to = "Sysop";
  HandMessage otherNode = FromAlpha("abc");
  otherNode.destNode = 103;
  WriteBytes(bbs.Message("2.msg"), FromAlpha("two").Bytes());
  WriteBytes(bbs.Message("3.msg"), foreign.Bytes());
  WriteBytes(bbs.Message("4.msg"), otherNode.Bytes());
  WriteBytes(bbs.Message("5.msg"), FromAlpha("five").Bytes());
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Closes too: inotify merges an event into an identical one just before it.
  ASSERT_GE(::inotify_add_watch(watch, bbs.Netmail().c_str(), IN_OPEN | IN_CLOSE), 0);

  EXPECT_EQ(Receive(), "two");
  EXPECT_EQ(Receive(), "five");
  EXPECT_EQ(Receive(), "");

  std::map<std::string, int> opens;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_OPEN) && event->len > 0)
        ++opens[event->name];
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  EXPECT_EQ(opens,
            (std::map<std::string, int>{{"2.msg", 1}, {"3.msg", 1}, {"4.msg", 1}, {"5.msg", 1}}));
}
