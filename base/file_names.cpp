#include "base/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

}  // namespace

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i]))
      return false;
  }
  return true;
}

std::string ResolveFileName(const std::string& name) {
  if (name.empty() || Exists(name))
    return name;

  std::size_t slash = name.rfind('/');
  std::string directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty())
    return name;

  DIR* dir = opendir(directory.c_str());
  if (!dir)
    return name;
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (EqualsIgnoringAsciiCase(candidate, base) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  closedir(dir);
  if (best.empty())
    return name;
  return slash == std::string::npos ? best : name.substr(0, slash + 1) + best;
}
