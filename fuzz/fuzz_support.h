#pragma once
// What the fuzz targets share: taking the fuzzer's bytes apart, checking what must hold, and a
// scratch folder for the targets that read files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Stops the run when a property does not hold, so that libFuzzer keeps the input as a crash.
[[noreturn]] void FuzzFailure(const char* condition, const char* file, int line);
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : FuzzFailure(#condition, __FILE__, __LINE__))

// The fuzzer's bytes taken from the front. Past the end every byte reads as 0 and every part as
// empty, so each input means something.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : m_Rest(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte();
  // A part of its own: a 16-bit little-endian length, then that many bytes (as far as they go).
  std::string_view Part();
  // Everything not taken yet.
  std::string_view Rest();

 private:
  std::string_view m_Rest;
};

// ASCII letters in upper case, every other byte as it is (as names and bad words are compared).
std::string FoldedAscii(std::string_view text);

// No control bytes (below 0x20, and 0x7F) and at most width characters: a text as the door
// shows and stores what comes from outside.
bool ShownText(std::string_view text, std::size_t width);

// Hands text to feed in pieces whose lengths (1 to 4) follow the bits of pattern, so that a
// resumable parser meets every split of a sequence.
void FeedInPieces(std::string_view text, std::uint8_t pattern,
                  const std::function<void(std::string_view)>& feed);

// A folder of this process's own (in memory where the system has /dev/shm), made on first use
// and removed at exit; the current directory is moved into it, emptied of whatever the last
// input left.
void EnterEmptyScratchFolder();
void WriteWholeFile(const std::string& name, std::string_view bytes);
// Empty when the file is missing.
std::string ReadWholeFile(const std::string& name);
bool FileThere(const std::string& name);
// The plain files of the scratch folder, sorted.
std::vector<std::string> ScratchFileNames();
// True when every plain file of the scratch folder is one of names: nothing left behind.
bool ScratchHoldsOnly(std::initializer_list<std::string_view> names);
