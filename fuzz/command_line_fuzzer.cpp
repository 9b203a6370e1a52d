// Command lines as a BBS's door set-up may pass them: the kit's options, then the door's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "door/config/door_options.h"
#include "doorkit/kit_options.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/settings_check.h"

namespace {

// The arguments: the text split at NUL bytes after the program's own name, each one its own
// allocation so that a read past its end is caught.
class Arguments {
 public:
  explicit Arguments(std::string_view text) {
    Add("quillboard");
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
      std::size_t end = text.find('\0', start);
      if (end == std::string_view::npos)
        end = text.size();
      Add(text.substr(start, end - start));
      start = end + 1;
    }
    for (auto& arg : m_Storage)
      m_Pointers.push_back(arg.get());
    m_Pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(m_Storage.size()); }
  char** argv() { return m_Pointers.data(); }

 private:
  void Add(std::string_view arg) {
    auto copy = std::make_unique<char[]>(arg.size() + 1);
    std::memcpy(copy.get(), arg.data(), arg.size());
    copy[arg.size()] = '\0';
    m_Storage.push_back(std::move(copy));
  }
  std::vector<std::unique_ptr<char[]>> m_Storage;
  std::vector<char*> m_Pointers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Arguments kitArguments(text);
  KitOptions options;
  std::string problem;
  const OptionsResult result =
      ParseKitOptions(kitArguments.argc(), kitArguments.argv(), options, problem);
  if (result == OptionsResult::kMissingValue)
    FUZZ_CHECK(!problem.empty() && (problem[0] == '/' || problem[0] == '-'));
  FUZZ_CHECK(!options.node || (*options.node >= 1 && *options.node <= 65535));
  FUZZ_CHECK(!options.graphics || (*options.graphics >= 0 && *options.graphics <= 2));
  FUZZ_CHECK(!options.port || *options.port >= 0);

  for (int i = 1; i < kitArguments.argc(); ++i) {
    if (auto number = ParseLeadingNumber(kitArguments.argv()[i]))
      FUZZ_CHECK(std::strpbrk(kitArguments.argv()[i], "0123456789") != nullptr);
  }

  static auto settings = std::make_unique<Settings>();
  *settings = Settings();
  Arguments doorArguments(text);
  ScanDoorOptionsInto(*settings, doorArguments.argc(), doorArguments.argv());
  FUZZ_CHECK(SettingsHold(*settings));
  for (int i = 1; i < doorArguments.argc(); ++i) {
    for (const char* c = doorArguments.argv()[i]; *c; ++c)
      FUZZ_CHECK(!(*c >= 'a' && *c <= 'z'));
  }
  return 0;
}
