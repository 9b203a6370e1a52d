// The field editor under a caller's keys (through the kit's input decoding), with any template,
// place and starting text the door might give it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "doorkit/edit_template.h"
#include "doorkit/kit.h"
#include "doorkit/kit_testing.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/screen_check.h"

namespace {

std::string UpToNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const int row = input.Byte() % 40 - 5;
  const int col = input.Byte() % 100 - 5;
  const std::uint8_t colour = input.Byte();
  const std::uint8_t editColour = input.Byte();
  const char blank = static_cast<char>(input.Byte());
  const std::string templ = UpToNul(input.Part());
  const std::string start = UpToNul(input.Part()).substr(0, templ.size());
  const std::string_view keys = input.Rest();
  const unsigned editFlags =
      (flags & 1 ? kEditNoDrawFirst : 0) | (flags & 2 ? kEditStartFromBuffer : 0);

  KitTestOptions options;
  options.caller.UserName = "Fuzz Caller";
  options.caller.Ansi = flags & 4;
  options.caller.Avatar = flags & 8;
  options.utf8 = flags & 16;
  KitTestStart(options);
  KitTestType(keys);

  // Exactly the room the template asks for.
  auto buffer = std::make_unique<char[]>(templ.size() + 1);
  std::memcpy(buffer.get(), start.c_str(), start.size() + 1);
  bool accepted = false;
  const int status = KitTestRun([&] {
    accepted =
        KitEditField(buffer.get(), templ.c_str(), row, col, colour, editColour, blank, editFlags);
  });
  const std::string output = KitTestTakeOutput();
  FUZZ_CHECK(output.find('\xFF') == std::string::npos);
  const ShadowScreen& screen = KitTestScreen();
  FUZZ_CHECK(CursorOnScreen(screen));
  // The kit's shadow screen is what the caller's terminal shows of the bytes sent.
  if (!options.utf8) {
    static ShadowScreen caller;
    caller.Reset();
    caller.SetAvatar(options.caller.Avatar);
    caller.Feed(output);
    FUZZ_CHECK(SameScreen(caller, screen));
  }
  FUZZ_CHECK(status == -1 || status == 2);  // returned, or the keys ran out (carrier lost)

  if (status == -1) {
    const std::string text(buffer.get());
    const int length = std::min(static_cast<int>(templ.size()), 81 - col);
    FUZZ_CHECK(static_cast<int>(text.size()) <= std::max(length, 0) || text == start);
    if (!accepted && length > 0 && row >= 1 && col >= 1)
      FUZZ_CHECK(text == start.substr(0, static_cast<std::size_t>(length)));
    if (accepted && !(editFlags & kEditStartFromBuffer)) {
      for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK(ApplyTemplate(templ[i], text[i], i > 0 ? text[i - 1] : 0) != 0);
    }
  }
  KitTestStop();
  return 0;
}
