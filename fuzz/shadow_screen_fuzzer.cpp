// ANSI and Avatar as display files and the door send them: the shadow screen must follow any
// byte stream without leaving its 80 x 25 grid, however the stream is split.
#include <cstddef>
#include <cstdint>

#include "doorkit/shadow_screen.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/screen_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const bool avatar = input.Byte() & 1;
  const std::uint8_t pattern = input.Byte();
  const std::string_view bytes = input.Rest();

  static ShadowScreen whole;
  whole.Reset();
  whole.SetAvatar(avatar);
  for (char c : bytes) {
    whole.Feed(static_cast<std::uint8_t>(c));
    FUZZ_CHECK(CursorOnScreen(whole));
  }

  static ShadowScreen pieces;
  pieces.Reset();
  pieces.SetAvatar(avatar);
  FeedInPieces(bytes, pattern, [](std::string_view piece) { pieces.Feed(piece); });
  FUZZ_CHECK(SameScreen(whole, pieces));
  FUZZ_CHECK(static_cast<int>(whole.Dump().size()) > 0);
  return 0;
}
