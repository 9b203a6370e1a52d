#pragma once
// The terminal layer, output side: the codes for colours, cursor moves and clearing in the
// caller's emulation, and the translation of what the door sends into the bytes that go on
// the wire (CP437, or UTF-8 glyphs for a UTF-8 terminal).
//
// The wire never carries the byte 0xFF, so the output is right both on a raw stream and on a
// telnet connection (where 0xFF would start a command): CP437's no-break space 0xFF goes out
// as a blank, an Avatar attribute with the blink bit as the attribute without it followed by
// "blink on", an Avatar repeat count of 255 as 254 and one more character.

#include <cstdint>
#include <string>
#include <string_view>

enum class Emulation { kPlain, kAnsi, kAvatar };

class TerminalOutput {
 public:
  TerminalOutput(Emulation emulation, bool utf8) : m_Emulation(emulation), m_Utf8(utf8) {}

  Emulation emulation() const { return m_Emulation; }
  bool utf8() const { return m_Utf8; }

  // Codes (as door output, to be passed through Encode). Empty when the emulation has none.
  std::string CursorTo(int row, int column) const;
  // From the attribute the terminal has now to the wanted one; full resets the terminal's
  // attribute first (when its state is not known exactly).
  std::string Attribute(std::uint8_t from, std::uint8_t to, bool full) const;
  std::string ClearScreen() const;
  std::string ClearToEndOfLine() const;
  std::string Repeat(char c, int count) const;

  // Translates door output into wire bytes, and into the CP437 bytes that the caller's
  // terminal interprets (for the shadow screen). Keeps its place inside escape sequences and
  // Avatar commands across calls.
  void Encode(std::string_view bytes, std::string& wire, std::string& screen);

 private:
  enum class State {
    kText,
    kEscape,
    kCsi,
    kAvatarV,
    kAvatarAttribute,
    kAvatarCursor1,
    kAvatarCursor2,
    kAvatarRepeatChar,
    kAvatarRepeatCount
  };

  bool IsControl(std::uint8_t c) const;
  void Text(std::uint8_t c, std::string& wire, std::string& screen) const;

  Emulation m_Emulation;
  bool m_Utf8;
  State m_State = State::kText;
  std::uint8_t m_RepeatChar = ' ';
};
