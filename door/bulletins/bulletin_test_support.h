#pragma once
// For the bulletin tests only: the fixtures' notation, the ranking and settings they are typed
// for, and whole-file helpers.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "door/bulletins/ranking.h"
#include "door/config/settings.h"

// Decodes the notation of testdata/README.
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

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string Golden(const std::string& name) {
  return DecodeGolden(
      ReadFileText(std::string(QUILLBOARD_SOURCE_DIR) + "/door/bulletins/testdata/" + name));
}

// The ranking the fixtures are typed for.
inline RankingList FixtureRanking() {
  return RankingList({{"Ann", 5}, {"Bob", 2}, {"Cyril", 0}, {"", 0}, {"Dee", 0}});
}

// A distinct colour in every bulletin colour setting (the *_colours fixtures).
inline void UseFixtureColours(Settings& settings) {
  settings.TOPWRITERSTITLECOLOUR = 0x3D;
  settings.TOPWRITERSTITLEUNDERLINECOLOUR = 0x71;
  settings.TOPWRITERSMAINUNDERLINECOLOUR = 0x09;
  settings.TOPWRITERSUSERNAMETITLECOLOUR = 0x62;
  settings.TOPWRITERSONELINERSTITLECOLOUR = 0x13;
  settings.TOPWRITERSUSERNAMECOLOUR = 0x05;
  settings.TOPWRITERSONELINERSCOLOUR = 0x2B;
  settings.NONWRITERSTITLECOLOUR = 0x1E;
  settings.NONWRITERSTITLEUNDERLINECOLOUR = 0x2F;
  settings.NONWRITERSUSERNAMETITLECOLOUR = 0x4B;
  settings.NONWRITERSMAINUNDERLINECOLOUR = 0x5C;
  settings.NONWRITERSUSERNAMECOLOUR = 0x8A;
}

// Settings whose six bulletin file names lie in dir.
inline Settings SettingsIn(const std::string& dir) {
  Settings settings;
  auto set = [&dir](char* field, const char* name) {
    std::snprintf(field, kFileNameLength + 1, "%s/%s", dir.c_str(), name);
  };
  set(settings.TOPWRITERSASCIIFILENAME, "Writers.Asc");
  set(settings.TOPWRITERSANSIFILENAME, "Writers.Ans");
  set(settings.TOPWRITERSAVATARFILENAME, "Writers.Avt");
  set(settings.NONWRITERSASCIIFILENAME, "!Writers.Asc");
  set(settings.NONWRITERSANSIFILENAME, "!Writers.Ans");
  set(settings.NONWRITERSAVATARFILENAME, "!Writers.Avt");
  return settings;
}
