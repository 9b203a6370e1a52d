// What a caller sends: telnet negotiation, line ends, UTF-8 and plain bytes, split over reads
// as the connection delivers them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "doorkit/telnet_filter.h"
#include "doorkit/terminal_input.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::uint8_t pattern = input.Byte();
  const bool telnet = flags & 1;
  const bool utf8 = flags & 2;
  const std::string_view bytes = input.Rest();

  TelnetFilter whole;
  std::string filtered;
  whole.Filter(bytes, filtered);
  TelnetFilter pieces;
  std::string filteredInPieces;
  FeedInPieces(bytes, pattern,
               [&](std::string_view piece) { pieces.Filter(piece, filteredInPieces); });
  FUZZ_CHECK(filteredInPieces == filtered);
  FUZZ_CHECK(filtered.size() <= bytes.size());
  if (bytes.find('\xFF') == std::string_view::npos)
    FUZZ_CHECK(filtered == bytes);

  TerminalInput decoder(telnet, utf8);
  std::string keys;
  decoder.Decode(bytes, keys);
  TerminalInput pieceDecoder(telnet, utf8);
  std::string keysInPieces;
  FeedInPieces(bytes, pattern,
               [&](std::string_view piece) { pieceDecoder.Decode(piece, keysInPieces); });
  FUZZ_CHECK(keysInPieces == keys);
  // Every line end is one Enter and NUL is never a key.
  FUZZ_CHECK(keys.find('\n') == std::string::npos);
  FUZZ_CHECK(keys.find('\0') == std::string::npos);
  FUZZ_CHECK(keys.size() <= bytes.size());
  return 0;
}
