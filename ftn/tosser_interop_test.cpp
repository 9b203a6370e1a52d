// The echo areas against a real tosser (crashmail, as Linux BBSes run it): what it tosses into a
// JAM base and into a *.msg folder reads right, and what is posted here it scans out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "ftn/echo_area.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs a program in folder with its output into log; its exit status, or -1.
int Run(const std::vector<std::string>& args, const std::string& folder, const std::string& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::chdir(folder.c_str()) != 0)
      ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// One BBS's tosser: AKA 21:1/100, the echo area FSX_DAT as a JAM base and FSX_MSG as a folder,
// both exported to 21:1/200.
class Tosser {
 public:
  Tosser() {
    for (const char* folder : {"in", "out", "temp", "jam", "msg", "netmail", "bad", "pkts"})
      std::filesystem::create_directories(m_Dir / folder);
    m_Dir.WriteFile("text.txt", "Author: Bob\r\nSource: Far BBS\r\nOneliner: hello there\r\n");
    const std::string d = m_Dir.Path().string();
    m_Dir.WriteFile("crashmail.prefs",
                    "SYSOP \"Sysop\"\nLOGFILE \"" + d +
                        "/crashmail.log\"\nLOGLEVEL 6\n"
                        "DUPEFILE \"" +
                        d +
                        "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 21\n"
                        "INBOUND \"" +
                        d + "/in\"\nOUTBOUND \"" + d +
                        "/out\"\n"
                        "TEMPDIR \"" +
                        d + "/temp\"\nCREATEPKTDIR \"" + d +
                        "/temp\"\n"
                        "PACKETDIR \"" +
                        d + "/out\"\nSTATSFILE \"" + d +
                        "/stats\"\n"
                        "AKA 21:1/100\nDOMAIN \"fsxnet\"\nNODE 21:1/200 \"\" \"\"\n"
                        "NETMAIL \"NETMAIL\" 21:1/100 MSG \"" +
                        d +
                        "/netmail\"\n"
                        "AREA \"BAD\" 21:1/100 MSG \"" +
                        d +
                        "/bad\"\n"
                        "AREA \"FSX_DAT\" 21:1/100 JAM \"" +
                        d +
                        "/jam/fsxdat\"\nEXPORT 21:1/200\n"
                        "AREA \"FSX_MSG\" 21:1/100 MSG \"" +
                        d + "/msg\"\nEXPORT 21:1/200\n");
  }

  std::string Path(const std::string& name) const { return m_Dir.File(name); }

  // A post from 21:1/200 into area, as a packet the tosser tosses.
  bool Write(const std::string& area) {
    return Run({CRASHWRITE_PROGRAM, "DIR", Path("pkts"), "FROMNAME", "Bob", "FROMADDR", "21:1/200",
                "TONAME", "IBBS1LINE", "TOADDR", "21:1/100", "SUBJECT", "InterBBS Oneliner", "AREA",
                area, "ORIGIN", "Far BBS", "TEXT", Path("text.txt")},
               m_Dir.Path().string(), Path("run.log")) == 0;
  }
  bool Crashmail(const std::vector<std::string>& command) {
    std::vector<std::string> args{CRASHMAIL_PROGRAM, "SETTINGS", Path("crashmail.prefs")};
    args.insert(args.end(), command.begin(), command.end());
    return Run(args, m_Dir.Path().string(), Path("run.log")) == 0;
  }
  std::string Log() const { return m_Dir.ReadFile("crashmail.log") + m_Dir.ReadFile("run.log"); }

  // Every packet the tosser left for the other node, as one text.
  std::string Outbound() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir / "out")) {
      if (entry.path().extension() == ".pkt")
        all += testkit::ReadWholeFile(entry.path());
    }
    return all;
  }

 private:
  testkit::ScratchDir m_Dir;
};

}  // namespace

TEST(TosserInterop, WhatTheTosserTossesReadsRight) {
  Tosser tosser;
  ASSERT_TRUE(tosser.Write("FSX_DAT") && tosser.Write("FSX_MSG")) << tosser.Log();
  ASSERT_TRUE(tosser.Crashmail({"TOSSDIR", tosser.Path("pkts"), "NOSECURITY"})) << tosser.Log();

  for (EchoAreaKind kind : {EchoAreaKind::Jam, EchoAreaKind::StoredMessages}) {
    const bool jam = kind == EchoAreaKind::Jam;
    SCOPED_TRACE(jam ? "JAM" : "*.msg");
    auto area = OpenEchoArea(kind, tosser.Path(jam ? "jam/fsxdat" : "msg"));
    std::vector<EchoMessage> messages;
    ASSERT_TRUE(area->ReadAfter(0, 10, messages)) << area->Error();
    EXPECT_EQ(area->Error(), "");
    ASSERT_EQ(messages.size(), 1u) << tosser.Log();
    const EchoMessage& m = messages[0];
    EXPECT_EQ(m.number, jam ? 1u : 2u);  // a *.msg tosser leaves 1.msg to its high-water mark
    EXPECT_EQ(m.from, "Bob");
    EXPECT_EQ(m.to, "IBBS1LINE");
    EXPECT_EQ(m.subject, "InterBBS Oneliner");
    ASSERT_FALSE(m.kludges.empty());
    EXPECT_EQ(m.kludges[0].rfind("MSGID: 21:1/200", 0), 0u) << m.kludges[0];
    EXPECT_NE(m.body.find("Author: Bob\r"), std::string::npos) << m.body;
    EXPECT_NE(m.body.find("Oneliner: hello there\r"), std::string::npos);
    EXPECT_NE(m.body.find(" * Origin: Far BBS (21:1/200"), std::string::npos);
    EXPECT_NE(m.body.find("\x01PATH: 1/100\r"), std::string::npos);
    EXPECT_TRUE(m.sent);
    EXPECT_FALSE(m.local);
    EXPECT_GT(m.written.tm_year, 100);
  }
}

// The packaged crashmail (1.7, 64-bit) cannot read JAM headers whose subfields reach 128 bytes,
// its own ones included; the JAM post here stays below that.
TEST(TosserInterop, WhatIsPostedTheTosserScansOut) {
  Tosser tosser;
  std::uint32_t number = 0;
  for (EchoAreaKind kind : {EchoAreaKind::Jam, EchoAreaKind::StoredMessages}) {
    const bool jam = kind == EchoAreaKind::Jam;
    auto area = OpenEchoArea(kind, tosser.Path(jam ? "jam/fsxdat" : "msg"));
    EchoMessage post;
    post.from = "Sysop";
    post.to = "IBBS1LINE";
    post.subject = "InterBBS Oneliner";
    post.kludges = {"MSGID: 21:1/100 1a2b3c4d"};
    post.body = std::string("Oneliner: from the ") + (jam ? "jam" : "msg") + " area\r";
    ASSERT_TRUE(area->Post(post, number)) << area->Error();
  }
  ASSERT_TRUE(tosser.Crashmail({"SCAN"})) << tosser.Log();
  const std::string outbound = tosser.Outbound();
  EXPECT_NE(outbound.find("AREA:FSX_DAT\r"), std::string::npos) << tosser.Log();
  EXPECT_NE(outbound.find("Oneliner: from the jam area\r"), std::string::npos) << tosser.Log();
  EXPECT_NE(outbound.find("AREA:FSX_MSG\r"), std::string::npos) << tosser.Log();
  EXPECT_NE(outbound.find("Oneliner: from the msg area\r"), std::string::npos) << tosser.Log();
  EXPECT_NE(outbound.find("\x01MSGID: 21:1/100 1a2b3c4d\r"), std::string::npos);

  // The tosser marks what it exported as sent, so it goes out once.
  for (EchoAreaKind kind : {EchoAreaKind::Jam, EchoAreaKind::StoredMessages}) {
    auto area = OpenEchoArea(kind, tosser.Path(kind == EchoAreaKind::Jam ? "jam/fsxdat" : "msg"));
    std::vector<EchoMessage> messages;
    ASSERT_TRUE(area->ReadAfter(0, 10, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].sent);
    EXPECT_TRUE(messages[0].local);
  }
}
