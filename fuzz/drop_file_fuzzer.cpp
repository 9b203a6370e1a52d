// Drop files of every kind, as a BBS (or whoever can write the door's directory) leaves them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "doorkit/drop_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// Shown as it stands, without blanks around it.
bool Clean(const std::string& text) {
  return ShownText(text, text.size()) &&
         (text.empty() || (text.front() != ' ' && text.back() != ' '));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const auto kind = static_cast<DropFileKind>(input.Byte() % 4);
  const std::string_view text = input.Rest();

  DropFileInfo info;
  std::string problem;
  if (!ParseDropFile(kind, text, info, problem)) {
    FUZZ_CHECK(!problem.empty());
  } else {
    FUZZ_CHECK(!info.userName.empty() && !info.userAlias.empty());
    FUZZ_CHECK(Clean(info.userName) && Clean(info.userAlias) && Clean(info.location) &&
               Clean(info.bbsName));
    FUZZ_CHECK(info.timeLeftMinutes >= 1 && info.timeLeftMinutes <= 24 * 60);
    FUZZ_CHECK(!info.avatar || info.ansi);
    FUZZ_CHECK(info.port >= 0 && info.port < 255);
    FUZZ_CHECK(!info.node || *info.node >= 1);
    FUZZ_CHECK(info.handle >= -1);
  }
  GuessDropFileKind(text);
  return 0;
}
