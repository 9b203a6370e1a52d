#include "door/config/door_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "door/config/config_keywords.h"
#include "doorkit/config_reader.h"

namespace {

using S = Settings;

// A command line as the door receives it: modifiable copies, argv[0] the program name.
class CommandLine {
 public:
  CommandLine(std::initializer_list<std::string> args) : m_Storage{"quillboard"} {
    m_Storage.insert(m_Storage.end(), args);
    for (std::string& arg : m_Storage)
      m_Argv.push_back(arg.data());
  }
  int argc() const { return static_cast<int>(m_Argv.size()); }
  char** argv() { return m_Argv.data(); }
  std::string arg(int i) const { return m_Argv[i]; }

 private:
  std::vector<std::string> m_Storage;
  std::vector<char*> m_Argv;
};

Settings Scan(std::initializer_list<std::string> args) {
  Settings settings;
  CommandLine line(args);
  ScanDoorOptionsInto(settings, line.argc(), line.argv());
  return settings;
}

TEST(DoorOptionsTest, FlagsWithEitherPrefixAndAnyCase) {
  for (const char* arg : {"/dec", "-DEC", "/Dec", "-dec"}) {
    Settings settings = Scan({arg});
    EXPECT_TRUE(settings.DECUSERONDELETE) << arg;
    EXPECT_FALSE(settings.HANDLES) << arg;
  }
  EXPECT_TRUE(Scan({"-handles"}).HANDLES);
  // No option switches a flag off.
  Settings settings;
  settings.HANDLES = true;
  ApplyDoorOptionTo(settings, "HANDLES", "off");
  EXPECT_TRUE(settings.HANDLES);
}

TEST(DoorOptionsTest, PathOptions) {
  struct PathOption {
    const char* option;
    const char* (*field)(const Settings&);
  };
#define PATH_FIELD(name) [](const Settings& s) -> const char* { return s.name; }
  const PathOption kPaths[] = {
      {"/BAD", PATH_FIELD(BADWORDSFILENAME)},
      {"/HFILE", PATH_FIELD(HELPSCREENFILENAME)},
      {"/EFILE", PATH_FIELD(ENTERSCREENFILENAME)},
      {"/MFILE", PATH_FIELD(MAINSCREENFILENAME)},
      {"/WRITERSASCII", PATH_FIELD(TOPWRITERSASCIIFILENAME)},
      {"/WRITERSANSI", PATH_FIELD(TOPWRITERSANSIFILENAME)},
      {"/WRITERSAVT", PATH_FIELD(TOPWRITERSAVATARFILENAME)},
      {"/NONASCII", PATH_FIELD(NONWRITERSASCIIFILENAME)},
      {"/NONANSI", PATH_FIELD(NONWRITERSANSIFILENAME)},
      {"/NONAVT", PATH_FIELD(NONWRITERSAVATARFILENAME)},
  };
#undef PATH_FIELD
  const std::string longPath = "/srv/bbs/" + std::string(100, 'p');
  for (const PathOption& p : kPaths) {
    // The value keeps its case; the option itself is matched in any case.
    EXPECT_STREQ(p.field(Scan({p.option, "Door/My File.Txt"})), "Door/My File.Txt") << p.option;
    std::string lower = p.option;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_STREQ(p.field(Scan({lower, "x.y"})), "x.y") << lower;
    EXPECT_EQ(p.field(Scan({p.option, longPath})), longPath.substr(0, 80)) << p.option;
    // As the last argument it changes nothing.
    EXPECT_EQ(Scan({p.option}), Settings()) << p.option;
  }
}

TEST(DoorOptionsTest, LevelOptions) {
  struct LevelOption {
    const char* option;
    std::uint16_t Settings::*field;
  };
  const LevelOption kLevels[] = {
      {"/SYSOP", &S::SYSOPSECURITY},           {"/BSEC", &S::VIEWBBSSECURITY},
      {"/DSEC", &S::DOWNLOADBULLETINSECURITY}, {"/ESEC", &S::ENTERSECURITY},
      {"/TSEC", &S::VIEWDATETIMESECURITY},     {"/VSEC", &S::VIEWBULLETINSECURITY},
      {"/WSEC", &S::VIEWWRITERSECURITY},
  };
  for (const LevelOption& l : kLevels) {
    EXPECT_EQ(Scan({l.option, "50"}).*l.field, 50) << l.option;
    EXPECT_EQ(Scan({l.option, "65536"}).*l.field, 0) << l.option;
    EXPECT_EQ(Scan({l.option, "-1"}).*l.field, 65535) << l.option;
    EXPECT_EQ(Scan({l.option, "none"}).*l.field, 0) << l.option;
    EXPECT_EQ(Scan({l.option}), Settings()) << l.option;
  }
  Settings download = Scan({"/DSEC", "20"});
  EXPECT_EQ(download.DOWNLOADBULLETINSECURITY, 20);
  EXPECT_EQ(download.CHANGEPROTOCOLSECURITY, 20);
}

TEST(DoorOptionsTest, TopTableLength) {
  const struct {
    const char* value;
    int expected;
  } kCases[] = {{"100", 60}, {"61", 60}, {"60", 60}, {"2", 5},     {"5", 5},
                {"30", 30},  {"", 5},    {"-7", 5},  {"65546", 10}};
  for (const auto& c : kCases)
    EXPECT_EQ(Scan({"/TOP", c.value}).TOPTABLELENGTH, c.expected) << c.value;
  EXPECT_EQ(Scan({"/TOP"}).TOPTABLELENGTH, 10);
}

TEST(DoorOptionsTest, TheNextArgumentIsAlsoExaminedOnItsOwn) {
  Settings top = Scan({"/TOP", "/DEC"});
  EXPECT_EQ(top.TOPTABLELENGTH, 5);
  EXPECT_TRUE(top.DECUSERONDELETE);

  Settings both = Scan({"/HANDLES", "/DEC"});
  EXPECT_TRUE(both.HANDLES);
  EXPECT_TRUE(both.DECUSERONDELETE);

  // A value taken by an option is offered as an option too when it looks like one.
  Settings bad = Scan({"/BAD", "-dec"});
  EXPECT_STREQ(bad.BADWORDSFILENAME, "-dec");
  EXPECT_TRUE(bad.DECUSERONDELETE);
}

TEST(DoorOptionsTest, ArgumentsAreUpperCasedInPlace) {
  Settings settings;
  CommandLine line({"/n", "1", "/bad", "lists/Bad.Cfg", "local"});
  ScanDoorOptionsInto(settings, line.argc(), line.argv());
  EXPECT_STREQ(settings.BADWORDSFILENAME, "lists/Bad.Cfg");
  EXPECT_EQ(line.arg(0), "quillboard");  // the program name is not an argument
  EXPECT_EQ(line.arg(1), "/N");
  EXPECT_EQ(line.arg(3), "/BAD");
  EXPECT_EQ(line.arg(4), "LISTS/BAD.CFG");
  EXPECT_EQ(line.arg(5), "LOCAL");
}

TEST(DoorOptionsTest, KitOptionsAndOtherArgumentsAreIgnored) {
  EXPECT_EQ(Scan({"/N", "1", "/D", "/srv/bbs/door32.sys", "/LOCAL", "/G", "2", "-SOCKET", "5",
                  "DEC", "/", "-", "/DECX", "/BADWORDS", "x"}),
            Settings());
  Settings settings;
  CommandLine programOnly({});
  programOnly.argv()[0][0] = '/';  // even a program name that looks like an option
  ScanDoorOptionsInto(settings, programOnly.argc(), programOnly.argv());
  EXPECT_EQ(settings, Settings());
}

TEST(DoorOptionsTest, TheConfigurationFileWinsOverOptions) {
  auto run = [](std::initializer_list<std::string> args, const std::string& file) {
    Settings settings;
    ProtocolTable protocols;
    RandomState random;
    CommandLine line(args);
    ScanDoorOptionsInto(settings, line.argc(), line.argv());
    ParseConfigText(file, [&](const char* keyword, const char* value) {
      ApplyConfigKeywordTo(settings, protocols, random, keyword, value);
    });
    return settings;
  };
  EXPECT_EQ(run({"/SYSOP", "50"}, "SYSOPSECURITY 100\r\n").SYSOPSECURITY, 100);
  EXPECT_EQ(run({"/SYSOP", "50"}, "NAMESX 3\r\n").SYSOPSECURITY, 50);
  Settings settings = run({"/HANDLES", "/TOP", "20"}, "Handles off\nTOPTABLELENGTH 7\n");
  EXPECT_FALSE(settings.HANDLES);
  EXPECT_EQ(settings.TOPTABLELENGTH, 7);
}

TEST(DoorOptionsTest, ProgramWideFormsWorkOnTheDoorSettings) {
  // Two runs' settings side by side: each scan changes only its own.
  Settings first;
  Settings second;
  CommandLine line({"-wsec", "12"});
  ScanDoorOptionsInto(first, line.argc(), line.argv());
  ApplyDoorOptionTo(first, "DEC", nullptr);
  EXPECT_EQ(first.VIEWWRITERSECURITY, 12);
  EXPECT_TRUE(first.DECUSERONDELETE);
  EXPECT_EQ(second, Settings());
}

// Typed from the table of the help page: two options a line, the option texts in 16 columns and
// the first description in 20, after four blanks; then the Linux door's own line and note.
const char kHelpText[] =
    "\r\n\nCommand Line Options:\r\n\n"
    "    /C [path]       - Config filename     /D [path]       - Drop filename\r\n"
    "    /N [node]       - BBS Node            /G [N]          - Graphics on or off\r\n"
    "    /B [bps]        - Baud rate           /P [port]       - COM Port\r\n"
    "    /ADDRESS [addr] - COM Port address    /IRQ [irq]      - COM Port IRQ\r\n"
    "    /NOFOSSIL       - Disable FOSSIL      /NOFIFO         - Disable FIFO\r\n"
    "    /MAXTIME [time] - Maximum time        /SILENT         - Run in silient mode\r\n"
    "    /BBSNAME [name] - Name of the BBS     /USERNAME [n]   - Name of user\r\n"
    "    /TIMELEFT [n]   - User's time left    /SECURITY [sec] - User security level\r\n"
    "    /LOCATION [n]   - User's location     /LOCAL          - Local mode\r\n"
    "    /BAD [path]     - Bad words filename  /DEC            - Dec user count\r\n"
    "    /HANDLES        - Use handles         /SYSOP [sec]    - Sysop security\r\n"
    "    /HFILE [path]   - Help filename       /EFILE [path]   - Enter screen\r\n"
    "    /BSEC [sec]     - View BBS security   /DSEC [sec]     - Download security\r\n"
    "    /ESEC [sec]     - Enter one security  /TSEC [sec]     - View time security\r\n"
    "    /VSEC [sec]     - View bull security  /WSEC [sec]     - View who security\r\n"
    "    /TOP [count]    - Top table count     /MAINT          - Run in maint mode\r\n"
    "    /TEST           - Run in test mode    /? or /HELP     - Help page\r\n"
    "    /SOCKET [fd]    - Caller's socket     /UTF8           - Caller uses UTF-8\r\n"
    "    Accepted and ignored on Linux: /ADDRESS, /IRQ, /NOFOSSIL and /NOFIFO\r\n";

TEST(DoorOptionsTest, HelpTextByteForByte) {
  EXPECT_EQ(DoorOptionsHelpText(), kHelpText);
}

}  // namespace
