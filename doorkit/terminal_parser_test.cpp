#include "doorkit/terminal_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records the actions as text: g<c> glyph, ^<n> control, F form feed, E<c> escape,
// C<final>(a,b) CSI with its parameters, A! Avatar clear, A<n>(a,b) Avatar command,
// R<c>*<n> repeat.
class Recorder : public TerminalActions {
 public:
  void Glyph(std::uint8_t c) override { log += std::string("g") + static_cast<char>(c); }
  void Control(std::uint8_t c) override { log += "^" + std::to_string(c); }
  void FormFeed() override { log += "F"; }
  void Escape(std::uint8_t final) override { log += std::string("E") + static_cast<char>(final); }
  void Csi(std::uint8_t final, const CsiParams& params) override {
    log += std::string("C") + static_cast<char>(final) + "(";
    for (std::size_t i = 0; i < params.values.size(); ++i)
      log += (i ? "," : "") + std::to_string(params.values[i]);
    log += ")";
  }
  void AvatarClearScreen() override { log += "A!"; }
  void AvatarCommand(std::uint8_t command, const std::uint8_t* args) override {
    log += "A" + std::to_string(command);
    if (command == 1)
      log += "(" + std::to_string(args[0]) + ")";
    if (command == 8)
      log += "(" + std::to_string(args[0]) + "," + std::to_string(args[1]) + ")";
  }
  void AvatarRepeat(std::uint8_t c, int count) override {
    log += std::string("R") + static_cast<char>(c) + "*" + std::to_string(count);
  }
  std::string log;
};

std::string Parse(const std::string& bytes, bool avatar = false) {
  TerminalParser parser;
  parser.SetAvatar(avatar);
  Recorder recorder;
  for (char c : bytes)
    parser.Feed(static_cast<std::uint8_t>(c), recorder);
  return recorder.log;
}

TEST(TerminalParser, SequencesBecomeActions) {
  const struct {
    const char* name;
    std::string bytes;
    bool avatar;
    std::string actions;
  } cases[] = {
      {"text and controls", "a\b\t\n\rb\x07", false, "ga^8^9^10^13gb"},
      {"NUL shows nothing", std::string("a\0b", 3), false, "gagb"},
      {"cursor position", "\x1b[12;40H", false, "CH(12,40)"},
      {"empty and missing parameters", "\x1b[;5H\x1b[m", false, "CH(-1,5)Cm()"},
      {"a parameter stops at 9999", "\x1b[123456A", false, "CA(9999)"},
      {"at most 16 parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17m", false,
       "Cm(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"},
      {"private sequences are dropped", "\x1b[?25lx", false, "gx"},
      {"intermediate bytes are skipped", "\x1b[1 qx", false, "Cq(1)gx"},
      {"a control inside a sequence acts at once", "\x1b[1\n2H", false, "^10CH(12)"},
      {"escape within a sequence starts anew", "\x1b[12\x1b[3J", false, "CJ(3)"},
      {"known escapes",
       "\x1b"
       "7\x1b"
       "8\x1b"
       "c\x1b"
       "D\x1b"
       "E\x1bM",
       false, "E7E8EcEDEEEM"},
      {"an unknown escape is dropped, its next byte is text", "\x1b(Bx", false, "gBgx"},
      {"form feed", "\x0c", false, "F"},
      {"Avatar bytes are glyphs without Avatar", "\x16\x01\x1f\x19", false, "g\x16g\x01g\x1fg\x19"},
      {"Avatar clear screen", "\x0c", true, "A!"},
      {"Avatar attribute and position", "\x16\x01\x1f\x16\x08\x05\x0a\x16\x07", true,
       "A1(31)A8(5,10)A7"},
      {"Avatar repeat", "\x19Z\x03", true, "RZ*3"},
      {"ANSI inside Avatar", "\x1b[2J", true, "CJ(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.bytes, c.avatar), c.actions);
  }
}

// The parser holds its place between bytes: every split of a stream gives the same actions.
TEST(TerminalParser, ASequenceSplitAnywhereGivesTheSameActions) {
  const std::string stream = "ab\x1b[1;31mc\x1b[12;40H\x16\x08\x05\x06\x19x\x04";
  const std::string whole = Parse(stream, true);
  for (std::size_t split = 1; split < stream.size(); ++split) {
    TerminalParser parser;
    parser.SetAvatar(true);
    Recorder recorder;
    for (std::size_t i = 0; i < split; ++i)
      parser.Feed(static_cast<std::uint8_t>(stream[i]), recorder);
    TerminalParser copy = parser;  // the state lies in the parser alone
    for (std::size_t i = split; i < stream.size(); ++i)
      copy.Feed(static_cast<std::uint8_t>(stream[i]), recorder);
    EXPECT_EQ(recorder.log, whole) << split;
  }
}

TEST(TerminalParser, ResetLeavesASequence) {
  TerminalParser parser;
  Recorder recorder;
  for (char c : std::string("\x1b[12"))
    parser.Feed(static_cast<std::uint8_t>(c), recorder);
  parser.Reset();
  for (char c : std::string("Hx"))
    parser.Feed(static_cast<std::uint8_t>(c), recorder);
  EXPECT_EQ(recorder.log, "gHgx");
}

}  // namespace
