#include "console/window/curses_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "base/cp437.h"
#include "console/text/local_console.h"
#include "console/window/curses_style.h"
#include "console/window/key_translation.h"

namespace {

// How long after an Escape byte a following byte still belongs to the same key sequence.
constexpr int kEscapeDelayMs = 60;

// Stand-ins for CP437 glyphs when the terminal cannot show Unicode.
char AsciiStandIn(std::uint8_t b) {
  if (b >= 32 && b < 127)
    return static_cast<char>(b);
  if (b >= 176 && b <= 178)
    return '#';
  if (b == 219 || (b >= 220 && b <= 223))
    return '#';
  if (b == 179 || b == 186)
    return '|';
  if (b == 196 || b == 205)
    return '-';
  if (b >= 180 && b <= 218)
    return '+';
  return b == 0 ? ' ' : '?';
}

class CursesConsole final : public Console {
 public:
  CursesConsole(SCREEN* screen, bool unicode) : m_Screen(screen), m_Unicode(unicode) {
    if (has_colors()) {
      start_color();
      m_Depth = (COLORS >= 16 && COLOR_PAIRS >= 129) ? ColourDepth::kSixteen : ColourDepth::kEight;
      if (COLOR_PAIRS < 64)
        m_Depth = ColourDepth::kNone;
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    // Terminals differ in whether they honour the keypad mode ncurses asks for; take both
    // forms of the cursor keys.
    const struct {
      const char* bytes;
      int key;
    } kExtraKeys[] = {
        {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},   {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
        {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},   {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
        {"\x1b[H", KEY_HOME},   {"\x1b[F", KEY_END},    {"\x1bOH", KEY_HOME},  {"\x1bOF", KEY_END},
        {"\x1b[1~", KEY_HOME},  {"\x1b[4~", KEY_END},   {"\x1b[3~", KEY_DC},   {"\x1b[2~", KEY_IC},
        {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
    };
    for (const auto& extra : kExtraKeys)
      define_key(extra.bytes, extra.key);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    SetAttr(0x07);
  }

  ~CursesConsole() override {
    const char* alternate = tigetstr("smcup");
    const bool onAlternateScreen =
        alternate != nullptr && alternate != reinterpret_cast<char*>(-1) && *alternate != '\0';
    curs_set(1);
    endwin();
    delscreen(m_Screen);
    if (onAlternateScreen)
      RedrawOnNormalScreen();
  }

  int TerminalRows() const override { return LINES; }
  int TerminalCols() const override { return COLS; }

  void SetWindow(int top, int bottom) override {
    m_Top = Clamp(top, 1, kRows);
    m_Bottom = Clamp(bottom, m_Top, kRows);
    GotoXY(1, 1);
  }

  void SetAttr(std::uint8_t attr) override {
    m_Attr = attr;
    m_Style = StyleForAttr(attr, m_Depth);
    if (m_Depth != ColourDepth::kNone && m_Style.pair != 0 && !pair_ready_[m_Style.pair]) {
      init_pair(m_Style.pair, m_Style.foreground, m_Style.background);
      pair_ready_[m_Style.pair] = true;
    }
  }

  void ClearWindow() override {
    for (int row = 1; row <= m_Bottom - m_Top + 1; ++row) {
      GotoXY(1, row);
      PutText(std::string(kCols, ' '));
    }
    GotoXY(1, 1);
  }

  void GotoXY(int col, int row) override {
    m_Col = col;
    m_Row = row;
    PlaceCursor();
  }

  void PutText(std::string_view cp437) override {
    const int screen_row = m_Top + m_Row - 1;
    for (const char c : cp437) {
      if (screen_row >= m_Top && screen_row <= m_Bottom && m_Col >= 1 && m_Col <= kCols)
        PutCell(screen_row, m_Col, static_cast<std::uint8_t>(c));
      ++m_Col;
    }
    PlaceCursor();
  }

  void ShowCursor(bool visible) override { curs_set(visible ? 1 : 0); }

  int ReadKey() override {
    while (m_Pending.empty()) {
      if (m_Ended)
        return kKeyEndOfInput;
      PlaceCursor();
      refresh();
      ReadOneKey();
    }
    const int code = m_Pending.front();
    m_Pending.pop_front();
    return code;
  }

 private:
  static int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
  }

  void PlaceCursor() {
    const int screen_row = m_Top + m_Row - 1;
    const int col = Clamp(m_Col, 1, kCols);
    if (screen_row >= 1 && screen_row <= kRows)
      move(screen_row - 1, col - 1);
  }

  // endwin has brought back what the terminal showed before the program, hiding what the
  // program drew on the alternate screen. A PC screen keeps the last picture (the editor leaves
  // its banner above the prompt), so it is drawn again, with the cursor where it was.
  void RedrawOnNormalScreen() {
    std::fflush(stdout);
    LocalConsole out(STDOUT_FILENO, LocalConsole::Output::kTerminal);
    out.SetAttribute(0x07);
    out.ClearScreen();
    for (int row = 1; row <= kRows; ++row) {
      const Cell* cells = m_Shown[row - 1];
      int end = kCols;
      while (end > 0 && cells[end - 1].glyph == ' ' && (cells[end - 1].attr & 0x70) == 0)
        --end;
      if (end > 0)
        out.SetCursor(row, 1);
      for (int col = 1; col <= end;) {
        // One run of cells in the same attribute.
        const std::uint8_t attr = cells[col - 1].attr;
        std::string run;
        for (; col <= end && cells[col - 1].attr == attr; ++col)
          run += static_cast<char>(ReplayedGlyph(cells[col - 1].glyph));
        out.SetAttribute(attr);
        out.WriteText(run);
      }
    }
    out.SetAttribute(0x07);
    out.SetCursor(Clamp(m_Top + m_Row - 1, 1, kRows), Clamp(m_Col, 1, kCols));
  }

  // The byte to hand LocalConsole for a glyph: its own controls would move the cursor instead.
  std::uint8_t ReplayedGlyph(std::uint8_t b) const {
    if (!m_Unicode)
      return static_cast<std::uint8_t>(AsciiStandIn(b));
    return (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 7) ? ' ' : b;
  }

  void PutCell(int row, int col, std::uint8_t b) {
    m_Shown[row - 1][col - 1] = Cell{b, m_Attr};
    attr_t attrs = A_NORMAL;
    if (m_Style.bold)
      attrs |= A_BOLD;
    if (m_Style.blink)
      attrs |= A_BLINK;
    if (m_Style.reverse)
      attrs |= A_REVERSE;
    const short pair = m_Depth == ColourDepth::kNone ? 0 : m_Style.pair;
    wchar_t text[2] = {L' ', L'\0'};
    if (m_Unicode) {
      text[0] = static_cast<wchar_t>(Cp437ToUnicode(b));
    } else {
      text[0] = static_cast<wchar_t>(AsciiStandIn(b));
    }
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvadd_wch(row - 1, col - 1, &cell);
  }

  void ReadOneKey() {
    wint_t key = 0;
    const int result = get_wch(&key);
    if (result == ERR) {
      // Blocking reads fail only when the terminal has gone (or on a signal).
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (++errors_in_a_row_ >= 3 ||
          (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))))
        m_Ended = true;
      return;
    }
    errors_in_a_row_ = 0;
    std::vector<int> codes;
    if (result == KEY_CODE_YES || key < 128) {
      TranslateCursesKey(static_cast<int>(key), &codes);
    } else {
      const int b = UnicodeToCp437(static_cast<char32_t>(key));
      if (b > 0)
        codes.push_back(b);
    }
    m_Pending.insert(m_Pending.end(), codes.begin(), codes.end());
  }

  struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t attr = 0x07;
  };

  SCREEN* m_Screen;
  bool m_Unicode;
  // What each cell shows, for the redraw at the end.
  Cell m_Shown[kRows][kCols];
  ColourDepth m_Depth = ColourDepth::kNone;
  bool pair_ready_[256] = {};
  std::uint8_t m_Attr = 0x07;
  CursesStyle m_Style;
  int m_Top = 1;
  int m_Bottom = kRows;
  int m_Col = 1;
  int m_Row = 1;
  std::deque<int> m_Pending;
  bool m_Ended = false;
  int errors_in_a_row_ = 0;
};

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

std::unique_ptr<Console> OpenCursesConsole() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return nullptr;
  std::setlocale(LC_ALL, "");
  // Without a UTF-8 locale ncurses cannot write the glyphs; ASCII stand-ins are shown then.
  const bool unicode = LocaleIsUtf8();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr)
    return nullptr;
  set_term(screen);
  return std::make_unique<CursesConsole>(screen, unicode);
}
