#include "tests/support/data_files_check.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "tests/support/scratch_dir.h"

namespace testkit {
namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool EndsWithIgnoringCase(const std::string& name, const std::string& end) {
  return name.size() >= end.size() && EqualIgnoringCase(name.substr(name.size() - end.size()), end);
}

}  // namespace

std::string WholeUserFile(const Bytes& bytes) {
  if (bytes.size() < kUserHeaderSize ||
      bytes.compare(0, 83, RevisionHeader(UserFileTitle(2), 2)) != 0) {
    return "QuilUser.Dbf is not a revision 2 user file";
  }
  const std::int32_t count = UserCount(bytes);
  if (count < 0 || bytes.size() != UserRecordAt(count)) {
    return "QuilUser.Dbf is " + std::to_string(bytes.size()) + " bytes for " +
           std::to_string(count) + " users";
  }
  for (int i = 0; i < count; ++i) {
    if (!ReadUser(bytes, i).crcOk) {
      return "record " + std::to_string(i) + " of QuilUser.Dbf fails its CRC";
    }
  }
  return "";
}

std::string WholeWall(const Bytes& bytes) {
  if (bytes.size() != DataFile::kSize ||
      bytes.compare(0, 83, RevisionHeader(DataFileTitle(2), 2)) != 0) {
    return "QuilData.Dbf is " + std::to_string(bytes.size()) + " bytes of revision " +
           std::to_string(GetLeSigned(bytes, 81, 2));
  }
  return "";
}

std::string DataFilesDamage(const std::filesystem::path& dir) {
  const std::string wall = WholeWall(ReadWholeFile(dir / "QuilData.Dbf"));
  return wall.empty() ? WholeUserFile(ReadWholeFile(dir / "QuilUser.Dbf")) : wall;
}

std::string WritersNameTheirUsers(const Bytes& wall, const Bytes& users, int slots,
                                  const std::vector<bool>& writerGone) {
  const DataFile data(wall);
  for (int slot = 0; slot < slots; ++slot) {
    const std::string text = data.Text(slot);
    const std::size_t by = text.rfind(" by ");
    if (by == std::string::npos) {
      continue;
    }
    const std::string name = text.substr(by + 4);
    const std::int32_t writer = data.Writer(slot);
    if (static_cast<std::size_t>(slot) < writerGone.size() && writerGone[slot]) {
      if (writer != -1) {
        return "slot " + std::to_string(slot) + " keeps writer " + std::to_string(writer) +
               " of a removed user";
      }
      continue;
    }
    const std::string named = ReadUser(users, writer).name;
    if (!EqualIgnoringCase(named, name)) {
      return "slot " + std::to_string(slot) + " (" + name + ") names user " +
             std::to_string(writer) + " (" + named + ")";
    }
  }
  return "";
}

std::vector<std::string> UnfinishedWriteFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    for (const char* end : {".new", ".stp", ".tmp"}) {
      if (EndsWithIgnoringCase(name, end)) {
        names.push_back(name);
      }
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testkit
