/*
 * Finds files by name despite differences in ASCII case, and builds related paths by splitting at
 * the last slash. ResolveFileName scans the directory only when the exact name is absent. Where a
 * lookup fails, the name passed in comes back, with no error signal.
 */
#include "base/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <climits>
#include <cstdlib>

namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// lstat does not follow links, so a dangling symbolic link counts as existing and its name is
// kept.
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
  // The slash stays, so "/QuilData.Dbf" gives "/" and not an empty directory name.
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
    // readdir promises no order, so the smallest match is kept: "QUIL.DBF" wins over "Quil.dbf"
    // because 'U' sorts before 'u'.
    if (EqualsIgnoringAsciiCase(candidate, base) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  closedir(dir);
  if (best.empty())
    return name;
  return slash == std::string::npos ? best : name.substr(0, slash + 1) + best;
}

std::string RealFileName(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return name;
  char real[PATH_MAX];
  if (!realpath(name.c_str(), real))
    return name;
  return real;
}

std::string SiblingName(const std::string& file, const std::string& otherName) {
  std::size_t slash = otherName.rfind('/');
  std::string base = slash == std::string::npos ? otherName : otherName.substr(slash + 1);
  std::size_t fileSlash = file.rfind('/');
  return fileSlash == std::string::npos ? base : file.substr(0, fileSlash + 1) + base;
}
