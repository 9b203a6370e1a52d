#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <algorithm>

#include "base/cp437.h"

namespace testkit {

namespace {

// ANSI colour numbers (SGR 30-37: black, red, green, yellow, blue, magenta, cyan, white) as PC
// colour numbers.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A libvterm colour as a PC colour 0-15; fallback for the default colour and for colours a BBS
// terminal has no PC number for.
int PcColour(const VTermColor& colour, bool foreground, int fallback) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return fallback;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15)
    return fallback;
  const int index = colour.indexed.idx;
  return kAnsiToPc[index & 7] | (index & 8);
}

bool InRange(int row, int col) {
  return row >= 1 && row <= VtermScreen::kRows && col >= 1 && col <= VtermScreen::kCols;
}

}  // namespace

struct VtermCallbacks {
  static void Output(const char* bytes, size_t length, void* user) {
    static_cast<VtermScreen*>(user)->m_Replies.append(bytes, length);
  }
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
    return 1;
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = &VtermCallbacks::SetTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};
}  // namespace

VtermScreen::VtermScreen(FeedMode mode) : m_Mode(mode) {
  m_Vt = vterm_new(kRows, kCols);
  // The CP437 mode hands libvterm UTF-8 glyphs, so both modes read UTF-8.
  vterm_set_utf8(m_Vt, 1);
  vterm_output_set_callback(m_Vt, &VtermCallbacks::Output, this);
  m_Screen = vterm_obtain_screen(m_Vt);
  vterm_screen_set_callbacks(m_Screen, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(m_Screen, 1);
  vterm_screen_reset(m_Screen, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(m_Vt);
}

void VtermScreen::Feed(std::string_view bytes) {
  if (m_Mode == FeedMode::kCp437) {
    FeedCp437(bytes);
    return;
  }
  vterm_input_write(m_Vt, bytes.data(), bytes.size());
}

void VtermScreen::FeedCp437(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (b) {
      case 0x00:
        break;
      case 0x07:
      case 0x08:
      case 0x09:
      case 0x0A:
      case 0x0D:
      case 0x1B:
        utf8 += c;
        break;
      case 0x0C:
        utf8 += "\x1b[2J\x1b[H";
        break;
      default:
        AppendUtf8(Cp437ToUnicode(b), utf8);
        break;
    }
  }
  vterm_input_write(m_Vt, utf8.data(), utf8.size());
}

std::uint8_t VtermScreen::CharAt(int row, int col) const {
  if (!InRange(row, col))
    return ' ';
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(m_Screen, VTermPos{row - 1, col - 1}, &cell))
    return ' ';
  const char32_t c = cell.chars[0];
  if (c == 0)
    return ' ';
  const int b = UnicodeToCp437(c);
  return b < 0 ? '?' : static_cast<std::uint8_t>(b);
}

std::uint8_t VtermScreen::AttrAt(int row, int col) const {
  if (!InRange(row, col))
    return kDefaultAttr;
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(m_Screen, VTermPos{row - 1, col - 1}, &cell))
    return kDefaultAttr;
  int foreground = PcColour(cell.fg, true, 7);
  int background = PcColour(cell.bg, false, 0) & 7;
  if (cell.attrs.bold)
    foreground |= 8;
  if (cell.attrs.reverse) {
    const int bright = foreground & 8;
    const int old_foreground = foreground & 7;
    foreground = background | bright;
    background = old_foreground;
  }
  return MakeAttr(foreground, background, cell.attrs.blink != 0);
}

std::string VtermScreen::RowText(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length; ++c)
    text += static_cast<char>(CharAt(row, c));
  return text;
}

std::string VtermScreen::RowText(int row) const {
  std::string text = RowText(row, 1, kCols);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string VtermScreen::RowUtf8(int row) const {
  return Cp437ToUtf8(RowText(row));
}

int VtermScreen::FindRow(std::string_view text) const {
  for (int row = 1; row <= kRows; ++row) {
    if (RowText(row, 1, kCols).find(text) != std::string::npos)
      return row;
  }
  return 0;
}

bool VtermScreen::Contains(std::string_view text) const {
  return FindRow(text) != 0;
}

int VtermScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(m_Vt), &pos);
  return pos.row + 1;
}

int VtermScreen::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(m_Vt), &pos);
  return pos.col + 1;
}

std::string VtermScreen::Dump() const {
  std::string dump;
  for (int row = 1; row <= kRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", row);
    dump += number;
    dump += RowUtf8(row);
    dump += '\n';
  }
  dump += "cursor at row " + std::to_string(CursorRow()) + ", column " +
          std::to_string(CursorCol()) + (cursor_visible_ ? "" : " (hidden)") + "\n";
  return dump;
}

std::string VtermScreen::TakeReplies() {
  std::string replies;
  replies.swap(m_Replies);
  return replies;
}

}  // namespace testkit
