#pragma once
// The local text console of the editor: an 80 x 25 screen of CP437 characters in PC text
// attributes, with an output window, a cursor that can be hidden, and PC-style keys.
//
// Rows and columns count from 1. Positions given to GotoXY are inside the current window, which
// spans whole screen rows; output outside the window or past column 80 is dropped.

#include <cstdint>
#include <string_view>

// Keys as ReadKey returns them. Ordinary keys are their byte; keys without one (Delete, the
// arrows, ...) arrive as two codes, 0 and then the PC scan code below.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyExtended = 0;
// End of input: the terminal has gone. Returned again on every later call.
inline constexpr int kKeyEndOfInput = -1;

inline constexpr int kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  virtual ~Console() = default;

  // Restricts output to screen rows top to bottom (clamped to 1-25) and puts the cursor at the
  // window's first cell.
  virtual void SetWindow(int top, int bottom) = 0;
  // The PC text attribute of what is written from now on.
  virtual void SetAttr(std::uint8_t attr) = 0;
  // Fills the window with blanks in the current attribute; the cursor goes to (1, 1).
  virtual void ClearWindow() = 0;
  // Moves the cursor to a column and row of the window.
  virtual void GotoXY(int col, int row) = 0;
  // Writes CP437 text at the cursor in the current attribute and moves the cursor after it.
  virtual void PutText(std::string_view cp437) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Shows everything written so far, then waits for a key (see the key codes above).
  virtual int ReadKey() = 0;
  // The size of the terminal the console is shown on; smaller than 80 x 25 cuts the screen.
  virtual int TerminalRows() const { return kRows; }
  virtual int TerminalCols() const { return kCols; }
};
