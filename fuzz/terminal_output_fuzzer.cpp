// Whatever the door sends (texts from files, packets and callers among it) reaches the wire
// without the byte 0xFF, which a telnet client would take for a command.
#include <cstddef>
#include <cstdint>
#include <string>

#include "doorkit/shadow_screen.h"
#include "doorkit/terminal_output.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/screen_check.h"

namespace {

// Lead bytes and their continuation bytes only; CP437's glyphs need at most three bytes.
bool ValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i++]);
    std::size_t more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 9;
    if (more > text.size() - i)
      return false;
    for (; more > 0; --more) {
      if ((static_cast<unsigned char>(text[i++]) & 0xC0) != 0x80)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::uint8_t pattern = input.Byte();
  const auto emulation = static_cast<Emulation>(flags % 3);
  const bool utf8 = flags & 4;
  const int row = input.Byte();
  const int column = input.Byte();
  const std::string_view bytes = input.Rest();

  TerminalOutput whole(emulation, utf8);
  std::string wire;
  std::string screenBytes;
  whole.Encode(bytes, wire, screenBytes);
  FUZZ_CHECK(wire.find('\xFF') == std::string::npos);
  FUZZ_CHECK(screenBytes.find('\xFF') == std::string::npos);
  if (utf8 && emulation != Emulation::kAvatar)
    FUZZ_CHECK(ValidUtf8(wire));

  TerminalOutput pieces(emulation, utf8);
  std::string wireInPieces;
  std::string screenInPieces;
  FeedInPieces(bytes, pattern,
               [&](std::string_view piece) { pieces.Encode(piece, wireInPieces, screenInPieces); });
  FUZZ_CHECK(wireInPieces == wire && screenInPieces == screenBytes);

  static ShadowScreen screen;
  screen.Reset();
  screen.SetAvatar(emulation == Emulation::kAvatar);
  screen.Feed(screenBytes);
  FUZZ_CHECK(CursorOnScreen(screen));

  // The codes the kit builds go out the same way.
  std::string codes =
      whole.CursorTo(row - 128, column - 128) + whole.Attribute(flags, pattern, flags & 8) +
      whole.Repeat(static_cast<char>(column), row) + whole.ClearScreen() + whole.ClearToEndOfLine();
  std::string codeWire;
  std::string codeScreen;
  TerminalOutput(emulation, utf8).Encode(codes, codeWire, codeScreen);
  FUZZ_CHECK(codeWire.find('\xFF') == std::string::npos);
  return 0;
}
