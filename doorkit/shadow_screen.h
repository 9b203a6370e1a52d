#pragma once
// The shadow screen: an 80 x 25 grid of CP437 characters and PC attributes kept by
// interpreting every byte sent to the caller, so the kit can save, restore and read back what
// the caller sees, and mirror it on the local terminal. Two layers: the byte parser
// (terminal_parser.h) finds the sequences, and the screen state here carries out what they say
// on its cursor, attribute and cells.
//
// Supported sequences (anything else is consumed and ignored, never fatal; a sequence split
// over several Feed calls works):
//   Controls:  BS (8) one left, stops at column 1; HT (9) next multiple-of-8 tab stop; LF (10)
//              one down, scrolling up at the bottom row; CR (13) column 1; BEL (7) and NUL
//              ignored; FF (12) clears the screen and homes the cursor, as BBS terminals
//              do; ESC (27) starts a sequence. Every other byte is a CP437 glyph.
//   ESC 7 / ESC 8             save / restore cursor (DECSC, DECRC)
//   ESC c                     reset: clear screen, home, attribute 7 (RIS)
//   ESC D / ESC M / ESC E     index, reverse index, next line
//   CSI n A / B / C / D       cursor up / down / forward / back (ECMA-48 CUU CUD CUF CUB)
//   CSI n E / F               cursor next line / previous line (CNL, CPL)
//   CSI n G, CSI n `          cursor to column (CHA, HPA)
//   CSI n d                   cursor to row (VPA)
//   CSI r ; c H, CSI r ; c f  cursor position (CUP, HVP)
//   CSI n J                   erase in page: 0 to end, 1 to start, 2 whole page; 2 also homes
//                             the cursor, as BBS terminals and ANSI.SYS do (ED)
//   CSI n K                   erase in line: 0 to end, 1 to start, 2 whole line (EL)
//   CSI n S / T               scroll up / down (SU, SD)
//   CSI n L / M               insert / delete lines (IL, DL)
//   CSI n @ / P / X           insert / delete / erase characters (ICH, DCH, ECH)
//   CSI s / CSI u             save / restore cursor (SCOSC, SCORC)
//   CSI ... m                 SGR: 0 reset, 1 bright, 2 and 22 normal, 5 and 6 blink, 25 no
//                             blink, 7 reverse, 27 no reverse, 30-37 and 39 foreground,
//                             40-47 and 49 background, 90-97 bright foreground
//   CSI ? ... h / l and other private or unknown CSI sequences: ignored
// Avatar level 0 (FSC-0025), only while Avatar is switched on:
//   ^L (12)                   clear screen, home, and attribute 3 from then on
//   ^Y c n (25)               c repeated n times
//   ^V ^A a (22 1)            attribute a
//   ^V ^B                     blink on
//   ^V ^C / ^D / ^E / ^F      cursor up / down / left / right one
//   ^V ^G                     clear to end of line
//   ^V ^H r c                 cursor to row r, column c
// Writing in column 80 leaves the cursor there with a pending wrap (as VT100 and libvterm do):
// the next glyph goes to column 1 of the next line, a cursor move or CR cancels the wrap.
// Erased cells become blanks in the current attribute (reverse video included).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/terminal_parser.h"

class ShadowScreen : private TerminalActions {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
    bool operator==(const Cell&) const = default;
  };

  ShadowScreen();

  void Feed(std::string_view bytes);
  void Feed(std::uint8_t byte);
  void SetAvatar(bool on) { m_Parser.SetAvatar(on); }
  void Reset();

  // Rows and columns from 1.
  const Cell& At(int row, int column) const;
  void Put(int row, int column, Cell cell);
  int CursorRow() const { return m_Row + 1; }
  int CursorColumn() const { return m_Column + 1; }
  std::uint8_t Attribute() const { return m_Attribute; }
  bool Reverse() const { return m_Reverse; }
  // A glyph written now would go to the start of the next line.
  bool PendingWrap() const { return m_PendingWrap; }
  // The attribute the next glyph is written with (reverse video applied).
  std::uint8_t EffectiveAttribute() const;
  void SetCursor(int row, int column);
  void SetAttribute(std::uint8_t attribute);

  // The characters of a row as CP437 bytes, trailing blanks removed.
  std::string Row(int row) const;
  // The whole screen as text, one row per line, for failure messages.
  std::string Dump() const;

 private:
  // The parser's actions.
  void Glyph(std::uint8_t c) override;
  void Control(std::uint8_t c) override;
  void FormFeed() override;
  void Escape(std::uint8_t final) override;
  void Csi(std::uint8_t final, const CsiParams& params) override;
  void AvatarClearScreen() override;
  void AvatarCommand(std::uint8_t command, const std::uint8_t* args) override;
  void AvatarRepeat(std::uint8_t c, int count) override;

  void LineFeed();
  void ReverseLineFeed();
  void ScrollUp(int top, int count);
  void ScrollDown(int top, int count);
  void ClearCells(int row, int fromColumn, int toColumn);
  void ClearPage();
  void Sgr(const CsiParams& params);
  void MoveTo(int row, int column);

  TerminalParser m_Parser;
  std::array<std::array<Cell, kColumns>, kRows> m_Cells;
  int m_Row = 0;
  int m_Column = 0;
  bool m_PendingWrap = false;
  std::uint8_t m_Attribute = 7;
  bool m_Reverse = false;
  int m_SavedRow = 0;
  int m_SavedColumn = 0;
  std::uint8_t m_SavedAttribute = 7;
};
