// quillboard-editor as the sysop meets it: on an 80 x 25 terminal, in a door directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/editor/data_fixtures.h"
#include "tests/support/data_file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using fixtures::Oneliner;
using fixtures::User;
using fixtures::Wall;
using testkit::ProgramRun;
namespace keys = testkit::keys;

constexpr const char* kUsers = "QuilUser.Dbf";
constexpr const char* kData = "QuilData.Dbf";
// The work window starts at screen row 10.
constexpr int kWindowTop = 10;

int ScreenRow(int windowRow) {
  return kWindowTop + windowRow - 1;
}

std::vector<User> TenUsers() {
  std::vector<User> users = {{"Quillboard", "Quillboard", 0x39, 0, 0}};
  for (int i = 1; i < 10; ++i) {
    User user;
    user.name = std::string("User ") + static_cast<char>('A' + i);
    user.handle = std::string("Handle ") + static_cast<char>('A' + i);
    // Varied rights, SendInterBBS on some and off on others.
    user.rights = static_cast<std::uint8_t>((i * 7) & 0x3F);
    user.messages = static_cast<std::uint16_t>(i * 11);
    user.stamp = static_cast<std::uint8_t>(i);
    users.push_back(user);
  }
  return users;
}

class EditorProgramTest : public testing::Test {
 protected:
  void WriteUsers(const std::vector<User>& users) {
    ASSERT_TRUE(m_Dir.WriteFile(kUsers, fixtures::UserFileBytes(users)));
  }
  void WriteWall(const Wall& wall) {
    ASSERT_TRUE(m_Dir.WriteFile(kData, fixtures::WallBytes(wall)));
  }
  std::vector<User> ReadUsers() {
    auto users = fixtures::ParseUserFile(m_Dir.ReadFile(kUsers));
    EXPECT_TRUE(users.has_value()) << "QuilUser.Dbf does not parse";
    return users.value_or(std::vector<User>{});
  }

  std::unique_ptr<ProgramRun> Start() {
    testkit::ProgramOptions options;
    options.program = testkit::BuiltProgram("quillboard-editor");
    options.working_dir = m_Dir.Path().string();
    options.env = {"LC_ALL=C.UTF-8", "TERM=xterm"};
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    EXPECT_NE(run, nullptr) << error;
    return run;
  }

  // Starts the editor and waits for its menu; null (and a failure) when it does not come.
  std::unique_ptr<ProgramRun> StartAtMenu() {
    auto run = Start();
    if (run) {
      const testing::AssertionResult atMenu = run->WaitForText("9 - Exit");
      EXPECT_TRUE(atMenu);
      if (!atMenu)
        run.reset();
    }
    return run;
  }

  // Opens the user screen and waits for record 0.
  void OpenUserScreen(ProgramRun& run) {
    run.Key("2");
    ASSERT_TRUE(run.WaitForText("1 - Name"));
    ASSERT_TRUE(WaitForRecord(run, 0));
  }

  testing::AssertionResult WaitForRecord(ProgramRun& run, int record) {
    char number[16];
    std::snprintf(number, sizeof number, "%8i", record);
    const std::string wanted = std::string("Record : ") + number;
    return run.WaitUntil(
        [&](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(1), 21, 17) == wanted; },
        "record " + std::to_string(record));
  }

  // Escape back to the menu, 9, and a normal end.
  void Quit(ProgramRun& run) {
    run.Key(keys::kEscape);
    ASSERT_TRUE(run.WaitForText("9 - Exit"));
    run.Key("9");
    EXPECT_TRUE(run.ExitsWith(0));
  }

  // Waits until row shows text from col on. ncurses sends a screen in several writes, top row
  // first, so a test waits for the lowest row it reads before it reads the rows above.
  static testing::AssertionResult Shows(ProgramRun& run, int row, int col,
                                        const std::string& text) {
    return run.WaitUntil(
        [&](const testkit::VtermScreen& s) {
          return s.RowText(row, col, static_cast<int>(text.size())) == text;
        },
        "row " + std::to_string(row) + " showing \"" + text + "\" from column " +
            std::to_string(col));
  }

  // The last "round N" door_traffic has written, or 0.
  static int LastDoorRound(const ProgramRun& door) {
    const std::size_t at = door.Output().rfind("round ");
    return at == std::string::npos ? 0 : std::atoi(door.Output().c_str() + at + 6);
  }
  // Waits until door_traffic has finished round rounds.
  static testing::AssertionResult DoorRounds(ProgramRun& door, int rounds) {
    return door.WaitUntil(
        [&](const testkit::VtermScreen&) { return LastDoorRound(door) >= rounds; },
        "door_traffic round " + std::to_string(rounds));
  }

  testkit::ScratchDir m_Dir;
};

TEST_F(EditorProgramTest, StartFailsWithStatusOneAndNoOutput) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no user file at all
  };
  const std::string revision1 = fixtures::UserFileBytes(TenUsers(), 1);
  const Case cases[] = {
      {"missing user file", ""},
      {"revision 1 user file", revision1},
      {"header cut short", fixtures::UserFileBytes(TenUsers()).substr(0, 60)},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir dir;
    if (!c.bytes.empty()) {
      ASSERT_TRUE(dir.WriteFile(kUsers, c.bytes));
    }
    testkit::ProgramOptions options;
    options.program = testkit::BuiltProgram("quillboard-editor");
    options.working_dir = dir.Path().string();
    options.env = {"LC_ALL=C.UTF-8"};
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    ASSERT_NE(run, nullptr) << error;
    EXPECT_TRUE(run->ExitsWith(1)) << c.what;
    EXPECT_EQ(run->Output(), "") << c.what;
    if (!c.bytes.empty()) {
      EXPECT_EQ(dir.ReadFile(kUsers), c.bytes) << c.what;
    }
  }
}

TEST_F(EditorProgramTest, BannerAndMenu) {
  WriteUsers(TenUsers());
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  const auto& screen = run->Screen();
  EXPECT_EQ(screen.RowText(7, 5, 70),
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-= Editor v1.10 =-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  // The logo: block characters on rows 2 to 5, nothing on row 1.
  EXPECT_EQ(screen.RowText(1), "");
  for (int row = 2; row <= 5; ++row) {
    EXPECT_NE(screen.RowText(row).find('\xDB'), std::string::npos) << screen.Dump();
  }
  EXPECT_EQ(screen.RowText(10, 34, 12), "Menu Options");
  EXPECT_EQ(screen.AttrAt(10, 34), 9);
  EXPECT_EQ(screen.RowText(11, 33, 14), "-=-=-=-=-=-=-=");
  EXPECT_EQ(screen.AttrAt(11, 33), 1);
  EXPECT_EQ(screen.RowText(14, 30, 20), "1 - Reset QUILLBOARD");
  EXPECT_EQ(screen.RowText(16, 30, 21), "2 - Edit QUILUSER.Dbf");
  EXPECT_EQ(screen.RowText(18, 30, 8), "9 - Exit");
  EXPECT_EQ(screen.AttrAt(18, 30), 15);
  EXPECT_FALSE(screen.CursorVisible());
  const int logoCol = static_cast<int>(screen.RowText(2).find('\xDB')) + 1;
  const int logoAttr = screen.AttrAt(2, logoCol);
  run->Key("x");
  run->Key("9");
  EXPECT_TRUE(run->ExitsWith(0));
  // The banner stays on the terminal after the end, in its colours; the rows from 9 on are
  // cleared and the cursor waits at the start of row 9.
  const std::string logoRow = screen.RowText(2);
  EXPECT_EQ(screen.RowText(7, 5, 70),
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-= Editor v1.10 =-=-=-=-=-=-=-=-=-=-=-=-=-=-")
      << screen.Dump();
  EXPECT_EQ(logoRow.find('\xDB'), static_cast<std::size_t>(logoCol - 1)) << screen.Dump();
  EXPECT_EQ(screen.AttrAt(2, logoCol), logoAttr);
  EXPECT_EQ(screen.AttrAt(7, 5), 7);
  EXPECT_FALSE(screen.Contains("Menu Options"));
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_TRUE(screen.CursorVisible());
}

Wall BusyWall() {
  Wall wall;
  wall.usesToday = 12;
  wall.todayMessages = 3;
  wall.resetMessages[0] = 40;
  wall.totalMessages[0] = 2;
  wall.totalPackets[0] = 9;
  wall.resetMessages[255] = 5;
  wall.totalMessages[255] = 6;
  wall.totalPackets[255] = 7;
  wall.slots = {{"First oneliner", 12, 1, 0}, {"Second oneliner", 14, 2, 255}};
  wall.dateFill = 0x11;
  return wall;
}

TEST_F(EditorProgramTest, CountersScreenResetsOnlyAtRecordZero) {
  WriteUsers(TenUsers());
  const Wall wall = BusyWall();
  WriteWall(wall);
  const std::string before = m_Dir.ReadFile(kData);
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  run->Key("1");
  ASSERT_TRUE(run->WaitForText("'[' - Previous record     ']' - Next record     DEL - Reset"));
  const auto& screen = run->Screen();
  EXPECT_EQ(screen.RowText(ScreenRow(1), 18, 12), "Record :   0");
  EXPECT_EQ(screen.AttrAt(ScreenRow(1), 27), 31);
  EXPECT_EQ(screen.RowText(ScreenRow(3), 27, 5), "   12");
  EXPECT_EQ(screen.RowText(ScreenRow(6), 27, 5), "   40");
  EXPECT_EQ(screen.AttrAt(ScreenRow(3), 10), 11);

  // '[' from 0 wraps to 255, whose row of counters shows; Delete and S do nothing there.
  run->Key("[");
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(1), 27, 3) == "255"; },
      "record 255"));
  EXPECT_TRUE(Shows(*run, ScreenRow(8), 27, "    7"));
  run->Key(keys::kDelete);
  run->Key("S");
  run->Key(keys::kBackspace);
  run->Key("]");
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(1), 27, 3) == "  0"; },
      "record 0"));
  // The keys before ']' have been handled: a write they made would be on disk now.
  EXPECT_EQ(m_Dir.ReadFile(kData), before);

  // At record 0 capital S asks first: N (and Escape) keep the wall, Y resets it.
  const std::string question = "Reset the wall and its counters? QuilData.Old keeps them. (Y/N)";
  for (const std::string_view no : {std::string_view("n"), keys::kEscape}) {
    run->Key("S");
    ASSERT_TRUE(Shows(*run, ScreenRow(11), 10, question));
    run->Key(no);
    ASSERT_TRUE(Shows(*run, ScreenRow(11), 10, std::string(question.size(), ' ')));
  }
  EXPECT_EQ(m_Dir.ReadFile(kData), before);
  EXPECT_FALSE(m_Dir.Exists("QuilData.Old"));
  run->Key("S");
  ASSERT_TRUE(Shows(*run, ScreenRow(11), 10, question));
  run->Key("Y");
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(3), 27, 5) == "    0"; },
      "the reset counters"));
  Quit(*run);
  const auto after = fixtures::ParseWall(m_Dir.ReadFile(kData));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->usesToday, 0);
  EXPECT_EQ(after->todayMessages, 0);
  EXPECT_EQ(after->resetMessages[0], 0);
  EXPECT_EQ(after->totalMessages[0], 0);
  EXPECT_EQ(after->totalPackets[0], 0);
  // Other BBS rows are never reset here.
  EXPECT_EQ(after->resetMessages[255], 5);
  EXPECT_EQ(after->totalMessages[255], 6);
  EXPECT_EQ(after->totalPackets[255], 7);
  for (int slot = 0; slot < 50; ++slot) {
    EXPECT_EQ(after->slots[slot].text, "") << slot;
    EXPECT_EQ(after->slots[slot].writer, -1) << slot;
    EXPECT_EQ(after->slots[slot].bbs, -1) << slot;
  }
  // Colours stay; dates become today's.
  EXPECT_EQ(after->slots[0].colour, 12);
  EXPECT_EQ(after->slots[1].colour, 14);
  const std::string bytes = m_Dir.ReadFile(kData);
  EXPECT_GE(fixtures::Int16At(bytes, 4195 + 85), 2024);  // slot 0's year
  EXPECT_GE(fixtures::Int16At(bytes, 91), 2024);         // ResetDate[0]
  EXPECT_EQ(bytes.size(), 8845u);
  // The wall before the reset is kept, as the compaction keeps the user file.
  EXPECT_EQ(m_Dir.ReadFile("QuilData.Old"), before);
  EXPECT_FALSE(m_Dir.Exists("QuilData.Stp"));
}

// '/' asks for a part of a name and goes to the next record whose name or handle holds it,
// ignoring case and wrapping round past the last record; one nobody holds is said so.
TEST_F(EditorProgramTest, FindGoesToTheNextRecordHoldingTheName) {
  WriteUsers(TenUsers());
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  EXPECT_TRUE(Shows(*run, ScreenRow(15), 10, "'/' - Find a name or handle"));
  struct Step {
    const char* typed;
    int record;
  } steps[] = {
      {"user e", 4},    // by name, case ignored
      {"HANDLE", 5},    // by handle, the next one after record 4
      {"user b", 1},    // wrapping round past the last record
      {"handle b", 1},  // the record itself is found last
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    run->Key("/");
    ASSERT_TRUE(Shows(*run, ScreenRow(13), 5, "/ - Find               :"));
    run->Type(step.typed);
    run->Key(keys::kEnter);
    ASSERT_TRUE(WaitForRecord(*run, step.record));
  }
  run->Key("/");
  ASSERT_TRUE(Shows(*run, ScreenRow(13), 5, "/ - Find               :"));
  run->Type("nobody");
  run->Key(keys::kEnter);
  ASSERT_TRUE(Shows(*run, ScreenRow(13), 5, "No record holds \"nobody\""));
  EXPECT_TRUE(WaitForRecord(*run, 1));
  Quit(*run);
  EXPECT_EQ(m_Dir.ReadFile(kUsers), fixtures::UserFileBytes(TenUsers()));
}

// A terminal smaller than the editor's screen would cut it: the editor says so and ends.
TEST_F(EditorProgramTest, TerminalSmallerThan80By25IsRefused) {
  WriteUsers(TenUsers());
  for (const char* size : {"LINES=24", "COLUMNS=79"}) {
    SCOPED_TRACE(size);
    testkit::ProgramOptions options;
    options.program = testkit::BuiltProgram("quillboard-editor");
    options.working_dir = m_Dir.Path().string();
    options.env = {"LC_ALL=C.UTF-8", "TERM=xterm", size};
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    ASSERT_NE(run, nullptr) << error;
    EXPECT_TRUE(run->ExitsWith(1));
    EXPECT_NE(run->Output().find("the editor needs at least 80 x 25"), std::string::npos)
        << run->Output();
    EXPECT_EQ(run->Output().find("Menu Options"), std::string::npos);
  }
  EXPECT_EQ(m_Dir.ReadFile(kUsers), fixtures::UserFileBytes(TenUsers()));
}

TEST_F(EditorProgramTest, CountersScreenNamesTheEchoBbsesOnTheWall) {
  WriteUsers(TenUsers());
  Wall wall = BusyWall();
  wall.totalMessages[0] = 4;
  wall.slots = {{"From afar", 7, 1, 1001},
                {"Local", 7, 1, 0},
                {"Again", 7, 1, 1001},
                {"Elsewhere", 7, 1, 1000}};
  WriteWall(wall);
  ASSERT_TRUE(m_Dir.WriteFile(
      "QuilEcho.Dbf",
      testkit::EchoStateFile(
          9, 0, {{1000, "Second BBS"}, {1001, "Far Away"}, {1002, "Not On The Wall"}})));
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  run->Key("1");
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) {
        return s.RowText(ScreenRow(10), 10, 16) == "Echo BBSes     :";
      },
      "the echo sources"));
  EXPECT_EQ(run->Screen().RowText(ScreenRow(10), 27, 21), "Far Away, Second BBS ");
  Quit(*run);
}

TEST_F(EditorProgramTest, CountersScreenWithoutUsableDataFileReturnsToTheMenu) {
  WriteUsers(TenUsers());
  std::string revision1 = fixtures::WallBytes(BusyWall());
  revision1[81] = 1;
  ASSERT_TRUE(m_Dir.WriteFile(kData, revision1));
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  // '1' stays in the menu, so the '9' right after it ends the editor.
  run->Key("1");
  run->Key("9");
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_EQ(run->Output().find("Uses Today"), std::string::npos);
  EXPECT_EQ(m_Dir.ReadFile(kData), revision1);
}

TEST_F(EditorProgramTest, UserScreenShowsEveryField) {
  WriteUsers(TenUsers());
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 1));
  ASSERT_TRUE(Shows(*run, ScreenRow(11), 30, "11   "));
  const auto& screen = run->Screen();
  // The name is shown in a field of 40.
  EXPECT_EQ(screen.RowText(ScreenRow(3), 5, 66),
            "1 - Name               : User B" + std::string(35, ' '));
  EXPECT_EQ(screen.RowText(ScreenRow(4), 30, 8), "Handle B");
  // User B has rights 7: write, delete, replace; not view, download, send.
  const char* rights[6] = {"YES", "YES", "YES", "NO ", "NO ", "NO "};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(screen.RowText(ScreenRow(5 + i), 30, 3), rights[i]) << i;
  EXPECT_EQ(screen.AttrAt(ScreenRow(3), 30), 31);
  EXPECT_EQ(screen.AttrAt(ScreenRow(3), 5), 11);
  EXPECT_EQ(screen.RowText(ScreenRow(11), 5, 24), "9 - Number of Messages :");
  // '[' from record 0 goes to the last record.
  run->Key("[");
  ASSERT_TRUE(WaitForRecord(*run, 0));
  run->Key("[");
  ASSERT_TRUE(WaitForRecord(*run, 9));
  EXPECT_TRUE(Shows(*run, ScreenRow(3), 30, "User J"));
  // ']' from the last record goes to the first.
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 0));
  EXPECT_TRUE(Shows(*run, ScreenRow(3), 30, "Quillboard"));
  Quit(*run);
}

TEST_F(EditorProgramTest, MarkingAndUnmarkingLeavesTheFileUntouched) {
  WriteUsers(TenUsers());
  const std::string before = m_Dir.ReadFile(kUsers);
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 1));
  run->Key(keys::kDelete);
  ASSERT_TRUE(run->WaitForText(" Deleted "));
  const auto& screen = run->Screen();
  const int row = ScreenRow(1);
  EXPECT_EQ(screen.AttrAt(row, 61), 175);  // blinking bright white on green
  run->Key("S");                           // capital S acts as Delete
  ASSERT_TRUE(run->WaitForTextGone(" Deleted "));
  EXPECT_EQ(screen.AttrAt(row, 61), 15);
  // So does Backspace.
  run->Key(keys::kBackspace);
  ASSERT_TRUE(run->WaitForText(" Deleted "));
  run->Key(keys::kBackspace);
  ASSERT_TRUE(run->WaitForTextGone(" Deleted "));
  Quit(*run);
  EXPECT_EQ(m_Dir.ReadFile(kUsers), before);
  EXPECT_FALSE(m_Dir.Exists("QuilUser.Old"));
}

TEST_F(EditorProgramTest, NameTakesOnlyLettersAndSpaces) {
  WriteUsers(TenUsers());
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 1));
  run->Key("1");
  ASSERT_TRUE(run->WaitUntil([](const testkit::VtermScreen& s) { return s.CursorVisible(); },
                             "the cursor"));
  for (int i = 0; i < 6; ++i)
    run->Key(keys::kBackspace);
  run->Type("Jo3hn D0e!-x");
  run->Key(keys::kEnter);
  // The field is left: the name as the filter made it, and the cursor hidden again.
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.Contains("John Dex") && !s.CursorVisible(); },
      "the name left and the cursor hidden"));
  // Escape in the handle field keeps the handle.
  run->Key("2");
  run->Type("zz");
  run->Key(keys::kEscape);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 2));
  Quit(*run);
  const auto users = ReadUsers();
  ASSERT_EQ(users.size(), 10u);
  EXPECT_EQ(users[1].name, "John Dex");
  EXPECT_EQ(users[1].handle, "Handle B");
  // The other fields of the record are kept.
  EXPECT_EQ(users[1].messages, 11);
  EXPECT_EQ(users[1].stamp, 1);
  EXPECT_EQ(users[2].name, "User C");
}

TEST_F(EditorProgramTest, MessageCountWrapsAt65536AndEmptyIsZero) {
  WriteUsers(TenUsers());
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 1));
  run->Key("9");
  run->Key(keys::kBackspace);
  run->Key(keys::kBackspace);
  run->Type("70000");
  run->Key(keys::kEnter);
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(11), 30, 5) == "4464 "; },
      "4464"));
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 2));
  run->Key("9");
  run->Key(keys::kBackspace);
  run->Key(keys::kBackspace);
  run->Key(keys::kEnter);
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(11), 30, 5) == "0    "; },
      "0"));
  Quit(*run);
  const auto users = ReadUsers();
  ASSERT_EQ(users.size(), 10u);
  EXPECT_EQ(users[1].messages, 4464);
  EXPECT_EQ(users[2].messages, 0);
}

TEST_F(EditorProgramTest, DoorsOwnRecordKeepsNameHandleWriteRightCountAndMark) {
  std::vector<User> users = TenUsers();
  users[0].rights = 0x3F;
  users[0].messages = 5;
  WriteUsers(users);
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  // Name, handle, write right, count and the mark are refused; rights 4 to 8 change.
  run->Key("1");
  run->Type("Other");
  run->Key(keys::kEnter);
  run->Key("2");
  run->Type("Other");
  run->Key(keys::kEnter);
  run->Key("9");
  run->Type("00");
  run->Key(keys::kEnter);
  run->Key("3");
  run->Key(keys::kDelete);
  run->Key("S");
  for (const char* key : {"4", "5", "6", "7", "8"})
    run->Key(key);
  ASSERT_TRUE(run->WaitUntil(
      [](const testkit::VtermScreen& s) { return s.RowText(ScreenRow(10), 30, 3) == "NO "; },
      "Send InterBBS off"));
  EXPECT_FALSE(run->Screen().Contains(" Deleted "));
  EXPECT_EQ(run->Screen().RowText(ScreenRow(5), 30, 3), "YES");
  Quit(*run);
  const auto after = ReadUsers();
  ASSERT_EQ(after.size(), 10u);
  EXPECT_EQ(after[0].name, "Quillboard");
  EXPECT_EQ(after[0].handle, "Quillboard");
  EXPECT_EQ(after[0].messages, 5);
  EXPECT_EQ(after[0].rights, 0x01);
  EXPECT_FALSE(m_Dir.Exists("QuilUser.Old"));
}

TEST_F(EditorProgramTest, CompactionRemovesRecordThreeOfTenAndRenumbersWriters) {
  const std::vector<User> users = TenUsers();
  WriteUsers(users);
  const std::string original = m_Dir.ReadFile(kUsers);
  Wall wall;
  wall.totalMessages[0] = 5;
  wall.slots = {{"by D", 7, 3, 0},
                {"by E", 7, 4, 0},
                {"by B", 7, 1, 0},
                {"nobody", 7, -1, 0},
                {"by a user beyond the file", 7, 10, 0}};
  WriteWall(wall);
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  for (int record = 1; record <= 3; ++record) {
    run->Key("]");
    ASSERT_TRUE(WaitForRecord(*run, record));
  }
  run->Key(keys::kDelete);
  ASSERT_TRUE(run->WaitForText(" Deleted "));
  Quit(*run);

  const auto after = ReadUsers();
  ASSERT_EQ(after.size(), 9u);
  for (std::size_t i = 0; i < after.size(); ++i) {
    const User& expected = users[i < 3 ? i : i + 1];
    EXPECT_EQ(after[i].name, expected.name) << i;
    EXPECT_EQ(after[i].handle, expected.handle) << i;
    EXPECT_EQ(after[i].rights, expected.rights) << i;
    EXPECT_EQ(after[i].messages, expected.messages) << i;
    EXPECT_EQ(after[i].stamp, 0) << i;  // dates and times are not kept
  }
  EXPECT_EQ(after[3].name, "User E");
  EXPECT_EQ(m_Dir.ReadFile("QuilUser.Old"), original);
  EXPECT_FALSE(m_Dir.Exists("QuilUser.Tmp"));
  const auto newWall = fixtures::ParseWall(m_Dir.ReadFile(kData));
  ASSERT_TRUE(newWall.has_value());
  EXPECT_EQ(newWall->slots[0].writer, -1);  // User D was removed
  EXPECT_EQ(newWall->slots[1].writer, 3);   // User E moved up
  EXPECT_EQ(newWall->slots[2].writer, 1);
  EXPECT_EQ(newWall->slots[3].writer, -1);
  EXPECT_EQ(newWall->slots[4].writer, -1);  // no such user before, none after
  EXPECT_EQ(newWall->slots[0].text, "by D");
}

TEST_F(EditorProgramTest, DamagedRecordEndsTheUserScreen) {
  std::string bytes = fixtures::UserFileBytes(TenUsers());
  bytes[87 + 114 * 2 + 5] ^= 0x20;  // a byte of record 2's name
  ASSERT_TRUE(m_Dir.WriteFile(kUsers, bytes));
  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 1));
  run->Key("]");
  ASSERT_TRUE(run->WaitForText("9 - Exit"));  // the menu's last row
  EXPECT_FALSE(run->Screen().Contains("1 - Name"));
  run->Key("9");
  EXPECT_TRUE(run->ExitsWith(0));
  EXPECT_EQ(m_Dir.ReadFile(kUsers), bytes);
}

TEST_F(EditorProgramTest, FailedCompactionLeavesTheUserFileAsItWas) {
  struct Case {
    const char* what;
    bool damageRecord;  // a kept record whose checksum fails
    bool blockTemp;     // QuilUser.Tmp is a folder that cannot be removed
  };
  for (const Case c : {Case{"damaged record", true, false}, Case{"blocked Tmp", false, true}}) {
    testkit::ScratchDir dir;
    std::string bytes = fixtures::UserFileBytes(TenUsers());
    if (c.damageRecord)
      bytes[87 + 114 * 6 + 100] ^= 0x01;  // a date byte of record 6
    ASSERT_TRUE(dir.WriteFile(kUsers, bytes));
    if (c.blockTemp) {
      ASSERT_TRUE(dir.WriteFile("QuilUser.Tmp/keep", "x"));
    }
    testkit::ProgramOptions options;
    options.program = testkit::BuiltProgram("quillboard-editor");
    options.working_dir = dir.Path().string();
    options.env = {"LC_ALL=C.UTF-8"};
    std::string error;
    auto run = ProgramRun::Start(options, &error);
    ASSERT_NE(run, nullptr) << error;
    ASSERT_TRUE(run->WaitForText("9 - Exit")) << c.what;
    OpenUserScreen(*run);
    run->Key("]");
    ASSERT_TRUE(WaitForRecord(*run, 1)) << c.what;
    run->Key(keys::kDelete);
    ASSERT_TRUE(run->WaitForText(" Deleted ")) << c.what;
    Quit(*run);
    EXPECT_EQ(dir.ReadFile(kUsers), bytes) << c.what;
    EXPECT_FALSE(dir.Exists("QuilUser.Old")) << c.what;
  }
}

TEST_F(EditorProgramTest, EditingWhileADoorAddsUsersAndOnelinersLosesNothing) {
  WriteUsers({{"Quillboard", "Quillboard", 0x39, 0, 0},
              {"Remove Me", "Remove Me", 0x39, 3, 0},
              {"Edit Bob", "Edit Bob", 0x39, 4, 0}});
  WriteWall(Wall{});
  testkit::ProgramOptions doorOptions;
  doorOptions.program = DOOR_TRAFFIC;
  doorOptions.args = {"25"};
  doorOptions.working_dir = m_Dir.Path().string();
  doorOptions.channel = testkit::Channel::kPipes;
  std::string error;
  auto door = ProgramRun::Start(doorOptions, &error);
  ASSERT_NE(door, nullptr) << error;
  ASSERT_TRUE(DoorRounds(*door, 1));

  auto run = StartAtMenu();
  ASSERT_NE(run, nullptr);
  OpenUserScreen(*run);
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 1));
  run->Key(keys::kDelete);
  ASSERT_TRUE(run->WaitForText(" Deleted "));
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 2));
  run->Key("4");  // give Bob the delete right while the door credits others
  run->Key("]");
  ASSERT_TRUE(WaitForRecord(*run, 3));
  Quit(*run);
  // The door goes on after the compaction, and fills the wall's 50 slots at least.
  ASSERT_TRUE(DoorRounds(*door, std::max(LastDoorRound(*door) + 3, 50)));
  door->HangUp();
  ASSERT_TRUE(door->ExitsWith(0)) << door->Log();
  const std::size_t done = door->Output().rfind("done ");
  ASSERT_NE(done, std::string::npos);
  const int rounds = std::atoi(door->Output().c_str() + done + 5);

  const auto users = ReadUsers();
  std::map<std::string, int> seen;
  std::map<std::string, std::uint16_t> messages;
  for (const User& user : users) {
    ++seen[user.name];
    messages[user.name] = user.messages;
  }
  EXPECT_EQ(seen.count("Remove Me"), 0u);
  EXPECT_EQ(seen["Edit Bob"], 1);
  for (const User& user : users) {
    if (user.name == "Edit Bob") {
      EXPECT_EQ(user.rights, 0x39 | 0x02);
    }
  }
  for (int round = 0; round < rounds; ++round)
    EXPECT_EQ(seen["New User " + std::to_string(round)], 1) << round;
  for (int caller = 0; caller < 5; ++caller) {
    const std::string name = std::string("Door Caller ") + static_cast<char>('A' + caller);
    EXPECT_EQ(seen[name], 1) << name;
    EXPECT_EQ(messages[name], (rounds - caller + 4) / 5) << name;  // rounds with round % 5
  }
  const auto wall = fixtures::ParseWall(m_Dir.ReadFile(kData));
  ASSERT_TRUE(wall.has_value());
  EXPECT_EQ(wall->totalMessages[0], rounds);
  for (int slot = 0; slot < 50; ++slot) {
    const Oneliner& o = wall->slots[slot];
    const int round = rounds - 50 + slot;
    const std::string name = std::string("Door Caller ") + static_cast<char>('A' + round % 5);
    EXPECT_EQ(o.text, name + " #" + std::to_string(round)) << slot;
    ASSERT_GE(o.writer, 0) << slot;
    ASSERT_LT(o.writer, static_cast<int>(users.size())) << slot;
    EXPECT_EQ(users[o.writer].name, name) << "the writer of slot " << slot;
  }
}

}  // namespace
