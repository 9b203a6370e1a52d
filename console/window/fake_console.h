#pragma once
// A Console without a terminal: it keeps the 80 x 25 cells written to it and answers ReadKey
// from a script of keys, so the editor's screens are tested as keys in, cells out.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/window/console.h"

class FakeConsole final : public Console {
 public:
  FakeConsole();

  void SetWindow(int top, int bottom) override;
  void SetAttr(std::uint8_t attr) override { m_Attr = attr; }
  void ClearWindow() override;
  void GotoXY(int col, int row) override;
  void PutText(std::string_view cp437) override;
  void ShowCursor(bool visible) override { cursor_visible_ = visible; }
  // The next scripted key; kKeyEndOfInput once the script is used up.
  int ReadKey() override;

  // Adds keys to the script: every byte of text is one key.
  void Type(std::string_view text);
  // Adds one code (for example kKeyExtended, then kScanDelete).
  void Press(int code);
  // Adds a step that runs action when ReadKey reaches it (then reads on), so a test can change
  // the world between two keys.
  void Then(std::function<void()> action);
  std::size_t KeysLeft() const { return m_Keys.size(); }

  // Screen cells, rows and columns of the whole screen counted from 1.
  std::uint8_t CharAt(int row, int col) const;
  std::uint8_t AttrAt(int row, int col) const;
  // A screen row as CP437 text, trailing blanks removed.
  std::string RowText(int row) const;
  // length cells of a screen row from col on.
  std::string RowText(int row, int col, int length) const;
  bool CursorVisible() const { return cursor_visible_; }
  // Cursor position on the whole screen.
  int CursorRow() const { return m_Top + m_Row - 1; }
  int CursorCol() const { return m_Col; }
  int WindowBottom() const { return m_Bottom; }
  std::uint8_t Attr() const { return m_Attr; }
  // Every row, numbered, as UTF-8: for failure messages.
  std::string Dump() const;

 private:
  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
  };
  Cell m_Cells[kRows][kCols];
  std::uint8_t m_Attr = 0x07;
  int m_Top = 1;
  int m_Bottom = kRows;
  int m_Col = 1;
  int m_Row = 1;
  bool cursor_visible_ = true;
  struct Step {
    int code = 0;
    std::function<void()> action;
  };
  std::deque<Step> m_Keys;
};
