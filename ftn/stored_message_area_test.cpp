#include "ftn/stored_message_area.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/league_bytes.h"
#include "tests/support/scratch_dir.h"

using testkit::NetmailBytes;
using testkit::NetmailMessage;
using testkit::ScratchDir;

namespace {

EchoMessage Post() {
  EchoMessage m;
  m.from = "Sysop";
  m.to = "IBBS1LINE";
  m.subject = "InterBBS Oneliner";
  m.written.tm_year = 126;
  m.written.tm_mon = 11;
  m.written.tm_mday = 31;
  m.written.tm_hour = 22;
  m.written.tm_min = 5;
  m.written.tm_sec = 9;
  m.kludges = {"MSGID: 21:1/100.2 1a2b3c4d", "CHRS: CP437 2"};
  m.body =
      "Author: Sysop\rSource: Near BBS\rOneliner: hello\r--- QUILLBOARD\r"
      " * Origin: Near BBS (21:1/100.2)\r";
  return m;
}

// A post as a *.msg echomail message: the FTS-0001 header, the kludges as ^A lines first.
NetmailMessage PostAsStored() {
  NetmailMessage m;
  m.from = "Sysop";
  m.to = "IBBS1LINE";
  m.subject = "InterBBS Oneliner";
  m.dateTime = "31 Dec 26  22:05:09";
  m.orig = {21, 1, 100, 2};
  m.dest = {0, 0, 0, 0};
  m.attribute = 0x0100;  // Local; not Sent, so the tosser exports it
  m.text =
      "\x01MSGID: 21:1/100.2 1a2b3c4d\r\x01"
      "CHRS: CP437 2\r"
      "Author: Sysop\rSource: Near BBS\rOneliner: hello\r--- QUILLBOARD\r"
      " * Origin: Near BBS (21:1/100.2)\r";
  return m;
}

// Written long ago: no tosser is still writing it.
void MakeOld(const std::filesystem::path& path) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

}  // namespace

TEST(StoredMessageArea, APostIsTheEchomailMessageByteForByteAndReadsBack) {
  ScratchDir dir;
  dir.WriteFile("1.msg", "the tosser's high-water mark");
  StoredMessageArea area(dir.Path().string());
  std::uint32_t number = 0;
  ASSERT_TRUE(area.Post(Post(), number)) << area.Error();
  EXPECT_EQ(number, 2u);
  EXPECT_EQ(dir.ReadFile("2.msg"), NetmailBytes(PostAsStored()));
  // Nothing else is left in the folder, no temporary file either.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.msg", "2.msg"}));

  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages)) << area.Error();
  EXPECT_EQ(area.Error(), "");
  ASSERT_EQ(messages.size(), 1u);  // 1.msg is no message
  const EchoMessage& read = messages[0];
  EXPECT_EQ(read.number, 2u);
  EXPECT_EQ(read.from, "Sysop");
  EXPECT_EQ(read.to, "IBBS1LINE");
  EXPECT_EQ(read.subject, "InterBBS Oneliner");
  EXPECT_EQ(read.kludges, Post().kludges);
  EXPECT_EQ(read.body, Post().body);
  EXPECT_EQ(read.written.tm_year, 126);
  EXPECT_EQ(read.written.tm_mday, 31);
  EXPECT_EQ(read.written.tm_sec, 9);
  EXPECT_TRUE(read.local);
  EXPECT_FALSE(read.sent);
  EXPECT_FALSE(read.damaged);
}

TEST(StoredMessageArea, ReadsWhatATosserWrote) {
  ScratchDir dir;
  NetmailMessage tossed;
  tossed.from = "Bob";
  tossed.to = "IBBS1LINE";
  tossed.subject = "InterBBS Oneliner";
  tossed.dateTime = "Thu 07 Mar 96 21:05";  // the other date form
  tossed.attribute = 0x0008;                // Sent
  tossed.text =
      "\x01MSGID: 21:1/200 36dad701\r\n\x01TZUTC: 0100\r\nAuthor: Bob\r\n"
      "--- x\r * Origin: Far (21:1/200)\rSEEN-BY: 1/100 200\r\x01PATH: 1/200\r";
  dir.WriteFile("12.msg", NetmailBytes(tossed));
  dir.WriteFile("007.msg", NetmailBytes(tossed));  // no message number: leading zeros
  dir.WriteFile("5.txt", NetmailBytes(tossed));

  StoredMessageArea area(dir.Path().string());
  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 12u);
  EXPECT_EQ(messages[0].kludges,
            (std::vector<std::string>{"MSGID: 21:1/200 36dad701", "TZUTC: 0100"}));
  EXPECT_EQ(
      messages[0].body,
      "Author: Bob\r\n--- x\r * Origin: Far (21:1/200)\rSEEN-BY: 1/100 200\r\x01PATH: 1/200\r");
  EXPECT_EQ(messages[0].written.tm_year, 96);
  EXPECT_EQ(messages[0].written.tm_mon, 2);
  EXPECT_EQ(messages[0].written.tm_min, 5);
  EXPECT_TRUE(messages[0].sent);
  EXPECT_FALSE(messages[0].local);
}

TEST(StoredMessageArea, ReadsOnlyAboveTheLastNumberInOrderAndUpToTheLimit) {
  ScratchDir dir;
  NetmailMessage m = PostAsStored();
  for (int n : {9, 3, 10, 4, 200})
    dir.WriteFile(std::to_string(n) + ".MSG", NetmailBytes(m));
  dir.WriteFile("2.msg", "short");  // damaged, but at or below `after` it is never opened
  MakeOld(dir / "2.msg");
  StoredMessageArea area(dir.Path().string());
  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(3, 3, messages));
  EXPECT_EQ(area.Error(), "");
  std::vector<std::uint32_t> numbers;
  for (const EchoMessage& message : messages)
    numbers.push_back(message.number);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{4, 9, 10}));

  ASSERT_TRUE(area.ReadAfter(0, 10, messages));
  EXPECT_NE(area.Error().find("2.msg is shorter than a message header"), std::string::npos);
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_TRUE(messages[0].damaged);
}

TEST(StoredMessageArea, AHugeMessageComesDamagedWithItsHeader) {
  ScratchDir dir;
  NetmailMessage huge = PostAsStored();
  huge.text = "\x01MSGID: 1:2/3 4\r" + std::string(1024 * 1024, 'A');
  dir.WriteFile("2.msg", NetmailBytes(huge));
  dir.WriteFile("3.msg", NetmailBytes(PostAsStored()));
  StoredMessageArea area(dir.Path().string());
  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages));
  EXPECT_NE(area.Error().find("2.msg is larger than 65536 bytes"), std::string::npos);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].damaged);
  EXPECT_EQ(messages[0].from, "Sysop");
  EXPECT_EQ(messages[0].body, "");
  EXPECT_TRUE(messages[0].kludges.empty());
  EXPECT_FALSE(messages[1].damaged);
  EXPECT_EQ(messages[1].body, Post().body);
}

TEST(StoredMessageArea, PostsAtOnceNeverShareANumber) {
  ScratchDir dir;
  StoredMessageArea first(dir.Path().string()), second(dir.Path().string());
  std::vector<std::uint32_t> a, b;
  auto poster = [](StoredMessageArea& area, std::vector<std::uint32_t>& numbers) {
    for (int i = 0; i < 40; ++i) {
      std::uint32_t number = 0;
      if (area.Post(Post(), number))
        numbers.push_back(number);
    }
  };
  std::thread one(poster, std::ref(first), std::ref(a));
  std::thread two(poster, std::ref(second), std::ref(b));
  one.join();
  two.join();
  ASSERT_EQ(a.size() + b.size(), 80u);
  std::set<std::uint32_t> numbers(a.begin(), a.end());
  numbers.insert(b.begin(), b.end());
  EXPECT_EQ(numbers.size(), 80u);
  for (std::uint32_t number : numbers)
    EXPECT_EQ(dir.ReadFile(std::to_string(number) + ".msg"), NetmailBytes(PostAsStored()));
}

TEST(StoredMessageArea, AMissingFolderFails) {
  ScratchDir dir;
  StoredMessageArea area(dir.File("missing"));
  std::vector<EchoMessage> messages;
  EXPECT_FALSE(area.ReadAfter(0, 10, messages));
  EXPECT_NE(area.Error().find("cannot read the echo area folder"), std::string::npos);
  std::uint32_t number;
  EXPECT_FALSE(area.Post(Post(), number));
  EXPECT_NE(area.Error().find("is missing"), std::string::npos);
  EXPECT_FALSE(dir.Exists("missing"));
}

// A tosser writes N.msg in place; a young file without its closing zero is not read yet, and
// nothing after it either, so the reader's last-read number stays below it.
TEST(StoredMessageArea, AMessageStillBeingWrittenIsLeftForTheNextRead) {
  ScratchDir dir;
  const std::string whole = NetmailBytes(PostAsStored());
  dir.WriteFile("2.msg", whole);
  dir.WriteFile("3.msg", whole.substr(0, whole.size() - 20));
  dir.WriteFile("4.msg", whole);
  StoredMessageArea area(dir.Path().string());
  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages));
  EXPECT_NE(area.Error().find("3.msg is still being written"), std::string::npos);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 2u);

  // Long unchanged, it is what it is: a message without its closing zero.
  MakeOld(dir / "3.msg");
  ASSERT_TRUE(area.ReadAfter(0, 10, messages));
  EXPECT_EQ(area.Error(), "");
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1].number, 3u);
  EXPECT_FALSE(messages[1].damaged);
}
