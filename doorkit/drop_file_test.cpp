#include "doorkit/drop_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>
#include "tests/support/scratch_dir.h"

namespace {

// Joins lines with a line end, as BBSes write drop files.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines)
    text += line + end;
  return text;
}

std::vector<std::string> DoorSys52() {
  std::vector<std::string> lines = {"COM2:",       "38400",
                                    "8",           "3",
                                    "Y",           "Y",
                                    "Y",           "Y",
                                    "Y",           "Ann Example",
                                    "Springfield", "555-1234",
                                    "555-9876",    "SECRET",
                                    "110",         "12",
                                    "01/02/96",    "2700",
                                    "45",          "GR",
                                    "25",          "N",
                                    "1,2",         "1",
                                    "12/31/99",    "42",
                                    "Z",           "0",
                                    "0",           "0",
                                    "9999",        "01/01/70",
                                    "C:\\BBS",     "C:\\BBS\\GEN",
                                    "The Sysop",   "Annie",
                                    "none",        "Y",
                                    "N",           "Y",
                                    "7",           "0",
                                    "01/01/96",    "10:00",
                                    "09:00",       "999",
                                    "0",           "0",
                                    "0",           "None",
                                    "0",           "0"};
  return lines;
}

struct DropCase {
  const char* name;
  DropFileKind kind;
  std::string text;
  std::string userName;
  std::string userAlias;
  std::uint16_t security;
  bool ansi;
  bool avatar;
  std::uint32_t bps;
  int port;
  unsigned node;  // 0: none given
  std::string bbsName;
  int timeLeft;
};

TEST(DropFileTest, FormsAsBbsesWriteThem) {
  const std::vector<std::string> door32 = {
      "2",  "5", "115200", "Synchronet BBS for Linux 3.20", "7", "Ann Example", "Annie", "110",
      "45", "1", "3"};
  std::vector<std::string> door32Padded = door32;
  for (std::string& line : door32Padded)
    line = "  " + line + " \t ";
  std::vector<std::string> door32Avatar = door32;
  door32Avatar[9] = "2";
  std::vector<std::string> door32NoNode(door32.begin(), door32.end() - 1);
  std::vector<std::string> door32Seconds = door32;
  door32Seconds[8] = "3600";  // written as seconds by some BBSes: clamped, not trusted
  std::vector<std::string> door32NoTime = door32;
  door32NoTime[8] = "0";  // a minute all the same, or the call would end at once
  std::vector<std::string> door32Emulation4 = door32;
  door32Emulation4[9] = "4";  // some BBSes count to 4; only 2 is Avatar
  const std::vector<std::string> doorSys52 = DoorSys52();
  std::vector<std::string> doorSysSeconds = doorSys52;
  doorSysSeconds[17] = "30";
  std::vector<std::string> doorSysMinutesOnly = doorSys52;
  doorSysMinutesOnly[17] = "0";  // no seconds: the minutes of line 19 count
  doorSysMinutesOnly[18] = "20";
  std::vector<std::string> doorSysGrLower = doorSys52;
  doorSysGrLower[19] = "gr";
  std::vector<std::string> doorSysRipMixed = doorSys52;
  doorSysRipMixed[19] = "Rip";
  std::vector<std::string> doorSysNoGraphics = doorSys52;
  doorSysNoGraphics[19] = "NG";
  std::vector<std::string> doorSys31(doorSys52.begin(), doorSys52.begin() + 31);
  const std::vector<std::string> dorinfo = {"The Quill BBS",
                                            "The",
                                            "Sysop",
                                            "COM1",
                                            "19200 BAUD,N,8,1",
                                            "0",
                                            "ANN",
                                            "EXAMPLE",
                                            "Springfield",
                                            "1",
                                            "110",
                                            "45",
                                            "-1"};
  std::vector<std::string> dorinfo12(dorinfo.begin(), dorinfo.end() - 1);
  std::vector<std::string> dorinfoOneName = dorinfo;
  dorinfoOneName[7] = "";
  std::vector<std::string> dorinfoLastNameOnly = dorinfo;
  dorinfoLastNameOnly[6] = "";
  const std::vector<std::string> chain = {"7",           "Annie",
                                          "Ann Example", "",
                                          "30",          "F",
                                          "0.00",        "01/02/96",
                                          "80",          "25",
                                          "110",         "0",
                                          "0",           "1",
                                          "1",           "2700.00",
                                          "/bbs/gfiles", "/bbs/data",
                                          "log",         "38400",
                                          "2",           "The Quill BBS",
                                          "The Sysop",   "0",
                                          "0",           "0",
                                          "0",           "0",
                                          "0",           "8N1"};
  std::vector<std::string> chainWithNode = chain;
  chainWithNode.insert(chainWithNode.end(), {"38400", "4"});
  std::vector<std::string> chainNodeZero = chain;
  chainNodeZero.insert(chainNodeZero.end(), {"38400", "0"});
  std::vector<std::string> chainLocal = chain;
  chainLocal[19] = "KB";
  chainLocal[13] = "0";

  const DropCase cases[] = {
      {"DOOR32 CR LF", DropFileKind::kDoor32, Lines(door32, "\r\n"), "Ann Example", "Annie", 110,
       true, false, 115200, 0, 3, "", 45},
      {"DOOR32 LF", DropFileKind::kDoor32, Lines(door32, "\n"), "Ann Example", "Annie", 110, true,
       false, 115200, 0, 3, "", 45},
      {"DOOR32 padded", DropFileKind::kDoor32, Lines(door32Padded, "\r\n"), "Ann Example", "Annie",
       110, true, false, 115200, 0, 3, "", 45},
      {"DOOR32 no last line end", DropFileKind::kDoor32,
       Lines(door32, "\r\n").substr(0, Lines(door32, "\r\n").size() - 2), "Ann Example", "Annie",
       110, true, false, 115200, 0, 3, "", 45},
      {"DOOR32 Avatar", DropFileKind::kDoor32, Lines(door32Avatar, "\n"), "Ann Example", "Annie",
       110, true, true, 115200, 0, 3, "", 45},
      {"DOOR32 without node", DropFileKind::kDoor32, Lines(door32NoNode, "\n"), "Ann Example",
       "Annie", 110, true, false, 115200, 0, 0, "", 45},
      {"DOOR32 seconds in minutes line", DropFileKind::kDoor32, Lines(door32Seconds, "\n"),
       "Ann Example", "Annie", 110, true, false, 115200, 0, 3, "", 1440},
      {"DOOR32 no time left", DropFileKind::kDoor32, Lines(door32NoTime, "\n"), "Ann Example",
       "Annie", 110, true, false, 115200, 0, 3, "", 1},
      {"DOOR32 emulation 4", DropFileKind::kDoor32, Lines(door32Emulation4, "\n"), "Ann Example",
       "Annie", 110, true, false, 115200, 0, 3, "", 45},
      {"DOOR.SYS 52 lines", DropFileKind::kDoorSys, Lines(DoorSys52(), "\r\n"), "Ann Example",
       "Annie", 110, true, false, 38400, 1, 3, "", 45},
      {"DOOR.SYS 31 lines LF", DropFileKind::kDoorSys, Lines(doorSys31, "\n"), "Ann Example",
       "Ann Example", 110, true, false, 38400, 1, 3, "", 45},
      {"DOOR.SYS half a minute", DropFileKind::kDoorSys, Lines(doorSysSeconds, "\r\n"),
       "Ann Example", "Annie", 110, true, false, 38400, 1, 3, "", 1},
      {"DOOR.SYS 0 seconds, 20 minutes", DropFileKind::kDoorSys, Lines(doorSysMinutesOnly, "\r\n"),
       "Ann Example", "Annie", 110, true, false, 38400, 1, 3, "", 20},
      {"DOOR.SYS gr", DropFileKind::kDoorSys, Lines(doorSysGrLower, "\r\n"), "Ann Example", "Annie",
       110, true, false, 38400, 1, 3, "", 45},
      {"DOOR.SYS Rip", DropFileKind::kDoorSys, Lines(doorSysRipMixed, "\r\n"), "Ann Example",
       "Annie", 110, true, false, 38400, 1, 3, "", 45},
      {"DOOR.SYS NG", DropFileKind::kDoorSys, Lines(doorSysNoGraphics, "\r\n"), "Ann Example",
       "Annie", 110, false, false, 38400, 1, 3, "", 45},
      {"DORINFO 13 lines", DropFileKind::kDorInfo, Lines(dorinfo, "\r\n"), "ANN EXAMPLE",
       "ANN EXAMPLE", 110, true, false, 19200, 0, 0, "The Quill BBS", 45},
      {"DORINFO 12 lines LF", DropFileKind::kDorInfo, Lines(dorinfo12, "\n"), "ANN EXAMPLE",
       "ANN EXAMPLE", 110, true, false, 19200, 0, 0, "The Quill BBS", 45},
      {"DORINFO one-word name", DropFileKind::kDorInfo, Lines(dorinfoOneName, "\n"), "ANN", "ANN",
       110, true, false, 19200, 0, 0, "The Quill BBS", 45},
      {"DORINFO last name only", DropFileKind::kDorInfo, Lines(dorinfoLastNameOnly, "\n"),
       "EXAMPLE", "EXAMPLE", 110, true, false, 19200, 0, 0, "The Quill BBS", 45},
      {"CHAIN.TXT", DropFileKind::kChainTxt, Lines(chain, "\r\n"), "Ann Example", "Annie", 110,
       true, false, 38400, 1, 0, "The Quill BBS", 45},
      {"CHAIN.TXT with node", DropFileKind::kChainTxt, Lines(chainWithNode, "\r\n"), "Ann Example",
       "Annie", 110, true, false, 38400, 1, 4, "The Quill BBS", 45},
      {"CHAIN.TXT with node 0", DropFileKind::kChainTxt, Lines(chainNodeZero, "\n"), "Ann Example",
       "Annie", 110, true, false, 38400, 1, 0, "The Quill BBS", 45},
      {"CHAIN.TXT local", DropFileKind::kChainTxt, Lines(chainLocal, "\n"), "Ann Example", "Annie",
       110, false, false, 0, 1, 0, "The Quill BBS", 45},
  };
  for (const DropCase& c : cases) {
    DropFileInfo info;
    std::string problem;
    ASSERT_TRUE(ParseDropFile(c.kind, c.text, info, problem)) << c.name << ": " << problem;
    EXPECT_EQ(info.userName, c.userName) << c.name;
    EXPECT_EQ(info.userAlias, c.userAlias) << c.name;
    EXPECT_EQ(info.security, c.security) << c.name;
    EXPECT_EQ(info.ansi, c.ansi) << c.name;
    EXPECT_EQ(info.avatar, c.avatar) << c.name;
    EXPECT_EQ(info.bps, c.bps) << c.name;
    EXPECT_EQ(info.port, c.port) << c.name;
    EXPECT_EQ(info.node.value_or(0), c.node) << c.name;
    EXPECT_EQ(info.bbsName, c.bbsName) << c.name;
    EXPECT_EQ(info.timeLeftMinutes, c.timeLeft) << c.name;
  }
}

TEST(DropFileTest, Door32KeepsCommTypeAndHandle) {
  DropFileInfo info;
  std::string problem;
  ASSERT_TRUE(ParseDropFile(DropFileKind::kDoor32, "2\n-1\n38400\nX\n1\nBo\nBo\n10\n30\n1\n1\n",
                            info, problem));
  EXPECT_EQ(info.commType, 2);
  EXPECT_EQ(info.handle, -1);
  // 2^32 + 2 would read as 2 if cut to 32 bits.
  ASSERT_TRUE(ParseDropFile(DropFileKind::kDoor32,
                            "4294967298\n5\n38400\nX\n1\nBo\nBo\n10\n30\n1\n1\n", info, problem));
  EXPECT_EQ(info.commType, -1);
}

TEST(DropFileTest, ControlCharactersInNamesBecomeBlanks) {
  DropFileInfo info;
  std::string problem;
  ASSERT_TRUE(ParseDropFile(DropFileKind::kDoor32,
                            "0\n0\n0\nX\n1\nEvil\x1b[2JName\nAlias\x07\n10\n30\n1\n", info,
                            problem));
  EXPECT_EQ(info.userName, "Evil [2JName");
  EXPECT_EQ(info.userAlias, "Alias");
}

TEST(DropFileTest, BrokenFilesAreRefusedWithAReason) {
  std::string binary;
  for (int i = 0; i < 512; ++i)
    binary.push_back(static_cast<char>((i * 73 + 11) % 256));
  const struct {
    const char* name;
    DropFileKind kind;
    std::string text;
  } cases[] = {
      {"empty DOOR32", DropFileKind::kDoor32, ""},
      {"empty DOOR.SYS", DropFileKind::kDoorSys, ""},
      {"empty DORINFO", DropFileKind::kDorInfo, ""},
      {"empty CHAIN.TXT", DropFileKind::kChainTxt, ""},
      {"binary DOOR32", DropFileKind::kDoor32, binary},
      {"binary DOOR.SYS", DropFileKind::kDoorSys, binary},
      {"short DOOR32", DropFileKind::kDoor32, "2\n5\n38400\nX\n1\nAnn\n"},
      {"security not a number", DropFileKind::kDoor32, "2\n5\n1\nX\n1\nAnn\nA\nhigh\n30\n1\n"},
      {"no name", DropFileKind::kDoor32, "2\n5\n1\nX\n1\n \n\n10\n30\n1\n"},
      {"short DOOR.SYS", DropFileKind::kDoorSys, "COM1:\n38400\n8\n1\n"},
  };
  for (const auto& c : cases) {
    DropFileInfo info;
    std::string problem;
    EXPECT_FALSE(ParseDropFile(c.kind, c.text, info, problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
  }
}

TEST(DropFileTest, VeryLongLinesAreRead) {
  std::string name(10000, 'n');
  DropFileInfo info;
  std::string problem;
  ASSERT_TRUE(ParseDropFile(
      DropFileKind::kDoor32,
      "2\n" + std::string(10000, '7') + "\n1\nX\n1\n" + name + "\nA\n10\n30\n1\n", info, problem));
  EXPECT_EQ(info.userName, name);
}

TEST(DropFileTest, KindFromName) {
  EXPECT_EQ(DropFileKindFromName("/bbs/node1/door32.sys"), DropFileKind::kDoor32);
  EXPECT_EQ(DropFileKindFromName("DOOR.SYS"), DropFileKind::kDoorSys);
  EXPECT_EQ(DropFileKindFromName("dorinfo3.def"), DropFileKind::kDorInfo);
  EXPECT_EQ(DropFileKindFromName("Chain.Txt"), DropFileKind::kChainTxt);
  EXPECT_FALSE(DropFileKindFromName("caller.dat").has_value());
  EXPECT_EQ(GuessDropFileKind("COM1:\r\n38400\r\n"), DropFileKind::kDoorSys);
  EXPECT_EQ(GuessDropFileKind("2\r\n5\r\n"), DropFileKind::kDoor32);
}

}  // namespace

namespace {

TEST(DropFileTest, FindsTheFirstKindInADirectory) {
  testkit::ScratchDir scratch;
  const std::string dir = scratch.Path().string();
  auto touch = [&](const std::string& name) { std::ofstream(dir + "/" + name) << "x\n"; };
  std::string path;
  DropFileKind kind;
  EXPECT_FALSE(FindDropFile(dir, 2, path, kind));
  EXPECT_EQ(path, dir + "/DOOR32.SYS, DOOR.SYS, DORINFO2.DEF or CHAIN.TXT");
  touch("chain.txt");
  ASSERT_TRUE(FindDropFile(dir, 2, path, kind));
  EXPECT_EQ(kind, DropFileKind::kChainTxt);
  touch("DORINFO1.DEF");  // another node's
  ASSERT_TRUE(FindDropFile(dir, 2, path, kind));
  EXPECT_EQ(kind, DropFileKind::kChainTxt);
  touch("dorinfo2.def");
  ASSERT_TRUE(FindDropFile(dir, 2, path, kind));
  EXPECT_EQ(kind, DropFileKind::kDorInfo);
  EXPECT_EQ(path, dir + "/dorinfo2.def");
  touch("Door.Sys");
  ASSERT_TRUE(FindDropFile(dir + "/", 2, path, kind));
  EXPECT_EQ(kind, DropFileKind::kDoorSys);
  touch("door32.sys");
  ASSERT_TRUE(FindDropFile(dir, 2, path, kind));
  EXPECT_EQ(kind, DropFileKind::kDoor32);
  ASSERT_TRUE(FindDropFile(dir + "/Door.Sys", 2, path, kind));  // a file named outright
  EXPECT_EQ(kind, DropFileKind::kDoorSys);
}

}  // namespace
