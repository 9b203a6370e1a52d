#include "ftn/stored_message.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/league_bytes.h"
#include "tests/support/scratch_dir.h"

using testkit::NetmailBytes;
using testkit::NetmailMessage;
using testkit::ScratchDir;

namespace {

NetmailMessage SampleMessage() {
  NetmailMessage message;
  message.orig = {2, 250, 101, 0};
  message.dest = {2, 250, 102, 0};
  message.text = "\x01MSGID: 2:250/101 1\r$aP\r$";
  return message;
}

}  // namespace

TEST(StoredMessage, NextNumberComparesNumbersNotNames) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"empty directory: 1.msg is the tosser's", {}, 2},
      {"only 1.msg", {"1.msg"}, 2},
      {"7 and 12", {"7.msg", "12.msg"}, 13},
      {"9 and 10", {"10.msg", "9.msg"}, 11},
      {"leading zeros count as the number", {"007.msg"}, 8},
      {"extension in capitals", {"5.MSG", "3.Msg"}, 6},
      {"no digits counts 0", {"abc.msg"}, 2},
      {"other extensions do not count", {"40.txt", "41.msg.bak", "6.msg"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const std::string& file : c.files)
      dir.WriteFile(file, "x");
    EXPECT_EQ(NextMessageNumber(dir.Path().c_str()), c.expected);
  }
  EXPECT_EQ(NextMessageNumber("/nonexistent-netmail"), 2u);
}

TEST(StoredMessage, WritesHeaderTextAndTerminator) {
  ScratchDir dir;
  NetmailMessage message = SampleMessage();
  const std::string bytes = NetmailBytes(message);
  const NetmailHeader header =
      NetmailHeader::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  ASSERT_EQ(WriteStoredMessage(dir.File("5.msg"), header, message.text),
            StoredMessageResult::Success);
  EXPECT_EQ(dir.ReadFile("5.msg"), bytes);

  NetmailHeader read;
  std::string text;
  ASSERT_EQ(ReadStoredMessage(dir.File("5.msg"), 65535, read, &text), StoredMessageResult::Success);
  EXPECT_EQ(read.toUserName, "QUILLBOARD");
  EXPECT_EQ(read.destNode, 102);
  EXPECT_EQ(text, message.text + '\0');  // the text runs to the end of the file
}

TEST(StoredMessage, NeverWritesOverAnExistingFile) {
  ScratchDir dir;
  dir.WriteFile("5.msg", "the tosser's");
  EXPECT_EQ(WriteStoredMessage(dir.File("5.msg"), NetmailHeader(), "text"),
            StoredMessageResult::NumberTaken);
  EXPECT_EQ(dir.ReadFile("5.msg"), "the tosser's");
  EXPECT_EQ(WriteStoredMessage(dir.File("missing/5.msg"), NetmailHeader(), "text"),
            StoredMessageResult::CannotOpen);
}

TEST(StoredMessage, AShortWriteLeavesNoFile) {
  ScratchDir dir;
  {
    testkit::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    EXPECT_EQ(WriteStoredMessage(dir.File("2.msg"), NetmailHeader(), "text"),
              StoredMessageResult::WriteError);
  }
  EXPECT_FALSE(dir.Exists("2.msg"));
}

TEST(StoredMessage, ReadRefusals) {
  ScratchDir dir;
  NetmailHeader header;
  std::string text;
  EXPECT_EQ(ReadStoredMessage(dir.File("3.msg"), 65535, header, &text),
            StoredMessageResult::CannotOpen);
  ::mkdir(dir.File("4.msg").c_str(), 0755);
  EXPECT_EQ(ReadStoredMessage(dir.File("4.msg"), 65535, header, &text),
            StoredMessageResult::CannotOpen);
  dir.WriteFile("5.msg", std::string(189, 'x'));
  EXPECT_EQ(ReadStoredMessage(dir.File("5.msg"), 65535, header, &text),
            StoredMessageResult::ReadError);
  // A header and nothing after it is a message without text: read, so that the scan can refuse
  // it as a bad packet instead of leaving it for ever.
  dir.WriteFile("190.msg", NetmailBytes(SampleMessage()).substr(0, 190));
  text = "left over";
  EXPECT_EQ(ReadStoredMessage(dir.File("190.msg"), 65535, header, &text),
            StoredMessageResult::Success);
  EXPECT_EQ(header.destNode, 102);
  EXPECT_EQ(text, "");

  // Over the limit: the header still comes, the text does not.
  NetmailMessage large = SampleMessage();
  large.text = std::string(1000, 'A');
  dir.WriteFile("6.msg", NetmailBytes(large));
  EXPECT_EQ(ReadStoredMessage(dir.File("6.msg"), 1190, header, &text),
            StoredMessageResult::ReadError);
  EXPECT_EQ(header.destNode, 102);
  EXPECT_EQ(ReadStoredMessage(dir.File("6.msg"), 1191, header, &text),
            StoredMessageResult::Success);
  EXPECT_EQ(text.size(), 1001u);

  // A header the caller does not want leaves the text unread and empty.
  EXPECT_EQ(ReadStoredMessage(dir.File("6.msg"), 1191, header, &text,
                              [](const NetmailHeader& h) { return h.destNode != 102; }),
            StoredMessageResult::Success);
  EXPECT_TRUE(text.empty());
}

TEST(StoredMessage, AFileAWriterHoldsIsNotRead) {
  ScratchDir dir;
  dir.WriteFile("7.msg", NetmailBytes(SampleMessage()));
  int fd = ::open(dir.File("7.msg").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  NetmailHeader header;
  std::string text;
  EXPECT_EQ(ReadStoredMessage(dir.File("7.msg"), 65535, header, &text),
            StoredMessageResult::CannotOpen);
  ::close(fd);
  EXPECT_EQ(ReadStoredMessage(dir.File("7.msg"), 65535, header, &text),
            StoredMessageResult::Success);
}
