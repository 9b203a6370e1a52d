#include "ftn/jam_area.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::ScratchDir;

namespace {

// The JAM files built byte by byte from the proposal's layouts, independently of the code.
void Le16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Le32(std::string& out, std::uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}

std::string Subfield(std::uint16_t id, const std::string& data) {
  std::string out;
  Le16(out, id);
  Le16(out, 0);
  Le32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

std::string FixedHeader(std::uint32_t created, std::uint32_t modCounter, std::uint32_t active,
                        std::uint32_t baseNumber) {
  std::string out("JAM\0", 4);
  Le32(out, created);
  Le32(out, modCounter);
  Le32(out, active);
  Le32(out, 0xFFFFFFFF);  // no password
  Le32(out, baseNumber);
  return out + std::string(1000, '\0');
}

struct HeaderFields {
  std::uint32_t subfieldLen = 0, msgIdCrc = 0xFFFFFFFF, replyCrc = 0xFFFFFFFF, written = 0,
                number = 0, attribute = 0, offset = 0, txtLen = 0;
};

std::string MessageHeader(const HeaderFields& f) {
  std::string out("JAM\0", 4);
  Le16(out, 1);  // revision
  Le16(out, 0);
  for (std::uint32_t value : {f.subfieldLen, 0u, f.msgIdCrc, f.replyCrc, 0u, 0u, 0u, f.written, 0u,
                              0u, f.number, f.attribute, 0u, f.offset, f.txtLen, 0xFFFFFFFFu, 0u}) {
    Le32(out, value);
  }
  return out;
}

std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

EchoMessage FirstPost() {
  EchoMessage m;
  m.from = "Sysop";
  m.to = "IBBS1LINE";
  m.subject = "InterBBS Oneliner";
  m.written = Local(2026, 12, 31, 22, 0, 0);
  m.kludges = {"MSGID: 21:1/100 1a2b3c4d", "PID: QUILLBOARD 2.00", "CHRS: CP437 2"};
  m.body =
      "Author: Sysop\rSource: Near BBS\rOneliner: hello\r--- QUILLBOARD\r"
      " * Origin: Near BBS (21:1/100)\r";
  return m;
}

EchoMessage SecondPost() {
  EchoMessage m;
  m.from = "Ann";
  m.to = "IBBS1LINE";
  m.subject = "InterBBS Oneliner";
  m.written = Local(2027, 1, 1, 0, 30, 15);
  m.kludges = {"MSGID: 21:1/100 1a2b3c4e", "REPLY: 21:1/200 5"};
  m.body = "Oneliner: two\rSEEN-BY: 1/100 200\r\x01PATH: 1/100\r";
  return m;
}

void ExpectSameMessage(const EchoMessage& read, const EchoMessage& posted, std::uint32_t number) {
  EXPECT_EQ(read.number, number);
  EXPECT_EQ(read.from, posted.from);
  EXPECT_EQ(read.to, posted.to);
  EXPECT_EQ(read.subject, posted.subject);
  EXPECT_EQ(read.written.tm_year, posted.written.tm_year);
  EXPECT_EQ(read.written.tm_mon, posted.written.tm_mon);
  EXPECT_EQ(read.written.tm_mday, posted.written.tm_mday);
  EXPECT_EQ(read.written.tm_hour, posted.written.tm_hour);
  EXPECT_EQ(read.written.tm_min, posted.written.tm_min);
  EXPECT_EQ(read.written.tm_sec, posted.written.tm_sec);
  EXPECT_EQ(read.kludges, posted.kludges);
  EXPECT_EQ(read.body, posted.body);
  EXPECT_TRUE(read.local);
  EXPECT_FALSE(read.sent);
  EXPECT_FALSE(read.damaged);
}

std::string Text(const std::string& path) {
  return testkit::ReadWholeFile(path);
}

}  // namespace

TEST(JamArea, TwoPostsGiveTheBaseByteForByteAndReadBack) {
  ScratchDir dir;
  const std::string base = dir.File("fsxdat");
  JamArea area(base);
  std::uint32_t number = 0;
  ASSERT_TRUE(area.Post(FirstPost(), number)) << area.Error();
  EXPECT_EQ(number, 1u);
  ASSERT_TRUE(area.Post(SecondPost(), number)) << area.Error();
  EXPECT_EQ(number, 2u);

  const std::string text1 =
      "Author: Sysop\rSource: Near BBS\rOneliner: hello\r--- QUILLBOARD\r"
      " * Origin: Near BBS (21:1/100)\r";
  const std::string text2 = "Oneliner: two\r";
  const std::string fields1 = Subfield(0, "21:1/100") + Subfield(2, "Sysop") +
                              Subfield(3, "IBBS1LINE") + Subfield(6, "InterBBS Oneliner") +
                              Subfield(4, "21:1/100 1a2b3c4d") + Subfield(7, "QUILLBOARD 2.00") +
                              Subfield(2000, "CHRS: CP437 2");
  const std::string fields2 = Subfield(0, "21:1/100") + Subfield(2, "Ann") +
                              Subfield(3, "IBBS1LINE") + Subfield(6, "InterBBS Oneliner") +
                              Subfield(4, "21:1/100 1a2b3c4e") + Subfield(5, "21:1/200 5") +
                              Subfield(2001, "1/100 200") + Subfield(2002, "1/100");
  HeaderFields h1;
  h1.subfieldLen = static_cast<std::uint32_t>(fields1.size());
  h1.msgIdCrc = 0x5729d5e0;
  h1.written = 0x6b36d060;  // 2026-12-31 22:00:00 kept as if it were UTC
  h1.number = 1;
  h1.attribute = 0x01000001;  // MSG_TYPEECHO | MSG_LOCAL, not MSG_SENT
  h1.offset = 0;
  h1.txtLen = static_cast<std::uint32_t>(text1.size());
  HeaderFields h2;
  h2.subfieldLen = static_cast<std::uint32_t>(fields2.size());
  h2.msgIdCrc = 0x202ee576;
  h2.replyCrc = 0x694c51fb;
  h2.written = 0x6b36f397;
  h2.number = 2;
  h2.attribute = 0x01000001;
  h2.offset = h1.txtLen;
  h2.txtLen = static_cast<std::uint32_t>(text2.size());

  const std::string headers = Text(base + ".jhr");
  ASSERT_GE(headers.size(), 8u);
  // dateCreated is the moment the base was made: taken as written, checked apart.
  std::string created = headers.substr(4, 4);
  std::string expected =
      FixedHeader(0, 2, 2, 1) + MessageHeader(h1) + fields1 + MessageHeader(h2) + fields2;
  expected.replace(4, 4, created);
  EXPECT_EQ(headers, expected);

  std::string index;
  Le32(index, 0x8676a317);  // CRC of "ibbs1line"
  Le32(index, 1024);
  Le32(index, 0x8676a317);
  Le32(index, static_cast<std::uint32_t>(1024 + 76 + fields1.size()));
  EXPECT_EQ(Text(base + ".jdx"), index);
  EXPECT_EQ(Text(base + ".jdt"), text1 + text2);
  EXPECT_TRUE(dir.Exists("fsxdat.jlr"));

  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages)) << area.Error();
  EXPECT_EQ(area.Error(), "");
  ASSERT_EQ(messages.size(), 2u);
  ExpectSameMessage(messages[0], FirstPost(), 1);
  ExpectSameMessage(messages[1], SecondPost(), 2);

  ASSERT_TRUE(area.ReadAfter(1, 10, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 2u);
  ASSERT_TRUE(area.ReadAfter(0, 1, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 1u);
  ASSERT_TRUE(area.ReadAfter(2, 10, messages));
  EXPECT_TRUE(messages.empty());
}

// A base as another program leaves it: messages numbered from 100 after a pack, an empty index
// record, a deleted message, kludges in the text, a TZUTCINFO subfield.
TEST(JamArea, ReadsABaseAnotherProgramWrote) {
  ScratchDir dir;
  const std::string text1 = "\x01TZUTC: 0100\r\nOneliner: a\r\n";
  const std::string text2 = "Oneliner: gone\r";
  const std::string text3 = "Oneliner: c\r";
  const std::string fields1 = Subfield(2, "Bob") + Subfield(3, "IBBS1LINE") +
                              Subfield(6, "InterBBS Oneliner") + Subfield(4, "21:1/200 1") +
                              Subfield(2004, "0200") + Subfield(9999, "unknown");
  const std::string fields3 = Subfield(2, "Cy") + Subfield(2, "second sender is not taken");
  HeaderFields h1{
      static_cast<std::uint32_t>(fields1.size()), 1, 0xFFFFFFFF, 0x6b36d060, 100, 0x01000010, 0,
      static_cast<std::uint32_t>(text1.size())};
  HeaderFields h2{0,
                  0xFFFFFFFF,
                  0xFFFFFFFF,
                  0,
                  102,
                  0x81000010,
                  static_cast<std::uint32_t>(text1.size()),
                  static_cast<std::uint32_t>(text2.size())};
  HeaderFields h3{static_cast<std::uint32_t>(fields3.size()),
                  0xFFFFFFFF,
                  0xFFFFFFFF,
                  0,
                  103,
                  0x01000010,
                  static_cast<std::uint32_t>(text1.size() + text2.size()),
                  static_cast<std::uint32_t>(text3.size())};
  const std::string m1 = MessageHeader(h1) + fields1;
  const std::string m2 = MessageHeader(h2);
  const std::string m3 = MessageHeader(h3) + fields3;
  dir.WriteFile("area.jhr", FixedHeader(1, 9, 2, 100) + m1 + m2 + m3);
  dir.WriteFile("area.jdt", text1 + text2 + text3);
  std::string index;
  Le32(index, 1);
  Le32(index, 1024);
  Le32(index, 0xFFFFFFFF);  // number 101: no message
  Le32(index, 0xFFFFFFFF);
  Le32(index, 2);
  Le32(index, static_cast<std::uint32_t>(1024 + m1.size()));
  Le32(index, 3);
  Le32(index, static_cast<std::uint32_t>(1024 + m1.size() + m2.size()));
  dir.WriteFile("area.jdx", index);

  JamArea area(dir.File("area"));
  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages)) << area.Error();
  EXPECT_EQ(area.Error(), "");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].number, 100u);
  EXPECT_EQ(messages[0].from, "Bob");
  EXPECT_EQ(messages[0].kludges,
            (std::vector<std::string>{"MSGID: 21:1/200 1", "TZUTC: 0200", "TZUTC: 0100"}));
  EXPECT_EQ(messages[0].body, "Oneliner: a\r\n");
  EXPECT_EQ(messages[0].written.tm_year, 126);
  EXPECT_EQ(messages[0].written.tm_hour, 22);
  EXPECT_FALSE(messages[0].local);
  EXPECT_TRUE(messages[0].sent);
  EXPECT_EQ(messages[1].number, 103u);
  EXPECT_EQ(messages[1].from, "Cy");
  EXPECT_EQ(messages[1].body, "Oneliner: c\r");

  // Posting goes on after the last number, and keeps the other program's counters going.
  std::uint32_t number = 0;
  ASSERT_TRUE(area.Post(FirstPost(), number)) << area.Error();
  EXPECT_EQ(number, 104u);
  const std::string headers = Text(dir.File("area.jhr"));
  EXPECT_EQ(headers.substr(8, 8),
            std::string("\x0a\0\0\0\x03\0\0\0", 8));  // modCounter, activeMsgs
}

// Each case breaks message 2 of three; 1 and 3 still come whole, 2 comes damaged with an
// error line, and nothing is read out of bounds (the sanitizers watch).
TEST(JamArea, DamageStaysWithItsMessage) {
  struct Case {
    const char* name;
    void (*breakIt)(std::string& headers, std::string& index, std::uint32_t secondAt);
    const char* error;
  };
  const Case cases[] = {
      {"index points past the header file",
       [](std::string&, std::string& index, std::uint32_t) {
         index.replace(12, 4, std::string("\xff\xff\x00\x00", 4));
       },
       "JAM message 2: the index points to no message header"},
      {"index points into the fixed header",
       [](std::string&, std::string& index, std::uint32_t) {
         index.replace(12, 4, std::string("\x10\0\0\0", 4));
       },
       "JAM message 2: the index points to no message header"},
      {"a header without its signature",
       [](std::string& headers, std::string&, std::uint32_t at) { headers[at] = 'X'; },
       "JAM message 2: the index points to no message header"},
      {"subfields longer than the file",
       [](std::string& headers, std::string&, std::uint32_t at) {
         headers.replace(at + 8, 4, std::string("\xf0\xff\x00\x00", 4));
       },
       "JAM message 2: its subfields are damaged"},
      {"a subfield running past SubfieldLen",
       [](std::string& headers, std::string&, std::uint32_t at) {
         headers.replace(at + 76 + 4, 4, std::string("\xff\xff\xff\x7f", 4));
       },
       "JAM message 2: its subfields are damaged"},
      {"a huge text length",
       [](std::string& headers, std::string&, std::uint32_t at) {
         headers.replace(at + 64, 4, std::string("\x00\x00\x00\x10", 4));
       },
       "JAM message 2: its text of 268435456 bytes is larger than 65536"},
      {"text beyond the end of the text file",
       [](std::string& headers, std::string&, std::uint32_t at) {
         headers.replace(at + 60, 4, std::string("\x00\x10\x00\x00", 4));
       },
       "JAM message 2: its text lies outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    JamArea area(dir.File("b"));
    std::uint32_t number;
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(area.Post(FirstPost(), number));
    std::string headers = Text(dir.File("b.jhr"));
    std::string index = Text(dir.File("b.jdx"));
    const std::uint32_t secondAt =
        static_cast<std::uint8_t>(index[12]) | (static_cast<std::uint8_t>(index[13]) << 8);
    c.breakIt(headers, index, secondAt);
    dir.WriteFile("b.jhr", headers);
    dir.WriteFile("b.jdx", index);

    std::vector<EchoMessage> messages;
    ASSERT_TRUE(area.ReadAfter(0, 10, messages));
    EXPECT_NE(area.Error().find(c.error), std::string::npos) << area.Error();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_FALSE(messages[0].damaged);
    EXPECT_EQ(messages[0].body, FirstPost().body);
    EXPECT_TRUE(messages[1].damaged);
    EXPECT_EQ(messages[1].number, 2u);
    EXPECT_EQ(messages[1].body, "");
    EXPECT_FALSE(messages[2].damaged);
    EXPECT_EQ(messages[2].body, FirstPost().body);

    // Past the broken message nothing of it is looked at.
    ASSERT_TRUE(area.ReadAfter(2, 10, messages));
    EXPECT_EQ(area.Error(), "");
    ASSERT_EQ(messages.size(), 1u);
  }
}

TEST(JamArea, ABrokenIndexEndsWithAnErrorAndIsNotPostedTo) {
  ScratchDir dir;
  JamArea area(dir.File("b"));
  std::uint32_t number;
  ASSERT_TRUE(area.Post(FirstPost(), number));
  dir.WriteFile("b.jdx", Text(dir.File("b.jdx")) + "abc");  // a partial record
  const std::string headers = Text(dir.File("b.jhr"));
  const std::string texts = Text(dir.File("b.jdt"));

  std::vector<EchoMessage> messages;
  ASSERT_TRUE(area.ReadAfter(0, 10, messages));
  EXPECT_NE(area.Error().find("ends in a partial record"), std::string::npos);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].body, FirstPost().body);

  EXPECT_FALSE(area.Post(SecondPost(), number));
  EXPECT_NE(area.Error().find("nothing posted"), std::string::npos);
  EXPECT_EQ(Text(dir.File("b.jhr")), headers);
  EXPECT_EQ(Text(dir.File("b.jdt")), texts);
}

TEST(JamArea, MissingOrForeignBases) {
  ScratchDir dir;
  std::vector<EchoMessage> messages;
  JamArea missing(dir.File("none"));
  EXPECT_FALSE(missing.ReadAfter(0, 10, messages));
  EXPECT_NE(missing.Error().find("cannot open the JAM base"), std::string::npos);

  dir.WriteFile("foreign.jhr", std::string(2000, 'x'));
  dir.WriteFile("foreign.jdx", "");
  JamArea foreign(dir.File("foreign"));
  EXPECT_FALSE(foreign.ReadAfter(0, 10, messages));
  EXPECT_NE(foreign.Error().find("is no JAM header file"), std::string::npos);
  std::uint32_t number;
  EXPECT_FALSE(foreign.Post(FirstPost(), number));
  EXPECT_EQ(Text(dir.File("foreign.jhr")), std::string(2000, 'x'));

  JamArea noFolder(dir.File("missing/base"));
  EXPECT_FALSE(noFolder.Post(FirstPost(), number));
  EXPECT_NE(noFolder.Error(), "");
}

// A post waits while another program holds the base's lock (the first byte of the .jhr), and
// writes nothing until it has it.
TEST(JamArea, APostWaitsForTheLockOfAnotherProgram) {
  ScratchDir dir;
  JamArea area(dir.File("b"));
  std::uint32_t number;
  ASSERT_TRUE(area.Post(FirstPost(), number));

  int held[2], release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open(dir.File("b.jhr").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    char byte = 0;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0 || ::write(held[1], "L", 1) != 1 ||
        ::read(release[0], &byte, 1) != 1) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);

  bool posted = false;
  std::thread poster([&] { posted = area.Post(SecondPost(), number); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Text(dir.File("b.jdx")).size(), 8u);  // nothing written while the lock is held
  ASSERT_EQ(::write(release[1], "U", 1), 1);
  poster.join();
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(posted) << area.Error();
  EXPECT_EQ(number, 2u);
  EXPECT_EQ(Text(dir.File("b.jdx")).size(), 16u);
  for (int fd : {held[0], held[1], release[0], release[1]})
    ::close(fd);
}

TEST(JamArea, AFailedWriteLeavesTheBaseAsItWas) {
  ScratchDir dir;
  JamArea area(dir.File("b"));
  std::uint32_t number;
  ASSERT_TRUE(area.Post(FirstPost(), number));
  const std::string headers = Text(dir.File("b.jhr"));
  const std::string index = Text(dir.File("b.jdx"));
  const std::string texts = Text(dir.File("b.jdt"));
  {
    testkit::FileSizeLimit limit(static_cast<long>(headers.size()) + 10);
    ASSERT_TRUE(limit.Set());
    EXPECT_FALSE(area.Post(SecondPost(), number));
  }
  EXPECT_NE(area.Error().find("cannot write the message"), std::string::npos);
  EXPECT_EQ(Text(dir.File("b.jhr")), headers);
  EXPECT_EQ(Text(dir.File("b.jdx")), index);
  EXPECT_EQ(Text(dir.File("b.jdt")), texts);
}
