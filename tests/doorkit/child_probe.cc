// A child program for the kit's tests: says how it finds the caller's connection on standard
// input and output (a terminal in raw or cooked mode, or none; blocking or not), then reads one
// byte and names it in hex. The line ends are written out, as a raw terminal adds none.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string Describe(int fd) {
  std::string text;
  termios modes{};
  if (!isatty(fd) || tcgetattr(fd, &modes) != 0) {
    text = "notty";
  } else {
    const bool raw = (modes.c_lflag & (ECHO | ICANON | ISIG)) == 0 &&
                     (modes.c_iflag & (ICRNL | IXON)) == 0 && (modes.c_oflag & OPOST) == 0;
    text = raw ? "raw" : "cooked";
  }
  const int flags = fcntl(fd, F_GETFL);
  text += flags >= 0 && (flags & O_NONBLOCK) == 0 ? ",blocking" : ",nonblocking";
  return text;
}

}  // namespace

int main() {
  std::printf("probe in=%s out=%s\r\n", Describe(0).c_str(), Describe(1).c_str());
  std::fflush(stdout);
  unsigned char byte = 0;
  if (read(0, &byte, 1) == 1) {
    std::printf("probe got %02x\r\n", byte);
  } else {
    std::printf("probe read nothing\r\n");
  }
  return 0;
}
