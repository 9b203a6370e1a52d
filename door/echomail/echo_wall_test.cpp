#include "door/echomail/echo_wall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datastore/echo_state_file.h"
#include "door/echomail/echo_post.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// The echo area in memory: what it holds, what was read of it and what was posted to it.
class FakeEchoArea : public EchoArea {
 public:
  bool ReadAfter(std::uint32_t after, std::size_t limit,
                 std::vector<EchoMessage>& messages) override {
    if (m_Broken) {
      m_Error = "cannot read";
      return false;
    }
    m_Error.clear();
    m_ReadAfter.push_back(after);
    for (const EchoMessage& message : m_Held) {
      if (message.number > after && messages.size() < limit) {
        messages.push_back(message);
      }
    }
    return true;
  }
  bool Post(const EchoMessage& message, std::uint32_t& number) override {
    if (m_Broken) {
      m_Error = "disk full";
      return false;
    }
    m_Posted.push_back(message);
    number = static_cast<std::uint32_t>(m_Held.size() + m_Posted.size());
    return true;
  }
  const std::string& Error() const override { return m_Error; }

  void Add(const std::string& body, const std::string& msgid = std::string()) {
    EchoMessage message;
    message.number = static_cast<std::uint32_t>(m_Held.size() + 1);
    message.to = "IBBS1LINE";
    message.subject = "InterBBS Oneliner";
    message.written.tm_year = 126;
    message.written.tm_mon = 0;
    message.written.tm_mday = 2;
    message.written.tm_hour = 3;
    if (!msgid.empty()) {
      message.kludges.push_back("MSGID: " + msgid);
    }
    message.body = body;
    m_Held.push_back(message);
  }

  std::vector<EchoMessage> m_Held;
  std::vector<EchoMessage> m_Posted;
  std::vector<std::uint32_t> m_ReadAfter;
  std::string m_Error;
  bool m_Broken = false;
};

std::string Post(const std::string& author, const std::string& source, const std::string& text) {
  return "Author: " + author + "\rSource: " + source + "\rOneliner: " + text + "\r";
}

EchoConfig Config() {
  return ParseEchoConfig(
      "ECHOMAIL ON\nECHOAREA /spool/fsx_dat\nECHOADDRESS 21:1/100\nECHOREAD ON\nECHOPOST ON\n");
}

class EchoWall : public ::testing::Test {
 protected:
  EchoWall() : m_Call(m_Dir.Path().string()) {
    m_Dir.WriteFile("QuilData.Dbf", testkit::DataFile().bytes());
    m_Dir.WriteFile("QuilUser.Dbf",
                    testkit::UserFile({{"Quillboard", "Quillboard"},
                                       {"Jane Doe", "Jane", testkit::kNewUserRights, 4}}));
    m_Call.OnelinerDataFile.Initialise();
    m_Call.UserDataFile.Initialise();
  }

  EchoCollection Collect() {
    return CollectEchoPosts(m_Call, m_Area, Config(),
                            [this](const std::string& line) { m_Logged.push_back(line); });
  }
  testkit::DataFile Wall() const { return testkit::DataFile(m_Dir.ReadFile("QuilData.Dbf")); }
  EchoState State() const {
    EchoState state;
    int dropped = 0;
    ReadEchoStateFile(m_Dir.File("QuilEcho.Dbf"), state, dropped);
    return state;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_Logged) {
      if (line.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  testkit::ScratchDir m_Dir;
  DoorCall m_Call;
  FakeEchoArea m_Area;
  std::vector<std::string> m_Logged;
};

TEST_F(EchoWall, NewPostsBecomeWallLinesOfTheirSourceAndWriter) {
  m_Area.Add(Post("Jane Doe", "Far Away BBS", "|03Hello there"), "21:3/110 1");
  m_Area.Add(Post("New Writer", "Other Place", "Line one") + "Oneliner: Line two\r", "21:4/5 9");
  const EchoCollection result = Collect();
  EXPECT_TRUE(result.read);
  EXPECT_EQ(result.stored, 2);

  const testkit::DataFile wall = Wall();
  EXPECT_EQ(wall.TotalMessages(0), 3);
  EXPECT_EQ(wall.TotalPackets(0), 3);
  EXPECT_EQ(wall.ResetMessages(0), 0);  // this BBS's own count stays
  EXPECT_EQ(wall.Text(0), "Hello there");
  EXPECT_EQ(wall.Colour(0), 3);
  EXPECT_EQ(wall.Writer(0), 1);
  EXPECT_EQ(wall.Text(2), "Line two");
  EXPECT_EQ(wall.Writer(2), 2);
  EXPECT_EQ(wall.SlotDate(0).year, 2026);
  EXPECT_EQ(wall.SlotDate(0).day, 2);
  const EchoState state = State();
  EXPECT_EQ(state.lastRead, 2u);
  EXPECT_EQ(state.SourceName(static_cast<std::int16_t>(wall.Bbs(0))), "Far Away BBS");
  EXPECT_EQ(state.SourceName(static_cast<std::int16_t>(wall.Bbs(1))), "Other Place");
  EXPECT_GE(wall.Bbs(0), kFirstEchoBbs);
  EXPECT_NE(wall.Bbs(0), wall.Bbs(1));

  const std::string users = m_Dir.ReadFile("QuilUser.Dbf");
  EXPECT_EQ(testkit::ReadUser(users, 1).messages, 5);  // Jane: 4 and one line
  EXPECT_EQ(testkit::ReadUser(users, 2).name, "New Writer");
  EXPECT_EQ(testkit::ReadUser(users, 2).messages, 2);  // two lines
  EXPECT_TRUE(testkit::ReadUser(users, 2).crcOk);
  EXPECT_TRUE(m_Area.m_Posted.empty());  // nothing read goes back to the area
}

TEST_F(EchoWall, ARunReadsOnlyWhatIsNew) {
  m_Area.Add(Post("A", "B", "first"));
  Collect();
  const std::string wallBefore = m_Dir.ReadFile("QuilData.Dbf");
  m_Area.m_ReadAfter.clear();
  EXPECT_EQ(Collect().stored, 0);
  EXPECT_EQ(m_Area.m_ReadAfter, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(m_Dir.ReadFile("QuilData.Dbf"), wallBefore);
  m_Area.Add(Post("A", "B", "second"));
  EXPECT_EQ(Collect().stored, 1);
  EXPECT_EQ(Wall().Text(1), "second");
  EXPECT_EQ(State().lastRead, 2u);
}

TEST_F(EchoWall, APostIsStoredOnceWhateverItsNumber) {
  m_Area.Add(Post("A", "B", "once"), "21:3/110 abc");
  m_Area.Add(Post("A", "B", "once"), "21:3/110 abc");  // the same post tossed twice
  Collect();
  m_Area.Add(Post("A", "B", "once"), "21:3/110 abc");  // and again in a later run
  Collect();
  EXPECT_EQ(Wall().TotalMessages(0), 1);
  EXPECT_TRUE(Logged("Warning: Echomail message 2 skipped - MSGID 21:3/110 abc already stored"));
  EXPECT_TRUE(Logged("Warning: Echomail message 3 skipped - MSGID 21:3/110 abc already stored"));
  EXPECT_EQ(State().lastRead, 3u);
}

TEST_F(EchoWall, PostsPassedOverAreLoggedAndOwnPostsAreNotReadBack) {
  m_Area.Add("Source: B\rOneliner: x\r");
  m_Area.Add(Post("A", "B", "mine"), "21:1/100 1234");
  m_Area.Add("");
  m_Area.Add(Post("A", "B", "fine"));
  m_Area.Add(Post("A", "B", "broken"));
  m_Area.m_Held.back().damaged = true;  // as the base gives what it could not read whole
  const EchoCollection result = Collect();
  EXPECT_EQ(result.stored, 1);
  EXPECT_EQ(result.skipped, 3);
  EXPECT_TRUE(Logged("Warning: Echomail message 5 skipped - too large or damaged to read"));
  EXPECT_TRUE(Logged("Warning: Echomail message 1 skipped - no Author"));
  EXPECT_TRUE(Logged("Warning: Echomail message 3 skipped - empty body"));
  EXPECT_FALSE(Logged("message 2"));
  EXPECT_EQ(Wall().TotalMessages(0), 1);
  EXPECT_EQ(Wall().Text(0), "fine");
  EXPECT_EQ(State().lastRead, 5u);
}

TEST_F(EchoWall, ManyPostsAreStoredBatchByBatch) {
  for (int i = 1; i <= 250; ++i) {
    m_Area.Add(Post("Writer " + std::to_string(i % 7), "BBS " + std::to_string(i % 3),
                    "post " + std::to_string(i)));
  }
  EXPECT_EQ(Collect().stored, 250);
  EXPECT_EQ(m_Area.m_ReadAfter, (std::vector<std::uint32_t>{0, 100, 200}));
  const testkit::DataFile wall = Wall();
  EXPECT_EQ(wall.TotalMessages(0), 250);
  EXPECT_EQ(wall.Text(49), "post 250");
  EXPECT_EQ(State().lastRead, 250u);
  EXPECT_EQ(State().sources.size(), 3u);
}

TEST_F(EchoWall, ALimitOfBatchesLeavesTheRestForTheNextRun) {
  for (int i = 1; i <= 250; ++i) {
    m_Area.Add(Post("A", "B", "post " + std::to_string(i)));
  }
  const EchoCollection first = CollectEchoPosts(
      m_Call, m_Area, Config(), [](const std::string&) {}, 2);
  EXPECT_FALSE(first.read);
  EXPECT_EQ(first.stored, 200);
  EXPECT_EQ(State().lastRead, 200u);
  EXPECT_EQ(Collect().stored, 50);
  EXPECT_EQ(Wall().TotalMessages(0), 250);
}

TEST_F(EchoWall, AStoreThatFailsLeavesTheBatchForTheNextRun) {
  m_Area.Add(Post("A", "B", "kept for later"));
  // Something that is no file stands where the state file goes.
  std::filesystem::create_directory(m_Dir / "QuilEcho.Dbf");
  const std::string wallBefore = m_Dir.ReadFile("QuilData.Dbf");
  EXPECT_FALSE(Collect().read);
  EXPECT_EQ(m_Dir.ReadFile("QuilData.Dbf"), wallBefore);
  EXPECT_TRUE(Logged("Error: "));
  std::filesystem::remove(m_Dir / "QuilEcho.Dbf");
  EXPECT_EQ(Collect().stored, 1);
  EXPECT_EQ(Wall().Text(0), "kept for later");
}

TEST_F(EchoWall, ADamagedStateFileIsKeptAndTheAreaIsNotRead) {
  m_Area.Add(Post("A", "B", "x"));
  ASSERT_TRUE(m_Dir.WriteFile("QuilEcho.Dbf", std::string(40, 'z')));
  EXPECT_FALSE(Collect().read);
  EXPECT_TRUE(m_Area.m_ReadAfter.empty());
  EXPECT_EQ(m_Dir.ReadFile("QuilEcho.Dbf"), std::string(40, 'z'));
  EXPECT_TRUE(Logged("Error: quilecho.dbf is damaged"));
  EXPECT_EQ(Wall().TotalMessages(0), 0);
}

TEST_F(EchoWall, EachFaultTheAreaReportsIsALogLineOfItsOwn) {
  m_Area.Add(Post("A", "B", "x"));
  m_Area.m_Held[0].body.clear();
  // What a base says of two messages it could not read whole.
  class Faulty : public FakeEchoArea {
   public:
    bool ReadAfter(std::uint32_t after, std::size_t limit,
                   std::vector<EchoMessage>& messages) override {
      FakeEchoArea::ReadAfter(after, limit, messages);
      m_Error = "message 1 is damaged\nmessage 2 is too large";
      return true;
    }
  } faulty;
  faulty.m_Held = m_Area.m_Held;
  CollectEchoPosts(m_Call, faulty, Config(),
                   [this](const std::string& line) { m_Logged.push_back(line); });
  EXPECT_TRUE(Logged("Warning: Echo area /spool/fsx_dat - message 1 is damaged"));
  EXPECT_TRUE(Logged("Warning: Echo area /spool/fsx_dat - message 2 is too large"));
  EXPECT_FALSE(Logged("\n"));
}

TEST_F(EchoWall, AnAreaThatCannotBeReadIsLoggedAndNothingChanges) {
  m_Area.Add(Post("A", "B", "x"));
  m_Area.m_Broken = true;
  EXPECT_FALSE(Collect().read);
  EXPECT_TRUE(Logged("Error: Can not read echo area /spool/fsx_dat - cannot read"));
  EXPECT_FALSE(m_Dir.Exists("QuilEcho.Dbf"));
}

TEST_F(EchoWall, AnotherAreaIsReadFromItsFirstMessage) {
  m_Area.Add(Post("A", "B", "one"));
  m_Area.Add(Post("A", "B", "two"));
  Collect();
  EchoConfig other = Config();
  other.area = "/spool/other";
  m_Area.m_ReadAfter.clear();
  CollectEchoPosts(m_Call, m_Area, other, {});
  EXPECT_EQ(m_Area.m_ReadAfter.front(), 0u);
}

TEST(EchoPostWriting, APostCarriesTheFieldsKludgesTearAndOrigin) {
  EchoConfig config = Config();
  config.origin = "The Quill Board, telnet quill.example:23";
  std::tm when{};
  const EchoMessage message =
      BuildEchoPost(config, "Jane Doe", "Quill BBS", "Hello world", 4, 0, 0x1a2b3c4du);
  EXPECT_EQ(message.from, "Jane Doe");
  EXPECT_EQ(message.to, "IBBS1LINE");
  EXPECT_EQ(message.subject, "InterBBS Oneliner");
  EXPECT_EQ(message.kludges,
            (std::vector<std::string>{"MSGID: 21:1/100 1a2b3c4d", "CHRS: CP437 2"}));
  EXPECT_EQ(message.body,
            "Author: Jane Doe\rSource: Quill BBS\rOneliner: |04Hello world\r"
            "--- QUILLBOARD v2.00\r * Origin: The Quill Board, telnet quill.example:23 "
            "(21:1/100)\r");
  EXPECT_TRUE(message.local);
  EXPECT_FALSE(message.sent);
  (void)when;
  // What this BBS posts, another reads back as the same line.
  EchoMessage back = message;
  back.kludges[0] = "MSGID: 21:9/9 1";
  const EchoPostReading reading = ReadEchoPost(back, {});
  EXPECT_EQ(reading.verdict, EchoPostVerdict::Taken);
  EXPECT_EQ(reading.post.lines, (std::vector<EchoWallLine>{{"Hello world", 4}}));
  EXPECT_EQ(reading.post.source, "Quill BBS");
}

TEST(EchoPostWriting, ALongOriginIsCutToItsLine) {
  EchoConfig config = Config();
  config.origin = std::string(100, 'o');
  const EchoMessage message = BuildEchoPost(config, "A", "B", "t", 7, 0, 1);
  const std::size_t start = message.body.find(" * Origin:");
  const std::size_t end = message.body.find('\r', start);
  EXPECT_EQ(end - start, 79u);
  EXPECT_NE(message.body.find("(21:1/100)\r"), std::string::npos);
}

TEST(EchoPostWriting, AFailedPostIsLogged) {
  FakeEchoArea m_Area;
  m_Area.m_Broken = true;
  std::vector<std::string> lines;
  const WallLog log = [&](const std::string& line) { lines.push_back(line); };
  EXPECT_FALSE(PostEchoOneliner(m_Area, Config(), "A", "B", "t", 7, log));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Error: Echomail oneliner not posted to /spool/fsx_dat - disk full"}));
  lines.clear();
  m_Area.m_Broken = false;
  EXPECT_FALSE(PostEchoOneliner(m_Area, Config(), "A", "", "t", 7, log));
  EXPECT_TRUE(m_Area.m_Posted.empty());
  EXPECT_TRUE(PostEchoOneliner(m_Area, Config(), "A", "B", "t", 7, log));
  EXPECT_EQ(lines.back(), "Echomail oneliner posted to /spool/fsx_dat as message 1");
}

TEST(EchoConfigFile, OffByDefaultAndEachProblemNamed) {
  EXPECT_FALSE(ParseEchoConfig("").enabled);
  EXPECT_TRUE(ParseEchoConfig("").Usable());
  const EchoConfig full = ParseEchoConfig(
      "echomail on\nEchoArea /var/spool/ftn/fsx_dat ; the area\nECHOAREATYPE jam\n"
      "ECHOADDRESS 21:1/100@fsxnet\nECHOORIGIN My Board\nECHOSOURCE My BBS\nECHOPOST ON\n"
      "ECHOREAD yes\n");
  EXPECT_TRUE(full.enabled);
  EXPECT_EQ(full.area, "/var/spool/ftn/fsx_dat");
  EXPECT_EQ(full.kind, EchoAreaKind::Jam);
  EXPECT_EQ(full.normalAddress, "21:1/100");
  EXPECT_EQ(full.origin, "My Board");
  EXPECT_EQ(full.source, "My BBS");
  EXPECT_TRUE(full.post);
  EXPECT_FALSE(full.read);  // yes is not on, as for every flag
  EXPECT_TRUE(full.Usable());
  struct Case {
    const char* text;
    const char* problem;
  };
  for (const Case& c : {
           Case{"ECHOMAIL ON\nECHOADDRESS 21:1/100\n", "Error: Echomail.Cfg: no ECHOAREA"},
           Case{"ECHOMAIL ON\nECHOAREA a\nECHOADDRESS fsxnet\n",
                "Error: Echomail.Cfg: ECHOADDRESS is no address (zone:net/node)"},
           Case{"ECHOMAIL ON\nECHOAREA a\nECHOADDRESS 21:1/1\nECHOAREATYPE squish\n",
                "Error: Echomail.Cfg: ECHOAREATYPE is neither MSG nor JAM"},
       }) {
    EXPECT_EQ(ParseEchoConfig(c.text).problem, c.problem) << c.text;
  }
}

}  // namespace
