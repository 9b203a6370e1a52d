#include "tests/support/data_files_check.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "tests/support/data_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace testkit {
namespace {

bool EndsWithIgnoringCase(const std::string& name, const std::string& end) {
  if (name.size() < end.size()) {
    return false;
  }
  return std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

std::string DataFilesDamage(const std::filesystem::path& dir) {
  const Bytes data = ReadWholeFile(dir / "QuilData.Dbf");
  if (data.size() != DataFile::kSize) {
    return "QuilData.Dbf holds " + std::to_string(data.size()) + " bytes";
  }
  if (data.compare(0, 83, RevisionHeader(DataFileTitle(2), 2)) != 0) {
    return "QuilData.Dbf has another header";
  }
  const Bytes users = ReadWholeFile(dir / "QuilUser.Dbf");
  if (users.size() < kUserHeaderSize ||
      users.compare(0, 83, RevisionHeader(UserFileTitle(2), 2)) != 0) {
    return "QuilUser.Dbf has another header";
  }
  const std::int32_t count = UserCount(users);
  if (count < 0 || users.size() != UserRecordAt(count)) {
    return "QuilUser.Dbf holds " + std::to_string(users.size()) + " bytes for " +
           std::to_string(count) + " users";
  }
  for (int i = 0; i < count; ++i) {
    if (!ReadUser(users, i).crcOk) {
      return "the CRC-32 of user record " + std::to_string(i) + " fails";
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
