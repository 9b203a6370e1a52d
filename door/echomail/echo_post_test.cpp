#include "door/echomail/echo_post.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/echomail/echo_text.h"

namespace {

// Posts as the programs that share the wall write them: kludges apart or in the text, CR or
// CR LF, pipe codes, ANSI, UTF-8 with its CHRS kludge, repeated and missing fields.
struct CorpusCase {
  const char* what;
  std::vector<std::string> kludges;
  std::string body;
  EchoPostVerdict verdict;
  std::string author, source;
  std::vector<EchoWallLine> lines;
};

const std::string kTrailer =
    "--- Mystic BBS v1.12 A48\r * Origin: Far Away BBS (21:3/110)\rSEEN-BY: 21/1 3/110\r"
    "\x01PATH: 21/1\r";

std::vector<CorpusCase> Corpus() {
  return {
      {"plain, kludges apart",
       {"MSGID: 21:3/110 5a1b2c3d", "CHRS: CP437 2", "TZUTC: 0100"},
       "Author: Jane Doe\rSource: Far Away BBS\rOneliner: Hello from far away\r" + kTrailer,
       EchoPostVerdict::Taken,
       "Jane Doe",
       "Far Away BBS",
       {{"Hello from far away", 7}}},
      {"CR LF line ends and kludges left in the text",
       {},
       "\x01MSGID: 21:3/110 00000001\r\nAuthor: Jane\r\nSource: Far Away\r\nOneliner: hi\r\n",
       EchoPostVerdict::Taken,
       "Jane",
       "Far Away",
       {{"hi", 7}}},
      {"pipe colours: the first foreground code colours the line, all go",
       {},
       "Author: |12Ace\rSource: |09Pipe |15Land\rOneliner: |16|12Red |14text|07 here\r",
       EchoPostVerdict::Taken,
       "Ace",
       "Pipe Land",
       {{"Red text here", 4}}},
      {"other pipe codes and cursor codes go, a lone pipe stays",
       {},
       "Author: A\rSource: B\rOneliner: |CL|PA|DE|[X05a | b|99c\r",
       EchoPostVerdict::Taken,
       "A",
       "B",
       {{"a | bc", 7}}},
      {"ANSI sequences and control characters go, a tab is a blank",
       {},
       "Author: \x1b[1;31mEve\x1b[0m\rSource: Evil\x07 BBS\rOneliner: \x1b[2J\x1b[Hhi\tthere\x1b"
       "c\x0c!\r",
       EchoPostVerdict::Taken,
       "Eve",
       "Evil BBS",
       {{"hi there!", 7}}},
      {"several Oneliner lines, the first Author and Source win",
       {},
       "Author: One\rAuthor: Two\rSource: First\rSource: Second\rOneliner: line one\r"
       "Oneliner: |03line two\rOneliner:    \r",
       EchoPostVerdict::Taken,
       "One",
       "First",
       {{"line one", 7}, {"line two", 3}}},
      {"UTF-8 with CHRS: to CP437, '?' without a glyph",
       {"CHRS: UTF-8 4"},
       "Author: Jos\xc3\xa9\rSource: Caf\xc3\xa9 BBS\rOneliner: na\xc3\xafve \xe2\x82\xac "
       "\xe2\x96\x88\xf0\x9f\x98\x80\r",
       EchoPostVerdict::Taken,
       "Jos\x82",
       "Caf\x82 BBS",
       {{"na\x8bve ? \xdb?", 7}}},
      {"the same bytes without CHRS are CP437 as they are",
       {},
       "Author: Jos\x82\rSource: Caf\x82\rOneliner: \xdb\xdb box\r",
       EchoPostVerdict::Taken,
       "Jos\x82",
       "Caf\x82",
       {{"\xdb\xdb box", 7}}},
      {"broken UTF-8 becomes '?'",
       {"CHRS: UTF-8 4"},
       "Author: A\rSource: B\rOneliner: x\xc3(y\xe2\x82\r",
       EchoPostVerdict::Taken,
       "A",
       "B",
       {{"x?(y??", 7}}},
      {"missing Author", {}, "Source: B\rOneliner: x\r", EchoPostVerdict::NoAuthor, "", "B", {}},
      {"Author of codes alone is missing",
       {},
       "Author: |12\x1b[0m\rSource: B\rOneliner: x\r",
       EchoPostVerdict::NoAuthor,
       "",
       "B",
       {}},
      {"missing Source", {}, "Author: A\rOneliner: x\r", EchoPostVerdict::NoSource, "A", "", {}},
      {"no Oneliner text",
       {},
       "Author: A\rSource: B\rOneliner: |07\r",
       EchoPostVerdict::NoText,
       "A",
       "B",
       {}},
      {"empty body", {}, "", EchoPostVerdict::EmptyBody, "", "", {}},
      {"a body of kludges and trailer lines is empty",
       {},
       "\x01MSGID: 21:3/110 1\r\r   \r" + kTrailer,
       EchoPostVerdict::EmptyBody,
       "",
       "",
       {}},
  };
}

EchoMessage Message(const std::vector<std::string>& kludges, const std::string& body) {
  EchoMessage message;
  message.number = 7;
  message.from = "Jane Doe";
  message.to = "IBBS1LINE";
  message.subject = "InterBBS Oneliner";
  message.written.tm_year = 2026 - 1900;
  message.written.tm_mon = 11;
  message.written.tm_mday = 24;
  message.written.tm_hour = 18;
  message.written.tm_min = 5;
  message.written.tm_sec = 9;
  message.kludges = kludges;
  message.body = body;
  return message;
}

TEST(EchoPost, CorpusGivesItsWallLines) {
  EchoReadRules rules;
  rules.ownAddress = "21:1/100";
  for (const CorpusCase& c : Corpus()) {
    const EchoPostReading reading = ReadEchoPost(Message(c.kludges, c.body), rules);
    EXPECT_EQ(reading.verdict, c.verdict) << c.what;
    EXPECT_EQ(reading.post.author, c.author) << c.what;
    EXPECT_EQ(reading.post.source, c.source) << c.what;
    EXPECT_EQ(reading.post.lines, c.lines) << c.what;
  }
}

TEST(EchoPost, TakesMsgidAndTheHeadersDate) {
  const EchoPostReading reading = ReadEchoPost(
      Message({"MSGID:  21:3/110 5a1b2c3d "}, "Author: A\rSource: B\rOneliner: x\r"), {});
  EXPECT_EQ(reading.post.msgid, "21:3/110 5a1b2c3d");
  EXPECT_EQ(reading.post.date, (DosDate{2026, 24, 12}));
  EXPECT_EQ(reading.post.time, (DosTime{5, 18, 0, 9}));
}

TEST(EchoPost, ALongFieldIsWrappedAtAWordIntoFurtherLines) {
  EchoReadRules rules;
  rules.lineLength = 20;
  const EchoPostReading reading = ReadEchoPost(
      Message({},
              "Author: A\rSource: B\rOneliner: |05the quick brown fox jumps over the lazy "
              "dog and an unbreakablewordthatistoolong\r"),
      rules);
  EXPECT_EQ(reading.post.lines, (std::vector<EchoWallLine>{{"the quick brown fox", 5},
                                                           {"jumps over the lazy", 5},
                                                           {"dog and an", 5},
                                                           {"unbreakablewordthati", 5},
                                                           {"stoolong", 5}}));
}

TEST(EchoPost, ThisBbssOwnPostsAreNotReadBack) {
  EchoReadRules rules;
  rules.ownAddress = "21:1/100";
  const std::string body = "Author: A\rSource: B\rOneliner: x\r";
  struct Case {
    const char* what;
    std::vector<std::string> kludges;
    std::string body;
    EchoPostVerdict verdict;
  };
  for (const Case& c : {
           Case{"own MSGID", {"MSGID: 21:1/100 12345678"}, body, EchoPostVerdict::OwnPost},
           Case{"own MSGID, point 0 and domain",
                {"MSGID: 21:1/100.0@fsxnet 1"},
                body,
                EchoPostVerdict::OwnPost},
           Case{"own origin without MSGID",
                {},
                body + "--- x\r * Origin: Here (21:1/100)\r",
                EchoPostVerdict::OwnPost},
           Case{"another point of the same node",
                {"MSGID: 21:1/100.2 1"},
                body,
                EchoPostVerdict::Taken},
           Case{"the MSGID wins over a copied origin",
                {"MSGID: 21:3/110 1"},
                body + " * Origin: Here (21:1/100)\r",
                EchoPostVerdict::Taken},
       }) {
    EXPECT_EQ(ReadEchoPost(Message(c.kludges, c.body), rules).verdict, c.verdict) << c.what;
  }
}

TEST(EchoPost, OnlyPostsToIbbs1lineAreRead) {
  EchoMessage message = Message({}, "Author: A\rSource: B\rOneliner: x\r");
  message.to = "ibbs1line ";
  EXPECT_EQ(ReadEchoPost(message, {}).verdict, EchoPostVerdict::Taken);
  message.to = "All";
  EXPECT_EQ(ReadEchoPost(message, {}).verdict, EchoPostVerdict::NotForTheWall);
  message.to = "IBBS1LINEX";
  EXPECT_EQ(ReadEchoPost(message, {}).verdict, EchoPostVerdict::NotForTheWall);
}

TEST(EchoPost, HostilePostsAreBounded) {
  // Thousands of Oneliner lines: ten wall lines at most.
  std::string many = "Author: Spam\rSource: Spam BBS\r";
  for (int i = 0; i < 3000; ++i) {
    many += "Oneliner: spam " + std::to_string(i) + "\r";
  }
  const EchoPostReading flood = ReadEchoPost(Message({}, many), {});
  EXPECT_EQ(flood.verdict, EchoPostVerdict::Taken);
  EXPECT_EQ(flood.post.lines.size(), static_cast<std::size_t>(kMaxEchoPostLines));
  EXPECT_EQ(flood.droppedLines, 3000 - kMaxEchoPostLines);
  // A body of a megabyte is not read at all.
  const std::string huge = "Author: A\rSource: B\rOneliner: " + std::string(1 << 20, 'x') + "\r";
  EXPECT_EQ(ReadEchoPost(Message({}, huge), {}).verdict, EchoPostVerdict::TooLarge);
  // Escape sequences in every field leave only text, and names stay within a record's 40.
  const std::string esc = "\x1b[2J\x1b]0;title\x07|CL";
  const EchoPostReading codes =
      ReadEchoPost(Message({}, "Author: " + esc + std::string(60, 'N') + "\rSource: " + esc +
                                   "S\rOneliner: " + esc + "t\r"),
                   {});
  EXPECT_EQ(codes.post.author, std::string(40, 'N'));
  for (const std::string& field :
       {codes.post.author, codes.post.source, codes.post.lines[0].text}) {
    for (const char c : field) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << field;
    }
  }
}

TEST(EchoAddress, NormalForms) {
  EXPECT_EQ(NormalEchoAddress("21:1/100"), "21:1/100");
  EXPECT_EQ(NormalEchoAddress(" 21:1/100.0@fsxnet "), "21:1/100");
  EXPECT_EQ(NormalEchoAddress("21:1/100.7"), "21:1/100.7");
  EXPECT_EQ(NormalEchoAddress("1/100"), "");
  EXPECT_EQ(NormalEchoAddress("21:1/100x"), "");
  EXPECT_EQ(NormalEchoAddress("0:1/1"), "");
}

}  // namespace
