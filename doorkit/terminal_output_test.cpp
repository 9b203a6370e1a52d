#include "doorkit/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct AttributeCase {
  Emulation emulation;
  std::uint8_t from;
  std::uint8_t to;
  bool full;
  std::string expected;
};

TEST(TerminalOutputTest, AttributeCodes) {
  const AttributeCase cases[] = {
      {Emulation::kAnsi, 7, 7, false, ""},
      {Emulation::kAnsi, 7, 15, false, "\x1b[1m"},
      {Emulation::kAnsi, 15, 7, false, "\x1b[0m"},
      {Emulation::kAnsi, 7, 0x1E, false, "\x1b[1;33;44m"},  // yellow on blue
      {Emulation::kAnsi, 0x1E, 0x1A, false, "\x1b[32m"},    // only the foreground changes
      {Emulation::kAnsi, 0x84, 0x04, false, "\x1b[0;31m"},  // blink off needs a reset
      {Emulation::kAnsi, 7, 0x8C, false, "\x1b[1;5;31m"},
      {Emulation::kAnsi, 7, 7, true, "\x1b[0m"},
      {Emulation::kAvatar, 7, 0x1E, false, "\x16\x01\x1e"},
      {Emulation::kAvatar, 7, 0x9E, false, "\x16\x01\x1e\x16\x02"},
      {Emulation::kPlain, 7, 0x1E, false, ""},
  };
  for (const AttributeCase& c : cases) {
    TerminalOutput output(c.emulation, false);
    EXPECT_EQ(output.Attribute(c.from, c.to, c.full), c.expected)
        << int(c.from) << " -> " << int(c.to);
  }
}

TEST(TerminalOutputTest, CursorClearAndRepeatCodes) {
  TerminalOutput ansi(Emulation::kAnsi, false);
  TerminalOutput avatar(Emulation::kAvatar, false);
  EXPECT_EQ(ansi.CursorTo(5, 12), "\x1b[5;12H");
  EXPECT_EQ(avatar.CursorTo(5, 12), std::string("\x16\x08\x05\x0c", 4));
  EXPECT_EQ(ansi.ClearScreen(), "\x1b[2J\x1b[H");
  EXPECT_EQ(avatar.ClearScreen(), "\x0c");
  EXPECT_EQ(ansi.ClearToEndOfLine(), "\x1b[K");
  EXPECT_EQ(avatar.ClearToEndOfLine(), "\x16\x07");
  EXPECT_EQ(ansi.Repeat('-', 4), "----");
  EXPECT_EQ(avatar.Repeat('-', 4), "\x19-\x04");
  EXPECT_EQ(avatar.Repeat('=', 300), "\x19=\xfe\x19=\x2e");
}

TEST(TerminalOutputTest, Utf8TerminalsGetGlyphsButControlsStay) {
  TerminalOutput output(Emulation::kAnsi, true);
  std::string wire, screen;
  output.Encode("\x1b[1;31m\xc9\xcd\xbb\r\n\x10 \xff", wire, screen);
  EXPECT_EQ(wire, "\x1b[1;31m\u2554\u2550\u2557\r\n\u25ba  ");
  EXPECT_EQ(screen, "\x1b[1;31m\xc9\xcd\xbb\r\n\x10  ");
}

TEST(TerminalOutputTest, AvatarArgumentsAreNotTranslated) {
  TerminalOutput output(Emulation::kAvatar, true);
  std::string wire, screen;
  output.Encode(std::string("\x16\x08\x0a\x0a\x19\xc4\x03", 7), wire, screen);
  EXPECT_EQ(wire, std::string("\x16\x08\x0a\x0a\x19\xc4\x03", 7));
}

// 0xFF would start a telnet command: it must never reach the wire, whatever the door sends.
TEST(TerminalOutputTest, NeverSendsByte255) {
  std::mt19937 random(1234);
  for (Emulation emulation : {Emulation::kPlain, Emulation::kAnsi, Emulation::kAvatar}) {
    for (bool utf8 : {false, true}) {
      TerminalOutput output(emulation, utf8);
      std::string wire, screen;
      for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 64; ++i) {
          int pick = static_cast<int>(random() % 8);
          bytes.push_back(static_cast<char>(pick == 0   ? 0xFF
                                            : pick == 1 ? 22
                                            : pick == 2 ? 25
                                                        : random() % 256));
        }
        output.Encode(bytes, wire, screen);
      }
      output.Encode(output.Repeat('\xff', 255), wire, screen);
      output.Encode(output.Attribute(7, 0xFF, true), wire, screen);
      EXPECT_EQ(wire.find('\xff'), std::string::npos)
          << "emulation " << int(emulation) << " utf8 " << utf8;
    }
  }
}

}  // namespace
