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
#include "tests/support/golden_notation.h"
#include "tests/support/scratch_dir.h"

using testkit::DecodeGolden;

inline std::string ReadFileText(const std::string& path) {
  return testkit::ReadWholeFile(path);
}

inline std::string Golden(const std::string& name) {
  return testkit::BulletinGolden(name);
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
