#include "door/interbbs/message_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "door/interbbs/interbbs_info.h"
#include "door/interbbs/league_test_support.h"

namespace {

NetmailHeader HeaderOf(const HandMessage& message) {
  return NetmailHeader::Decode(message.Bytes().data());
}

}  // namespace

TEST(MessageFile, JoinPathAddsOneSlash) {
  EXPECT_EQ(JoinPath("netmail", "2.msg"), "netmail/2.msg");
  EXPECT_EQ(JoinPath("netmail/", "2.msg"), "netmail/2.msg");
  EXPECT_EQ(JoinPath("", "2.msg"), "2.msg");
}

TEST(MessageFile, WriteResultsAsTheLeagueNamesThem) {
  ScratchDir dir;
  InterBbsInfo info;
  HandMessage message;
  message.text = "\x01MSGID: 2:250/101 1\r$aP\r$";
  ASSERT_TRUE(WriteMessageFile(info, dir.Path().c_str(), 5, HeaderOf(message), message.text));
  EXPECT_EQ(info.LastResult(), InterBbsResult::Success);
  EXPECT_EQ(ReadBytes(dir.File("5.msg")), message.Bytes());

  bool taken = false;
  EXPECT_FALSE(WriteMessageFile(info, dir.Path().c_str(), 5, NetmailHeader(), "text", &taken));
  EXPECT_TRUE(taken);
  EXPECT_EQ(info.LastResult(), InterBbsResult::CannotOpenMessage);
  EXPECT_FALSE(
      WriteMessageFile(info, dir.File("missing").c_str(), 5, NetmailHeader(), "text", &taken));
  EXPECT_FALSE(taken);
  EXPECT_EQ(info.LastResult(), InterBbsResult::CannotOpenMessage);

  {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    EXPECT_FALSE(WriteMessageFile(info, dir.Path().c_str(), 2, NetmailHeader(), "text"));
  }
  EXPECT_EQ(info.LastResult(), InterBbsResult::MessageWriteError);
  EXPECT_FALSE(FileExists(dir.File("2.msg")));
}

TEST(MessageFile, ReadAppliesTheControlLines) {
  ScratchDir dir;
  InterBbsInfo info;
  HandMessage message;
  message.destZone = 9;
  message.text = "\x01INTL 1:100/5 2:250/101\r\x01TOPT 2\r$aP$";
  WriteBytes(dir.File("7.MSG"), message.Bytes());  // found whatever the letter case
  NetmailHeader header;
  std::string text;
  ASSERT_TRUE(ReadMessageFile(info, dir.Path().c_str(), 7, header, text));
  EXPECT_EQ(header.toUserName, "QUILLBOARD");
  EXPECT_EQ(header.destZone, 1);
  EXPECT_EQ(header.destNet, 100);
  EXPECT_EQ(header.destNode, 5);
  EXPECT_EQ(header.destPoint, 2);
  EXPECT_EQ(text, message.text + '\0');  // the text runs to the end of the file
}

TEST(MessageFile, ReadRefusals) {
  ScratchDir dir;
  InterBbsInfo info;
  NetmailHeader header;
  std::string text;
  EXPECT_FALSE(ReadMessageFile(info, dir.Path().c_str(), 3, header, text));
  EXPECT_EQ(info.LastResult(), InterBbsResult::CannotOpenMessage);

  ::mkdir(dir.File("4.msg").c_str(), 0755);
  EXPECT_FALSE(ReadMessageFile(info, dir.Path().c_str(), 4, header, text));
  EXPECT_EQ(info.LastResult(), InterBbsResult::CannotOpenMessage);

  WriteBytes(dir.File("5.msg"), std::vector<std::uint8_t>(189, 'x'));
  EXPECT_FALSE(ReadMessageFile(info, dir.Path().c_str(), 5, header, text));
  EXPECT_EQ(info.LastResult(), InterBbsResult::MessageReadError);

  HandMessage large;
  large.text = std::string(65535 - 190, 'A');  // one byte over with the terminator
  WriteBytes(dir.File("6.msg"), large.Bytes());
  EXPECT_FALSE(ReadMessageFile(info, dir.Path().c_str(), 6, header, text));
  EXPECT_EQ(info.LastResult(), InterBbsResult::MessageReadError);

  large.text.pop_back();
  WriteBytes(dir.File("6.msg"), large.Bytes());
  EXPECT_TRUE(ReadMessageFile(info, dir.Path().c_str(), 6, header, text));
}
