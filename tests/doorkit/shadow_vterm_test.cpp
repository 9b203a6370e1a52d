// The kit's shadow screen must show what a caller's terminal shows. libvterm, an independent
// emulator, is fed the same bytes; every cell's character and colour and the cursor must agree.
//
// Two things BBS terminals do that libvterm does not are left out of the streams here (the
// shadow screen's own tests cover them): CSI s and CSI u (save and restore the cursor, as
// ANSI.SYS has them; libvterm only knows ESC 7 and ESC 8), and erasing while reverse video is
// on (a PC terminal swaps the attribute byte, so erased cells take the swapped colours;
// libvterm erases in the unswapped ones). ED 2 homes the cursor on BBS terminals, so it is
// always followed by a cursor home here.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "doorkit/kit.h"
#include "doorkit/kit_testing.h"
#include "doorkit/local_mirror.h"
#include "doorkit/shadow_screen.h"
#include "tests/support/vterm_screen.h"

namespace {

testing::AssertionResult Agree(const ShadowScreen& shadow, const testkit::VtermScreen& vterm) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ShadowScreen::Cell& cell = shadow.At(row, column);
      std::uint8_t character = vterm.CharAt(row, column);
      std::uint8_t attribute = vterm.AttrAt(row, column);
      if (cell.character != character || cell.attribute != attribute) {
        return testing::AssertionFailure()
               << "cell " << row << "," << column << ": shadow " << int(cell.character) << "/"
               << int(cell.attribute) << ", libvterm " << int(character) << "/" << int(attribute)
               << "\nshadow:\n"
               << shadow.Dump() << "libvterm:\n"
               << vterm.Dump();
      }
    }
  }
  if (shadow.CursorRow() != vterm.CursorRow() || shadow.CursorColumn() != vterm.CursorCol())
    return testing::AssertionFailure()
           << "cursor: shadow " << shadow.CursorRow() << "," << shadow.CursorColumn()
           << ", libvterm " << vterm.CursorRow() << "," << vterm.CursorCol();
  return testing::AssertionSuccess();
}

testing::AssertionResult SameScreens(const std::string& bytes) {
  ShadowScreen shadow;
  testkit::VtermScreen vterm(testkit::FeedMode::kCp437);
  shadow.Feed(bytes);
  vterm.Feed(bytes);
  return Agree(shadow, vterm);
}

// Draws a screen with most of the kit's output operations.
void DrawWithTheKit() {
  std::vector<std::uint8_t> saved(kScreenSaveSize);
  KitSetAttribute(0x1F);
  KitClearScreen();
  KitSetCursor(1, 1);
  KitRepeatChar('\xcd', 80);
  for (int row = 2; row <= 24; ++row) {
    KitSetColour(row % 16, row % 8);
    KitSetCursor(row, row * 3);
    KitPrintf("Row %d \xb0\xb1\xb2 %c", row, row % 2 ? '\x10' : '\x11');
    KitClearToEndOfLine();
  }
  KitSetAttribute(0x8E);
  KitSetCursor(25, 70);
  KitPutString("blinking!!");
  KitSaveScreen(saved.data());
  KitSetAttribute(7);
  KitClearScreen();
  KitPutString("gone\r\n");
  KitRestoreScreen(saved.data());
  KitSetCursor(12, 1);
  KitSetAttribute(0x4F);
  KitPutString("\xc9\xcd\xbb No-break[\xff]");
}

TEST(ShadowVtermTest, TheKitsOwnOutput) {
  for (bool utf8 : {false, true}) {
    KitTestOptions options;
    options.caller.UserName = "Ann";
    options.caller.Ansi = true;
    options.utf8 = utf8;
    ASSERT_TRUE(KitTestStart(options));
    KitTestRun(DrawWithTheKit);
    testkit::VtermScreen vterm(utf8 ? testkit::FeedMode::kUtf8 : testkit::FeedMode::kCp437);
    vterm.Feed(KitTestTakeOutput());
    EXPECT_TRUE(Agree(KitTestScreen(), vterm)) << (utf8 ? "UTF-8" : "CP437");
    KitTestStop();
  }
}

TEST(ShadowVtermTest, AnsiArtWithCursorMovesAndScrolling) {
  std::string art = "\x1b[0m\x1b[2J\x1b[H";
  for (int i = 1; i <= 40; ++i) {  // scrolls 16 lines off the top
    art += "\x1b[1;3" + std::to_string(i % 8) + "m\xdb\xdb\x1b[0;4" + std::to_string(i % 8) +
           "m line " + std::to_string(i) + "\x1b[K\x1b[0m\r\n";
  }
  art +=
      "\x1b[5;10H\x1b[5mBLINK\x1b[25m\x1b[3C\x1b[2Bmoved\x1b"
      "7\x1b[20;1H\x1b[1Kaway\x1b"
      "8!";
  art += "\x1b[10;70H0123456789ABCDEF";  // writes past column 80: wraps to the next row
  art += "\x1b[1;1H\x1b[2A\x1b[99D<\x1b[25;80H>\x1b[7mrev\x1b[0m";
  EXPECT_TRUE(SameScreens(art));
}

// Builds random streams from the sequences the shadow screen claims to support.
std::string RandomStream(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto number = [&](int n) { return std::to_string(pick(n)); };
  std::string bytes;
  for (int step = 0; step < 300; ++step) {
    switch (pick(16)) {
      case 0:
      case 1:
      case 2: {
        int length = pick(30);
        for (int i = 0; i < length; ++i) {
          int c = 0x20 + pick(0xFF - 0x20);
          bytes.push_back(static_cast<char>(c));
        }
        break;
      }
      case 3:
        bytes += "\r\n";
        break;
      case 4:
        bytes += pick(2) ? "\n" : "\r";
        break;
      case 5:
        bytes += "\x1b[" + number(30) + ";" + number(90) + "H";
        break;
      case 6:
        bytes += "\x1b[" + number(12) + "ABCD"[pick(4)];
        break;
      case 7:
        bytes += "\x1b[" + std::string(pick(2) ? "" : std::to_string(pick(3))) + "K";
        break;
      case 8:
        bytes += "\x1b[" + std::to_string(pick(2)) + "J";
        break;
      case 9:
        bytes += "\x1b[2J\x1b[H";
        break;
      case 10: {
        static const char* kSgr[] = {"0", "1", "5", "22", "25", "39", "49"};
        std::string parameters = kSgr[pick(7)];
        for (int i = pick(4); i > 0; --i)
          parameters += ";" + std::to_string(pick(2) ? 30 + pick(8) : 40 + pick(8));
        bytes += "\x1b[" + parameters + "m";
        break;
      }
      case 11:
        bytes += pick(2) ? "\x1b"
                           "7"
                         : "\x1b"
                           "8";
        break;
      case 12:
        bytes += "\b";
        break;
      case 13:
        bytes += "\x1b[" + number(90) + "G";
        break;
      case 14:
        for (int i = pick(8); i > 0; --i)
          bytes += "\r\n";
        break;
      case 15:
        bytes += "\x1b[" + std::to_string(1 + pick(3)) + (pick(2) ? "E" : "F");
        break;
    }
  }
  return bytes;
}

TEST(ShadowVtermTest, RandomSequences) {
  std::mt19937 random(20260101);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = RandomStream(random);
    ASSERT_TRUE(SameScreens(bytes)) << "round " << round;
  }
}

// The sysop's view of a remote call: the mirror's UTF-8 rendering shows the shadow screen.
TEST(ShadowVtermTest, LocalMirrorShowsTheShadowScreen) {
  std::mt19937 random(5);
  ShadowScreen shadow;
  LocalMirror mirror;
  testkit::VtermScreen local(testkit::FeedMode::kUtf8);
  for (int round = 0; round < 40; ++round) {
    shadow.Feed(RandomStream(random));
    local.Feed(mirror.Render(shadow));  // only the changes after the first round
    ASSERT_TRUE(Agree(shadow, local)) << "round " << round;
  }
}

}  // namespace
