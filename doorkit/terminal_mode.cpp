#include "doorkit/terminal_mode.h"

#include <unistd.h>

bool TerminalMode::MakeRaw(int fd) {
  if (!isatty(fd) || tcgetattr(fd, &m_Saved) != 0)
    return false;
  m_Raw = m_Saved;
  m_Raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  m_Raw.c_oflag &= ~OPOST;
  m_Raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  m_Raw.c_cflag &= ~(CSIZE | PARENB);
  m_Raw.c_cflag |= CS8;
  m_Raw.c_cc[VMIN] = 1;
  m_Raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &m_Raw) != 0)
    return false;
  m_Fd = fd;
  return true;
}

void TerminalMode::Restore() {
  if (m_Fd >= 0)
    tcsetattr(m_Fd, TCSANOW, &m_Saved);
}

void TerminalMode::Reapply() {
  if (m_Fd >= 0)
    tcsetattr(m_Fd, TCSANOW, &m_Raw);
}
