#include "doorkit/terminal_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct InputCase {
  const char* name;
  std::string bytes;
  std::string keys;
};

TEST(TerminalInputTest, TelnetCommandsAndLineEnds) {
  const InputCase cases[] = {
      {"plain keys", "abc", "abc"},
      {"CR", "a\r", "a\r"},
      {"LF", "a\n", "a\r"},
      {"CR LF", "a\r\nb", "a\rb"},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
      {"two Enters", "\r\r", "\r\r"},
      {"LF LF", "\n\n", "\r\r"},
      {"lone NUL", std::string("a\0b", 3), "ab"},
      {"WILL ECHO",
       "a\xff\xfb\x01"
       "b",
       "ab"},
      {"DO SGA", "\xff\xfd\x03z", "z"},
      {"sub-negotiation", "x\xff\xfa\x18\x00xterm\xff\xf0y"s, "xy"},
      {"escaped 255", "\xff\xff", "\xff"},
      {"NOP", "\xff\xf1q", "q"},
      {"arrow keys pass", "\x1b[A\x7f\x08", "\x1b[A\x7f\x08"},
  };
  for (const InputCase& c : cases) {
    TerminalInput input(true, false);
    std::string keys;
    input.Decode(c.bytes, keys);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(TerminalInputTest, CommandsSplitOverReadsAreRemoved) {
  TerminalInput input(true, false);
  std::string keys;
  for (char c : "a\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\xff\xfb\x01\r\nb"s)
    input.Decode(std::string_view(&c, 1), keys);
  EXPECT_EQ(keys, "a\rb");
}

TEST(TerminalInputTest, UnendedSubnegotiationDoesNotSwallowTheRest) {
  // Line noise or a broken client: IAC SB without IAC SE must not leave the door deaf.
  for (char filler : {'a', '\xff'}) {  // plain bytes, and escaped 255s
    TerminalInput input(true, false);
    std::string keys;
    input.Decode("\xff\xfa\x18" + std::string(5000, filler), keys);
    input.Decode("xq", keys);  // x may end a last IAC as its command
    ASSERT_FALSE(keys.empty()) << filler;
    EXPECT_EQ(keys.back(), 'q') << filler;
  }
}

TEST(TerminalInputTest, LocalKeyboardKeeps255) {
  TerminalInput input(false, false);
  std::string keys;
  input.Decode("\xff", keys);
  EXPECT_EQ(keys, "\xff");
}

TEST(TerminalInputTest, Utf8CharactersBecomeCp437) {
  TerminalInput input(true, true);
  std::string keys;
  input.Decode("\xc3\xa9t\xc3", keys);     // é, t, and half of another character
  input.Decode("\xbc\xe2\x82\xac", keys);  // the rest (ü), then €, which CP437 lacks
  EXPECT_EQ(keys, "\x82t\x81");
}

}  // namespace
