#include "doorkit/terminal_mode.h"

#include <unistd.h>

bool TerminalMode::MakeRaw(int fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0)
    return false;
  raw_ = saved_;
  raw_.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw_.c_oflag &= ~OPOST;
  raw_.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag &= ~(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw_) != 0)
    return false;
  fd_ = fd;
  return true;
}

void TerminalMode::Restore() {
  if (fd_ >= 0)
    tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalMode::Reapply() {
  if (fd_ >= 0)
    tcsetattr(fd_, TCSANOW, &raw_);
}
