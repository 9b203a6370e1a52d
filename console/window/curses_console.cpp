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
  CursesConsole(SCREEN* screen, bool unicode) : screen_(screen), unicode_(unicode) {
    if (has_colors()) {
      start_color();
      depth_ = (COLORS >= 16 && COLOR_PAIRS >= 129) ? ColourDepth::kSixteen : ColourDepth::kEight;
      if (COLOR_PAIRS < 64)
        depth_ = ColourDepth::kNone;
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
    delscreen(screen_);
    if (onAlternateScreen)
      RedrawOnNormalScreen();
  }

  int TerminalRows() const override { return LINES; }
  int TerminalCols() const override { return COLS; }

  void SetWindow(int top, int bottom) override {
    top_ = Clamp(top, 1, kRows);
    bottom_ = Clamp(bottom, top_, kRows);
    GotoXY(1, 1);
  }

  void SetAttr(std::uint8_t attr) override {
    attr_ = attr;
    style_ = StyleForAttr(attr, depth_);
    if (depth_ != ColourDepth::kNone && style_.pair != 0 && !pair_ready_[style_.pair]) {
      init_pair(style_.pair, style_.foreground, style_.background);
      pair_ready_[style_.pair] = true;
    }
  }

  void ClearWindow() override {
    for (int row = 1; row <= bottom_ - top_ + 1; ++row) {
      GotoXY(1, row);
      PutText(std::string(kCols, ' '));
    }
    GotoXY(1, 1);
  }

  void GotoXY(int col, int row) override {
    col_ = col;
    row_ = row;
    PlaceCursor();
  }

  void PutText(std::string_view cp437) override {
    const int screen_row = top_ + row_ - 1;
    for (const char c : cp437) {
      if (screen_row >= top_ && screen_row <= bottom_ && col_ >= 1 && col_ <= kCols)
        PutCell(screen_row, col_, static_cast<std::uint8_t>(c));
      ++col_;
    }
    PlaceCursor();
  }

  void ShowCursor(bool visible) override { curs_set(visible ? 1 : 0); }

  int ReadKey() override {
    while (pending_.empty()) {
      if (ended_)
        return kKeyEndOfInput;
      PlaceCursor();
      refresh();
      ReadOneKey();
    }
    const int code = pending_.front();
    pending_.pop_front();
    return code;
  }

 private:
  static int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
  }

  void PlaceCursor() {
    const int screen_row = top_ + row_ - 1;
    const int col = Clamp(col_, 1, kCols);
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
      const Cell* cells = shown_[row - 1];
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
    out.SetCursor(Clamp(top_ + row_ - 1, 1, kRows), Clamp(col_, 1, kCols));
  }

  // The byte to hand LocalConsole for a glyph: its own controls would move the cursor instead.
  std::uint8_t ReplayedGlyph(std::uint8_t b) const {
    if (!unicode_)
      return static_cast<std::uint8_t>(AsciiStandIn(b));
    return (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 7) ? ' ' : b;
  }

  void PutCell(int row, int col, std::uint8_t b) {
    shown_[row - 1][col - 1] = Cell{b, attr_};
    attr_t attrs = A_NORMAL;
    if (style_.bold)
      attrs |= A_BOLD;
    if (style_.blink)
      attrs |= A_BLINK;
    if (style_.reverse)
      attrs |= A_REVERSE;
    const short pair = depth_ == ColourDepth::kNone ? 0 : style_.pair;
    wchar_t text[2] = {L' ', L'\0'};
    if (unicode_) {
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
        ended_ = true;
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
    pending_.insert(pending_.end(), codes.begin(), codes.end());
  }

  struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t attr = 0x07;
  };

  SCREEN* screen_;
  bool unicode_;
  // What each cell shows, for the redraw at the end.
  Cell shown_[kRows][kCols];
  ColourDepth depth_ = ColourDepth::kNone;
  bool pair_ready_[256] = {};
  std::uint8_t attr_ = 0x07;
  CursesStyle style_;
  int top_ = 1;
  int bottom_ = kRows;
  int col_ = 1;
  int row_ = 1;
  std::deque<int> pending_;
  bool ended_ = false;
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
