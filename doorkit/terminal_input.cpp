#include "doorkit/terminal_input.h"

#include "base/cp437.h"

void TerminalInput::Decode(std::string_view bytes, std::string& keys) {
  std::string data;
  if (telnet_) {
    telnet_filter_.Filter(bytes, data);
    bytes = data;
  }
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (!utf8_ || c < 0x80) {
      utf8Pending_ = 0;
      Key(c, keys);
      continue;
    }
    if (c >= 0xC0) {
      utf8Pending_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      utf8Value_ = c & (0x3F >> utf8Pending_);
      continue;
    }
    if (utf8Pending_ == 0)
      continue;  // a stray continuation byte
    utf8Value_ = (utf8Value_ << 6) | (c & 0x3F);
    if (--utf8Pending_ == 0) {
      int b = UnicodeToCp437(utf8Value_);
      if (b > 0)
        Key(static_cast<unsigned char>(b), keys);
    }
  }
}

void TerminalInput::Key(unsigned char c, std::string& keys) {
  bool wasAfterCr = afterCr_;
  afterCr_ = false;
  if (c == '\n' || c == 0) {
    if (!wasAfterCr && c == '\n')
      keys.push_back('\r');
    return;
  }
  if (c == '\r')
    afterCr_ = true;
  keys.push_back(static_cast<char>(c));
}
