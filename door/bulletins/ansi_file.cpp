/*
 * Writes text with ANSI codes, holding a new colour back until output needs it. WriteString and
 * PutChars flush the pending colour first and return false if that fails. ColourCode builds the
 * change from the current colour and at once records the new one as current, so a caller must
 * write the bytes it gets, as EmitColour does.
 */
#include "door/bulletins/ansi_file.h"

#include <charconv>

namespace {

// PC colour number to ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kDefaultForeground = 37;
constexpr int kDefaultBackground = 40;

// A PC attribute split into ANSI parts: 0x9E has low half 14, giving bright and 30 + 3 = 33, and
// high half 9, giving blink and 40 + 4 = 44.
struct AnsiColour {
  bool bright;
  bool blink;
  int foreground;  // 30 to 37
  int background;  // 40 to 47

  explicit AnsiColour(std::uint16_t attribute) {
    const int fore = attribute & 0x0F;
    const int back = (attribute >> 4) & 0x0F;
    bright = fore > 7;
    blink = back > 7;
    foreground = 30 + kAnsiColour[fore & 7];
    background = 40 + kAnsiColour[back & 7];
  }
};

// A colour code ("ESC[", the parameters, "m") written at out.
class Parameters {
 public:
  explicit Parameters(char* out) : m_Start(out), m_End(out) {
    *m_End++ = '\033';
    *m_End++ = '[';
  }
  void Add(int value) {
    // Two bytes mean only "ESC[" is there, so the first parameter gets no semicolon.
    if (m_End - m_Start > 2)
      *m_End++ = ';';
    m_End = std::to_chars(m_End, m_Start + ColourWriter::kMaxCode, value).ptr;
  }
  std::size_t Finish() {
    *m_End++ = 'm';
    return static_cast<std::size_t>(m_End - m_Start);
  }

 private:
  char* m_Start;
  char* m_End;
};

}  // namespace

AnsiFile::AnsiFile(const char* fileName, std::int16_t mode)
    : TextFile(fileName, mode), ColourWriter(kStartColour) {}

void AnsiFile::Close() {
  if (IsOpen())
    WriteString("\033[0m\033[255D");
  TextFile::Close();
}

bool AnsiFile::WriteString(const char* text) {
  if (!FlushColour())
    return false;
  return TextFile::WriteString(text);
}

bool AnsiFile::PutChars(char c, std::int16_t count) {
  if (!FlushColour())
    return false;
  if (c != ' ')
    return TextFile::PutChars(c, count);
  char code[kMaxCode];
  return Write(code, static_cast<std::int16_t>(BlanksCode(count, code)));
}

bool AnsiFile::EmitColour(std::uint16_t attribute) {
  char code[kMaxCode];
  const std::size_t length = ColourCode(attribute, code);
  // A length of 0 means the colour is already current, which counts as success.
  return length == 0 || Write(code, static_cast<std::int16_t>(length));
}

std::size_t AnsiFile::ColourCode(std::uint16_t attribute, char* out) {
  if (attribute == CurrentColour())
    return 0;
  // The old colour must be read before SetCurrentColour replaces it.
  const AnsiColour from(CurrentColour()), to(attribute);
  SetCurrentColour(attribute);
  Parameters parameters(out);
  // Bright and blink are turned off here only by a 0, which also drops the colours: 14 to 6 gives
  // "0;33", though the foreground stays 33.
  if ((from.bright && !to.bright) || (from.blink && !to.blink)) {
    parameters.Add(0);
    if (to.bright)
      parameters.Add(1);
    if (to.blink)
      parameters.Add(5);
    if (to.foreground != kDefaultForeground)
      parameters.Add(to.foreground);
    if (to.background != kDefaultBackground)
      parameters.Add(to.background);
  } else {
    // In this branch a difference can only mean turned on.
    if (to.bright != from.bright)
      parameters.Add(1);
    if (to.blink != from.blink)
      parameters.Add(5);
    if (to.foreground != from.foreground)
      parameters.Add(to.foreground);
    if (to.background != from.background)
      parameters.Add(to.background);
  }
  return parameters.Finish();
}

bool AnsiFile::ClearScreen() {
  return WriteString("\033[2J");
}

bool AnsiFile::GotoXY(int column, int row) {
  return Printf("\033[%d;%dH", row, column);
}
