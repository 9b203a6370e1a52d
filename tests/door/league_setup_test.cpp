// quillboard-league-setup, as a sysop runs it: the samples in examples/league are what it
// writes; wrong arguments are refused before anything is written; and, as root, two BBSes set
// up by it under users of their own exchange a oneliner each way, the door, crashmail and
// /MAINT running as each BBS's user and binkd as its own, over 127.0.0.1 only. The users,
// folders and processes the root test makes are removed and stopped at its end, pass or fail.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/ftn_fixtures.h"
#include "tests/door/league_fixtures.h"

namespace doortest {
namespace {

namespace fs = std::filesystem;
namespace keys = testkit::keys;

const std::string kSetupScript =
    std::string(QUILLBOARD_SOURCE_DIR) + "/tools/quillboard-league-setup";
const std::string kExamples = std::string(QUILLBOARD_SOURCE_DIR) + "/examples";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

struct Outcome {
  int status = -1;
  std::string output;
};

// The script with these arguments, its output and error together.
Outcome RunSetup(const std::vector<std::string>& args, const testkit::ScratchDir& scratch) {
  std::vector<std::string> command = {"/usr/bin/env", "QUILLBOARD=/usr/bin/quillboard",
                                      "QUILLBOARD_SAMPLE=" + kExamples, "/bin/sh", kSetupScript};
  command.insert(command.end(), args.begin(), args.end());
  const std::string out = scratch.File("setup.out");
  fs::remove(out);
  Child run(command, scratch.Path().string(), out);
  Outcome outcome;
  outcome.status = run.Wait(std::chrono::seconds(60));
  outcome.output = testkit::ReadWholeFile(out);
  return outcome;
}

TEST(LeagueSetup, SamplesAreWhatTheScriptWritesForBothSides) {
  struct Side {
    const char* folder;
    std::vector<std::string> args;
  };
  const Side sides[] = {
      {"quill-point",
       {"--name", "The Quill Point BBS", "2:250/101", "1:100/5", "harbour.example.org", "7"}},
      {"harbour-lights",
       {"--name", "Harbour Lights", "1:100/5", "2:250/101", "quillpoint.example.net", "7"}},
  };
  for (const Side& side : sides) {
    SCOPED_TRACE(side.folder);
    testkit::ScratchDir scratch;
    scratch.WriteFile("password", "CHANGE-ME\n");
    std::vector<std::string> args = {
        "--root", scratch.File("root"),        "--user",          "bbs",
        "--door", "/srv/bbs/doors/quillboard", "--password-file", scratch.File("password")};
    args.insert(args.end(), side.args.begin(), side.args.end());
    const Outcome setup = RunSetup(args, scratch);
    ASSERT_EQ(setup.status, 0) << setup.output;
    const fs::path root = scratch.Path() / "root";
    const fs::path sample = fs::path(kExamples) / "league" / side.folder;
    EXPECT_EQ(testkit::ReadWholeFile(root / "srv/bbs/doors/quillboard/BBS.Cfg"),
              testkit::ReadWholeFile(sample / "BBS.Cfg"));
    EXPECT_EQ(testkit::ReadWholeFile(root / "srv/bbs/doors/quillboard/ftn/crashmail.prefs"),
              testkit::ReadWholeFile(sample / "crashmail.prefs"));
    EXPECT_EQ(testkit::ReadWholeFile(root / "etc/binkd/binkd.cfg"),
              testkit::ReadWholeFile(sample / "binkd.cfg"));
    for (const char* folder : {"var/spool/ftn/inb", "var/spool/ftn/outb", "var/spool/ftn/tmp",
                               "var/spool/ftn/inb-unsecure", "srv/bbs/doors/quillboard/netmail",
                               "srv/bbs/doors/quillboard/ftn/bad"})
      EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
    // Mail for the other zone waits in the outbound of its zone, made ready for both users.
    EXPECT_TRUE(
        fs::is_directory(root / "var/spool/ftn" /
                         (side.folder == std::string("quill-point") ? "outb.001" : "outb.002")));
    EXPECT_EQ(fs::status(root / "var/spool/ftn/outb").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                  fs::perms::others_exec);
    EXPECT_NE(setup.output.find("/usr/bin/quillboard /QUIET /MAINT"), std::string::npos)
        << setup.output;

    // A second run changes nothing and says so.
    const Outcome again = RunSetup(args, scratch);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("kept /srv/bbs/doors/quillboard/BBS.Cfg"), std::string::npos)
        << again.output;
    EXPECT_EQ(again.output.find(".new"), std::string::npos) << again.output;
  }
}

TEST(LeagueSetup, WrongArgumentsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<std::string> good = {"--user", "bbs", "--door", "/srv/door", "--name", "Alpha"};
  auto with = [&good](std::vector<std::string> extra) {
    std::vector<std::string> args = good;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const Case cases[] = {
      {with({"2:250", "1:100/5", "host", "7"}), "\"2:250\" is no FidoNet address"},
      {with({"2:250/101", "2:250/101", "host", "7"}), "the uplink must be another BBS"},
      {with({"2:250/101", "1:100/5", "host;reboot", "7"}), "is no host name or address"},
      {with({"2:250/101", "1:100/5", "host", "seven"}), "is no number"},
      {with({"--name", "Alpha ", "2:250/101", "1:100/5", "host", "7"}), "ends with a blank"},
      {with({"--name", "Al\"pha", "2:250/101", "1:100/5", "host", "7"}), "no double quotes"},
      {with({"--door", "/srv/my door", "2:250/101", "1:100/5", "host", "7"}),
       "must be an absolute path"},
      {{"--door", "/srv/door", "--name", "Alpha", "2:250/101", "1:100/5", "host", "7"},
       "--user is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    testkit::ScratchDir scratch;
    std::vector<std::string> args = {"--root", scratch.File("root")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome setup = RunSetup(args, scratch);
    EXPECT_EQ(setup.status, 1);
    EXPECT_NE(setup.output.find(c.message), std::string::npos) << setup.output;
    EXPECT_FALSE(fs::exists(scratch.Path() / "root"));
  }
}

// System users made for the test, removed with their groups when it ends. Their names carry
// the test's process number; users left by a test that was killed are removed first.
class TestUsers {
 public:
  TestUsers() : m_Prefix("qbl" + std::to_string(getpid())) {
    RemoveLeftovers();
    for (const char* role : {"f", "a", "b"}) {
      const std::string name = m_Prefix + role;
      // Another test run may hold the password file's lock for a moment.
      for (int attempt = 0; attempt < 5; ++attempt) {
        Child add({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                   "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", name},
                  "/", "/dev/null");
        if (add.Wait(std::chrono::seconds(30)) == 0) {
          m_Made.push_back(name);
          break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
  }
  ~TestUsers() {
    for (const std::string& name : m_Made)
      Remove(name);
  }
  TestUsers(const TestUsers&) = delete;
  TestUsers& operator=(const TestUsers&) = delete;

  bool Made() const { return m_Made.size() == 3; }
  std::string Binkd() const { return m_Prefix + "f"; }
  std::string Bbs(char side) const { return m_Prefix + side; }
  static uid_t Uid(const std::string& name) {
    const passwd* entry = getpwnam(name.c_str());
    return entry ? entry->pw_uid : static_cast<uid_t>(-1);
  }
  static gid_t Gid(const std::string& name) {
    const group* entry = getgrnam(name.c_str());
    return entry ? entry->gr_gid : static_cast<gid_t>(-1);
  }

 private:
  static void Remove(const std::string& name) {
    for (int attempt = 0; attempt < 5 && getpwnam(name.c_str()) != nullptr; ++attempt) {
      Child del({"/usr/sbin/userdel", name}, "/", "/dev/null");
      if (del.Wait(std::chrono::seconds(30)) != 0)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (getgrnam(name.c_str()) != nullptr) {
      Child delGroup({"/usr/sbin/groupdel", name}, "/", "/dev/null");
      delGroup.Wait(std::chrono::seconds(30));
    }
  }
  static void RemoveLeftovers() {
    std::ifstream passwdFile("/etc/passwd");
    std::vector<std::string> stale;
    for (std::string line; std::getline(passwdFile, line);) {
      const std::string name = line.substr(0, line.find(':'));
      if (name.size() < 5 || name.rfind("qbl", 0) != 0)
        continue;
      const std::string pid = name.substr(3, name.size() - 4);
      if (pid.find_first_not_of("0123456789") == std::string::npos && !fs::exists("/proc/" + pid))
        stale.push_back(name);
    }
    for (const std::string& name : stale)
      Remove(name);
  }

  std::string m_Prefix;
  std::vector<std::string> m_Made;
};

// The command run as user, with the user's groups and umask 002, as cron and the timer run it.
std::vector<std::string> AsUser(const std::string& user, const std::vector<std::string>& command) {
  std::vector<std::string> args = {kSetpriv,
                                   "--reuid=" + user,
                                   "--regid=" + user,
                                   "--init-groups",
                                   "--",
                                   "/bin/sh",
                                   "-c",
                                   "umask 002; exec \"$0\" \"$@\""};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

// One BBS of the test's league: its door directory and spool under the scratch folder.
struct SetUpBbs {
  std::string user;
  fs::path door, spool;
  std::string binkdConfig, address, peer;
  int port = 0;
};

TEST(LeagueSetup, TwoBbsesExchangeOnelinersAsTheirOwnUsers) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "not root: the league's set-up makes users and groups";
  }
  if (access(kSetpriv, X_OK) != 0) {
    GTEST_SKIP() << "no setpriv to run the programs as the BBSes' users";
  }
  TestUsers users;
  ASSERT_TRUE(users.Made()) << "useradd failed";
  testkit::ScratchDir scratch;
  ::chmod(scratch.Path().c_str(), 0755);  // the BBSes' users and binkd's work below it
  scratch.WriteFile("password", "league-test\n");
  ::chmod(scratch.File("password").c_str(), 0600);
  const std::string door = testkit::ReachableByEveryone(testkit::BuiltProgram("quillboard"));
  const int portA = FreePort();
  const int portB = FreePort();
  ASSERT_GT(portA, 0);
  ASSERT_GT(portB, 0);
  ASSERT_NE(portA, portB);

  SetUpBbs a{users.Bbs('a'),
             scratch.Path() / "a" / "door",
             scratch.Path() / "a" / "spool",
             scratch.File("a/binkd.cfg"),
             "2:250/101",
             "1:100/5",
             portA};
  SetUpBbs b{users.Bbs('b'),
             scratch.Path() / "b" / "door",
             scratch.Path() / "b" / "spool",
             scratch.File("b/binkd.cfg"),
             "1:100/5",
             "2:250/101",
             portB};
  const std::string nodeList =
      "1\r\nAlpha BBS\r\n2:250/101\r\nLondon\r\n\r\n\r\n2\r\nBeta "
      "BBS\r\n1:100/5\r\nParis\r\n\r\nFRA\r\n";
  for (SetUpBbs* bbs : {&a, &b}) {
    fs::create_directories(bbs->door.parent_path());
    const int peerPort = bbs == &a ? portB : portA;
    const Outcome setup = RunSetup({"--user",
                                    bbs->user,
                                    "--door",
                                    bbs->door.string(),
                                    "--name",
                                    bbs == &a ? "Alpha BBS" : "Beta BBS",
                                    "--group",
                                    users.Binkd(),
                                    "--binkd-user",
                                    users.Binkd(),
                                    "--spool",
                                    bbs->spool.string(),
                                    "--binkd-config",
                                    bbs->binkdConfig,
                                    "--binkd-log",
                                    (bbs->spool / "binkd.log").string(),
                                    "--binkd-pid",
                                    (bbs->spool / "binkd.pid").string(),
                                    "--listen",
                                    "127.0.0.1:" + std::to_string(bbs->port),
                                    "--password-file",
                                    scratch.File("password"),
                                    bbs->address,
                                    bbs->peer,
                                    "127.0.0.1:" + std::to_string(peerPort),
                                    "7"},
                                   scratch);
    ASSERT_EQ(setup.status, 0) << setup.output;
    EXPECT_NE(setup.output.find("added " + bbs->user + " to the group " + users.Binkd()),
              std::string::npos)
        << setup.output;
    // The league's node list comes from the league, not from the script.
    std::ofstream(bbs->door / "InterBBS.Cfg", std::ios::binary) << nodeList;
    ::chown((bbs->door / "InterBBS.Cfg").c_str(), TestUsers::Uid(bbs->user),
            TestUsers::Gid(bbs->user));
    struct stat spool {};
    ASSERT_EQ(::stat((bbs->spool / "outb").c_str(), &spool), 0);
    EXPECT_EQ(spool.st_uid, TestUsers::Uid(users.Binkd()));
    EXPECT_EQ(spool.st_mode & 07777, 02775u);
  }

  // The sample cron line, as cron runs it: as the BBS's user, with cron's short PATH and none
  // of the test's environment, the door directory and the programs filled in.
  std::string cronLine;
  {
    std::istringstream sample(testkit::ReadWholeFile(kExamples + "/league/quillboard.cron"));
    for (std::string line; std::getline(sample, line);)
      if (!line.empty() && line[0] != '#')
        cronLine = line;
    for (int field = 0; field < 6 && !cronLine.empty(); ++field)  // the schedule and the user
      cronLine = cronLine.substr(cronLine.find(' ') + 1);
    ASSERT_EQ(cronLine.rfind("umask 002; ", 0), 0u) << cronLine;
  }
  auto runCronLine = [&](const SetUpBbs& bbs) {
    std::string line = cronLine;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"/srv/bbs/doors/quillboard", bbs.door.string()},
          {"/usr/bin/quillboard", door},
          {"/usr/bin/crashmail", CRASHMAIL_PROGRAM}}) {
      for (std::size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += to.size())
        line.replace(at, from.size(), to);
    }
    const std::string out = scratch.File("cron.out");
    fs::remove(out);
    Child run({kSetpriv, "--reuid=" + bbs.user, "--regid=" + bbs.user, "--init-groups", "--",
               "/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "HOME=/", "SHELL=/bin/sh",
               "LOGNAME=" + bbs.user, "/bin/sh", "-c", line},
              "/", out);
    const int status = run.Wait(std::chrono::seconds(120));
    return Outcome{status, testkit::ReadWholeFile(out)};
  };
  // A caller on from writes text; from's cron line packs it, from's binkd calls to's, and to's
  // cron line tosses it and stores it in slot of the wall, every program as its own user.
  auto carry = [&](const SetUpBbs& from, const SetUpBbs& to, const std::string& text, int slot) {
    testkit::ProgramOptions options;
    options.program = kSetpriv;
    options.args = AsUser(from.user, {door, "/D", (from.door / "DOOR32.SYS").string()});
    options.args.erase(options.args.begin());
    options.working_dir = from.door.string();
    std::string error;
    auto call = testkit::ProgramRun::Start(options, &error);
    ASSERT_NE(call, nullptr) << error;
    ASSERT_TRUE(call->WaitForText(kMenuPrompt));
    call->Type("y");
    ASSERT_TRUE(call->WaitForText("Enter your Oneliner below"));
    call->Type(text);
    call->Key(keys::kEnter);
    ASSERT_TRUE(call->ExitsWith(10));
    ASSERT_FALSE(fs::is_empty(from.door / "netmail"));

    // The cron line packs it (tossing and collecting nothing), quietly.
    const Outcome packed = runCronLine(from);
    EXPECT_EQ(packed.status, 10);
    EXPECT_EQ(packed.output, "");
    EXPECT_TRUE(fs::is_empty(from.door / "netmail"));
    Child server(AsUser(users.Binkd(), {BINKD_PROGRAM, "-s", to.binkdConfig}), "/",
                 scratch.File("binkd.out"));
    ASSERT_TRUE(server.Started());
    const std::string toLog = (to.spool / "binkd.log").string();
    ASSERT_TRUE(WaitForFileText(toLog, "listen on 127.0.0.1:" + std::to_string(to.port)))
        << testkit::ReadWholeFile(scratch.File("binkd.out"));
    Child client(AsUser(users.Binkd(), {BINKD_PROGRAM, "-p", from.binkdConfig}), "/",
                 scratch.File("binkd.out"));
    EXPECT_EQ(client.Wait(std::chrono::seconds(60)), 0);
    const std::string fromLog = (from.spool / "binkd.log").string();
    ASSERT_NE(testkit::ReadWholeFile(fromLog).find("done (to " + to.address + "@fidonet, OK"),
              std::string::npos)
        << testkit::ReadWholeFile(fromLog);
    ASSERT_TRUE(WaitForFileText(toLog, "done (from ")) << testkit::ReadWholeFile(toLog);
    server.Stop();

    // The cron line tosses it and /MAINT stores it, quietly.
    const Outcome collected = runCronLine(to);
    EXPECT_EQ(collected.status, 10);
    EXPECT_EQ(collected.output, "");
    const DataFile wall(testkit::ReadWholeFile(to.door / "QuilData.Dbf"));
    EXPECT_EQ(wall.Text(slot), text);
    EXPECT_TRUE(fs::is_empty(to.door / "netmail"));
    struct stat data {};
    ASSERT_EQ(::stat((to.door / "QuilData.Dbf").c_str(), &data), 0);
    EXPECT_EQ(data.st_uid, TestUsers::Uid(to.user));
  };
  ASSERT_NO_FATAL_FAILURE(carry(a, b, "Greetings from Alpha", 0));
  ASSERT_NO_FATAL_FAILURE(carry(b, a, "Beta answers", 1));
}

// The sample logrotate snippet on a door directory that belongs to the BBS's user and is
// group-writable: logrotate refuses such a folder without the su line, and with it rotates the
// logs in place, keeping each file's owner.
TEST(LeagueSetup, LogrotateSampleRotatesTheLogsOfAGroupWritableDoorDirectory) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "not root: logrotate's su needs another user";
  }
  if (access(LOGROTATE_PROGRAM, X_OK) != 0) {
    GTEST_SKIP() << "no logrotate (scripts/setup installs it)";
  }
  TestUsers users;
  ASSERT_TRUE(users.Made()) << "useradd failed";
  const std::string owner = users.Bbs('a');
  testkit::ScratchDir scratch;
  ::chmod(scratch.Path().c_str(), 0755);
  const fs::path door = scratch.Path() / "door";
  fs::create_directories(door / "ftn");
  for (const fs::path& folder : {door, door / "ftn"}) {
    ::chown(folder.c_str(), TestUsers::Uid(owner), TestUsers::Gid(owner));
    ::chmod(folder.c_str(), 02775);
  }
  for (const char* log : {"Quillbrd.Log", "ftn/crashmail.log"}) {
    std::ofstream(door / log, std::ios::binary) << "> 21:05:09  a line of the log\r\n";
    ::chown((door / log).c_str(), TestUsers::Uid(owner), TestUsers::Gid(owner));
  }
  struct stat before {};
  ASSERT_EQ(::stat((door / "Quillbrd.Log").c_str(), &before), 0);

  std::string snippet = testkit::ReadWholeFile(kExamples + "/league/quillboard.logrotate");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"/srv/bbs/doors/quillboard", door.string()},
        {"su bbs bbs", "su " + owner + " " + owner}}) {
    for (std::size_t at; (at = snippet.find(from)) != std::string::npos;)
      snippet.replace(at, from.size(), to);
  }
  auto rotate = [&](const std::string& config) {
    scratch.WriteFile("logrotate.conf", config);
    ::chmod(scratch.File("logrotate.conf").c_str(), 0644);
    fs::remove(scratch.File("logrotate.out"));
    Child run(
        {LOGROTATE_PROGRAM, "-s", scratch.File("state"), "-f", scratch.File("logrotate.conf")},
        scratch.Path().string(), scratch.File("logrotate.out"));
    const int status = run.Wait(std::chrono::seconds(60));
    return Outcome{status, testkit::ReadWholeFile(scratch.File("logrotate.out"))};
  };
  // Without the su line logrotate will not work in a folder another user may write.
  std::string withoutSu = snippet;
  withoutSu.erase(withoutSu.find("    su "),
                  withoutSu.find('\n', withoutSu.find("    su ")) - withoutSu.find("    su ") + 1);
  const Outcome refused = rotate(withoutSu);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("insecure permissions"), std::string::npos) << refused.output;
  EXPECT_FALSE(fs::exists(door / "Quillbrd.Log.1"));

  const Outcome rotated = rotate(snippet);
  ASSERT_EQ(rotated.status, 0) << rotated.output;
  EXPECT_EQ(rotated.output, "");
  for (const char* log : {"Quillbrd.Log", "ftn/crashmail.log"}) {
    SCOPED_TRACE(log);
    EXPECT_EQ(testkit::ReadWholeFile(door / (std::string(log) + ".1")),
              "> 21:05:09  a line of the log\r\n");
    struct stat kept {};
    ASSERT_EQ(::stat((door / log).c_str(), &kept), 0);
    EXPECT_EQ(kept.st_size, 0);  // copied, then cut in place
    EXPECT_EQ(kept.st_uid, TestUsers::Uid(owner));
    struct stat copy {};
    ASSERT_EQ(::stat((door / (std::string(log) + ".1")).c_str(), &copy), 0);
    EXPECT_EQ(copy.st_uid, TestUsers::Uid(owner));
  }
  struct stat after {};
  ASSERT_EQ(::stat((door / "Quillbrd.Log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace doortest
