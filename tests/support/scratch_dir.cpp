#include "tests/support/scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace testkit {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quilltest-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr)
    m_Path = pattern;
}

ScratchDir::~ScratchDir() {
  if (m_Path.empty()) {
    return;
  }
  // A test may have taken the rights away to provoke a failure; give them back to remove all.
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(m_Path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(m_Path, ignored);
}

bool ScratchDir::WriteFile(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = m_Path / name;
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  // In one piece: a character at a time is slow on files of megabytes under the sanitizers.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadWholeFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::string ScratchDir::ReadFile(std::string_view name) const {
  return ReadWholeFile(m_Path / name);
}

bool ScratchDir::Exists(std::string_view name) const {
  return FileExists(m_Path / name);
}

namespace {

bool OthersMayReach(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || (st.st_mode & S_IROTH) == 0 ||
      ((st.st_mode & S_IXUSR) != 0 && (st.st_mode & S_IXOTH) == 0)) {
    return false;
  }
  for (std::filesystem::path dir = file.parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (::stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) {
      return false;
    }
  }
  return true;
}

// One folder for the copies, open to everyone, removed when the process ends.
const std::filesystem::path& SharedCopies() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillshared-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0755) != 0) {
      return std::filesystem::path();
    }
    static const std::string removed = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

std::string ReachableByEveryone(const std::string& path) {
  const std::filesystem::path file = std::filesystem::absolute(path);
  if (OthersMayReach(file) || SharedCopies().empty()) {
    return path;
  }
  const std::filesystem::path copy = SharedCopies() / file.filename();
  std::error_code error;
  if (!std::filesystem::exists(copy, error)) {
    std::filesystem::copy_file(file, copy, error);
    ::chmod(copy.c_str(), 0755);
  }
  return error ? path : copy.string();
}

}  // namespace testkit
