#pragma once
// A fresh folder for one test, removed with everything in it when the test ends (whatever
// permissions the test left on it); whole-file helpers; and the path of a program the build made.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class ScratchDir {
 public:
  // Makes a new folder under the system's temporary folder.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return m_Path; }
  std::filesystem::path operator/(std::string_view name) const { return m_Path / name; }
  // The path of a file in the folder as text, for APIs that take a file name.
  std::string File(std::string_view name) const { return (m_Path / name).string(); }

  // Writes bytes to a file in the folder (making folders on the way); false on failure.
  bool WriteFile(std::string_view name, std::string_view bytes) const;
  // The bytes of a file in the folder; empty when it cannot be read.
  std::string ReadFile(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::filesystem::path m_Path;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// The same as bytes, and their writer (false on failure).
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// True when something (a file, a folder, a working link) is there.
bool FileExists(const std::filesystem::path& path);

// The path of a file that every user may read and run: path itself when every folder on its way
// lets others through, else a copy in a folder of this process's that does (a build tree in a
// private folder, as under mktemp -d, is out of reach of a program run as another user).
std::string ReachableByEveryone(const std::string& path);

#ifdef QUILLBOARD_BIN_DIR
// The path of a program in the build's bin folder, e.g. BuiltProgram("quillboard-editor").
inline std::string BuiltProgram(std::string_view name) {
  return std::string(QUILLBOARD_BIN_DIR) + "/" + std::string(name);
}
#endif

}  // namespace testkit
