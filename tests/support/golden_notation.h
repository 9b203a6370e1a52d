#pragma once
// The notation the expected bulletin files are typed in by hand (door/bulletins/testdata/README),
// for the bulletins' own tests and the whole-program tests that check the files the door wrote.

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace testkit {

// The bytes a text in the notation stands for.
inline std::string DecodeGolden(const std::string& notation) {
  std::string bytes;
  std::istringstream lines(notation);
  std::string line;
  auto escape = [](const std::string& s, std::size_t& i) -> char {
    // s[i] is the backslash; leaves i on the escape's last character.
    const char c = s[++i];
    switch (c) {
      case 'e':
        return '\033';
      case 'r':
        return '\r';
      case 'n':
        return '\n';
      case 'x': {
        const std::string hex = s.substr(i + 1, 2);
        i += 2;
        return static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
      }
      default:
        return c;
    }
  };
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '#')
      continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\') {
        bytes += escape(line, i);
      } else if (line[i] == '{') {
        const std::size_t star = line.find('*', i);
        const int count = std::atoi(line.substr(i + 1, star - i - 1).c_str());
        i = star + 1;
        const char c = line[i] == '\\' ? escape(line, i) : line[i];
        ++i;  // the closing brace
        bytes.append(static_cast<std::size_t>(count), c);
      } else {
        bytes += line[i];
      }
    }
  }
  return bytes;
}

// The bytes of the expected bulletin file name in door/bulletins/testdata.
inline std::string BulletinGolden(const std::string& name) {
  return DecodeGolden(
      ReadWholeFile(std::string(QUILLBOARD_SOURCE_DIR) + "/door/bulletins/testdata/" + name));
}

}  // namespace testkit
