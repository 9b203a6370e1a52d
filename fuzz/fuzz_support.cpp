#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

void FuzzFailure(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "\nfuzz check failed: %s (%s:%d)\n", condition, file, line);
  std::fflush(stderr);
  std::abort();
}

std::uint8_t FuzzInput::Byte() {
  if (m_Rest.empty())
    return 0;
  auto byte = static_cast<std::uint8_t>(m_Rest.front());
  m_Rest.remove_prefix(1);
  return byte;
}

std::string_view FuzzInput::Part() {
  std::size_t length = Byte();
  length |= static_cast<std::size_t>(Byte()) << 8;
  length = std::min(length, m_Rest.size());
  std::string_view part = m_Rest.substr(0, length);
  m_Rest.remove_prefix(length);
  return part;
}

std::string_view FuzzInput::Rest() {
  std::string_view rest = m_Rest;
  m_Rest = {};
  return rest;
}

std::string FoldedAscii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return folded;
}

bool ShownText(std::string_view text, std::size_t width) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F)
      return false;
  }
  return text.size() <= width;
}

void FeedInPieces(std::string_view text, std::uint8_t pattern,
                  const std::function<void(std::string_view)>& feed) {
  for (int i = 0; !text.empty(); ++i) {
    std::size_t length = 1 + ((pattern >> (2 * (i % 4))) & 3);
    length = std::min(length, text.size());
    feed(text.substr(0, length));
    text.remove_prefix(length);
  }
}

namespace {

std::filesystem::path g_scratch;

void RemoveScratch() {
  std::error_code ignored;
  if (!g_scratch.empty())
    std::filesystem::remove_all(g_scratch, ignored);
}

}  // namespace

void EnterEmptyScratchFolder() {
  std::error_code error;
  if (g_scratch.empty()) {
    // In memory where the system offers it: the data files sync every write to disk.
    std::filesystem::path base = "/dev/shm";
    if (access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "quill-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) {
      std::perror("fuzz: mkdtemp");
      std::exit(1);
    }
    g_scratch = name.data();
    std::atexit(RemoveScratch);
  }
  if (chdir(g_scratch.c_str()) != 0) {
    std::perror("fuzz: chdir");
    std::exit(1);
  }
  for (const auto& entry : std::filesystem::directory_iterator(g_scratch, error))
    std::filesystem::remove_all(entry.path(), error);
}

void WriteWholeFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileThere(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

std::vector<std::string> ScratchFileNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(g_scratch, error)) {
    if (entry.is_regular_file(error))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ScratchHoldsOnly(std::initializer_list<std::string_view> names) {
  for (const std::string& file : ScratchFileNames()) {
    if (std::find(names.begin(), names.end(), file) == names.end())
      return false;
  }
  return true;
}
