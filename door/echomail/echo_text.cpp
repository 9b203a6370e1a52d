#include "door/echomail/echo_text.h"

#include "base/cp437.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsCodeChar(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z');
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Removes the screen codes; colour takes the first foreground colour code.
std::string WithoutCodes(std::string_view raw, int& colour) {
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '\x1b') {
      ++i;
      if (i < raw.size() && raw[i] == '[') {
        // Parameters and intermediates up to the final byte.
        ++i;
        while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7E)) {
          ++i;
        }
      } else if (i < raw.size() && raw[i] == ']') {
        // An operating-system command (a window title) runs to BEL or ESC backslash.
        while (i + 1 < raw.size() && raw[i + 1] != '\x07' && raw[i + 1] != '\x1b') {
          ++i;
        }
        ++i;
        if (i < raw.size() && raw[i] == '\x1b') {
          ++i;
        }
      }
      ++i;
      continue;
    }
    if (c == '|' && i + 2 < raw.size() && IsCodeChar(raw[i + 1]) && IsCodeChar(raw[i + 2])) {
      if (IsDigit(raw[i + 1]) && IsDigit(raw[i + 2])) {
        const int code = (raw[i + 1] - '0') * 10 + (raw[i + 2] - '0');
        if (code <= 15 && colour < 0) {
          colour = code;
        }
      }
      i += 3;
      continue;
    }
    if (c == '|' && i + 4 < raw.size() && raw[i + 1] == '[' && IsCodeChar(Upper(raw[i + 2])) &&
        IsDigit(raw[i + 3]) && IsDigit(raw[i + 4])) {
      i += 5;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

void AppendCp437(char32_t c, std::string& out) {
  if (c == '\t') {
    out += ' ';
    return;
  }
  if (c < 0x20 || c == 0x7F) {
    return;
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const int b = UnicodeToCp437(c);
  out += b >= 0x80 ? static_cast<char>(b) : '?';
}

// One UTF-8 character from text at i (i moves past it); a broken sequence gives U+FFFD and
// moves one byte.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  int length = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    length = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
    c = b & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  i += static_cast<std::size_t>(length);
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return 0xFFFD;
  }
  return c;
}

std::string Trimmed(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') {
    ++first;
  }
  while (last > first && text[last - 1] == ' ') {
    --last;
  }
  return std::string(text.substr(first, last - first));
}

}  // namespace

EchoCharset CharsetOfChrs(std::string_view value) {
  std::string name;
  for (const char c : value) {
    if (c == ' ' || c == '\t') {
      if (!name.empty()) {
        break;
      }
      continue;
    }
    name += Upper(c);
  }
  if (name == "UTF-8" || name == "UTF8") {
    return EchoCharset::Utf8;
  }
  if (name == "LATIN-1" || name == "ISO-8859-1" || name == "LATIN1") {
    return EchoCharset::Latin1;
  }
  return EchoCharset::Cp437;
}

CleanText CleanEchoText(std::string_view raw, EchoCharset charset) {
  CleanText clean;
  const std::string bare = WithoutCodes(raw, clean.colour);
  std::string out;
  out.reserve(bare.size());
  for (std::size_t i = 0; i < bare.size();) {
    const auto b = static_cast<unsigned char>(bare[i]);
    if (charset == EchoCharset::Utf8) {
      AppendCp437(NextUtf8(bare, i), out);
      continue;
    }
    ++i;
    if (b < 0x80 || charset == EchoCharset::Cp437) {
      if (b == '\t') {
        out += ' ';
      } else if (b >= 0x20 && b != 0x7F) {
        out += static_cast<char>(b);
      }
      continue;
    }
    AppendCp437(b, out);  // Latin-1 bytes are their own code points
  }
  clean.text = Trimmed(out);
  return clean;
}

std::vector<std::string> WrapAtWord(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string rest = Trimmed(text);
  while (!rest.empty() && width > 0) {
    if (rest.size() <= width) {
      lines.push_back(rest);
      break;
    }
    std::size_t cut = rest.rfind(' ', width);
    std::size_t next = cut + 1;
    if (cut == std::string::npos || cut == 0) {
      cut = width;
      next = width;
    }
    lines.push_back(Trimmed(std::string_view(rest).substr(0, cut)));
    rest = Trimmed(std::string_view(rest).substr(next));
  }
  return lines;
}
