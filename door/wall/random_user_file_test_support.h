#pragma once
// For tests only: random user files to hold the fast scans of the user file to the plain rules.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/data_file_bytes.h"

// A user file as a BBS may hold it: many equal counts, names repeated in other letter case,
// names with control bytes, empty names and handles, damaged records (some in the count), now
// and then the door's own record, a header counting more records than there are, a cut last
// record. An empty name comes only with no oneliners: the insertion loses a nameless writer
// (see TopWriterSelection).
inline testkit::Bytes RandomUserFile(std::mt19937& random, int users) {
  const std::string names[] = {"Ann",         "ANN",     "Bob",     "Quillboard",
                               "Evil\x1b[2J", "Ren\x82", "Zed Zed", std::string(40, 'L')};
  std::vector<testkit::User> records;
  const int spread = 1 + static_cast<int>(random() % 6);
  const int scale = random() % 3 == 0 ? 9000 : 1;
  for (int i = 0; i < users; ++i) {
    testkit::User user;
    user.name = random() % 3 == 0 ? names[random() % 8] : "User " + std::to_string(i);
    user.handle = random() % 2 == 0 ? "" : "Handle " + std::to_string(random() % 50);
    user.messages = static_cast<std::uint16_t>(random() % 3 == 0 ? 0 : (random() % spread) * scale);
    if (random() % 15 == 0) {
      user.name.clear();
      user.messages = 0;
    }
    records.push_back(user);
  }
  testkit::Bytes file = testkit::UserFile(records);
  for (int i = 0; i < users; ++i) {
    if (random() % 8 == 0) {
      const std::size_t at = testkit::UserRecordAt(i) + (random() % 2 == 0 ? 92 : random() % 114);
      file[at] = static_cast<char>(file[at] ^ (1 + random() % 255));
    }
  }
  if (random() % 10 == 0) {
    testkit::PutLe(file, 83, static_cast<std::uint32_t>(users + 1 + random() % 600), 4);
  }
  if (users > 0 && random() % 10 == 0) {
    file.resize(file.size() - 1 - random() % 113);
  }
  return file;
}
