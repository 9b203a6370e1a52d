#pragma once
// Raw mode for a terminal descriptor, with the modes it had before kept for giving back.
// Raw here: no line editing, echo, signals, CR/LF translation, flow control or output
// processing; 8-bit characters.

#include <termios.h>

class TerminalMode {
 public:
  // Switches fd to raw mode when it is a terminal; false when it is not one.
  bool MakeRaw(int fd);
  // Puts the saved modes back (nothing when MakeRaw did not change anything).
  void Restore();
  // Raw again after Restore.
  void Reapply();
  bool active() const { return m_Fd >= 0; }

 private:
  int m_Fd = -1;
  termios m_Saved{};
  termios m_Raw{};
};
