#pragma once
// An 80 x 25 terminal screen emulated by libvterm, independent of our own console and kit code,
// so a whole-program test sees what a user's terminal would show. Cells come back as a PC text
// screen: a CP437 character and a text attribute per cell.
//
// Rows and columns count from 1, as ANSI cursor positions and the screen layouts do.

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testkit {

// How the bytes a program writes are read.
enum class FeedMode {
  // UTF-8, as a local Linux terminal takes it (the editor, the door on a local console).
  kUtf8,
  // As a BBS caller's terminal takes it: every byte is one CP437 glyph, except the controls
  // NUL (ignored), BEL, BS, TAB, LF, CR, ESC and FF (clears the screen, cursor home).
  kCp437,
};

// PC text attribute: foreground 0-15 in bits 0-3 (bit 3 bright), background 0-7 in bits 4-6,
// blink in bit 7. PC colour order: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey; 8-15 their bright forms.
constexpr std::uint8_t MakeAttr(int foreground, int background, bool blink = false) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                   (blink ? 0x80 : 0));
}
// The attribute of an untouched screen and of SGR 0: light grey on black.
constexpr std::uint8_t kDefaultAttr = 0x07;

class VtermScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  explicit VtermScreen(FeedMode mode = FeedMode::kUtf8);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  FeedMode Mode() const { return m_Mode; }

  // Takes bytes exactly as the program wrote them; a sequence may be split over several calls.
  void Feed(std::string_view bytes);

  // The CP437 character in a cell (blank cells are 32; a glyph CP437 lacks shows as '?').
  std::uint8_t CharAt(int row, int col) const;
  // The PC text attribute of a cell (see MakeAttr). Bold shows as bright foreground, SGR 7
  // swaps foreground and background colours.
  std::uint8_t AttrAt(int row, int col) const;

  // A row as CP437 bytes, trailing blanks removed.
  std::string RowText(int row) const;
  // length cells of a row from col on, as CP437 bytes, blanks kept.
  std::string RowText(int row, int col, int length) const;
  // A row as UTF-8, trailing blanks removed (for messages).
  std::string RowUtf8(int row) const;

  // True when some row holds text (CP437 bytes; text never matches across two rows).
  bool Contains(std::string_view text) const;
  // The first row holding text, or 0.
  int FindRow(std::string_view text) const;

  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const { return cursor_visible_; }

  // Every row as UTF-8 with its number, and the cursor: for failure messages.
  std::string Dump() const;

  // Bytes the terminal answers with (cursor position reports, device attributes); the runner
  // sends them back to the program as a real terminal would. Taking them empties the store.
  std::string TakeReplies();

 private:
  friend struct VtermCallbacks;
  void FeedCp437(std::string_view bytes);

  FeedMode m_Mode;
  VTerm* m_Vt = nullptr;
  ::VTermScreen* m_Screen = nullptr;
  bool cursor_visible_ = true;
  std::string m_Replies;
};

}  // namespace testkit
