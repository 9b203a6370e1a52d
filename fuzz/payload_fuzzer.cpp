// League records as message texts carry them: any text decoded into exactly the room given, and
// any record through the encoding and back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "door/interbbs/payload_encoding.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t room = input.Byte();
  const std::string_view text = input.Rest();

  constexpr std::uint8_t kUntouched = 0xA5;
  auto out = std::make_unique<std::uint8_t[]>(room);
  std::memset(out.get(), kUntouched, room);
  const std::size_t decoded = DecodePayload(text, out.get(), room);
  FUZZ_CHECK(decoded <= room);
  for (std::size_t i = decoded; i < room; ++i)
    FUZZ_CHECK(out[i] == kUntouched);
  if (text.find('$') == std::string_view::npos)
    FUZZ_CHECK(decoded == 0);

  // The text's bytes as a record (the packet's 221 at the most).
  const std::string record(text.substr(0, 221));
  const std::string encoded =
      EncodePayload(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
  std::size_t line = 0;
  for (char c : encoded) {
    line = c == '\r' ? 0 : line + 1;
    FUZZ_CHECK(c == '\r' || (c >= 0x40 && c <= 0x7F));
    FUZZ_CHECK(line <= 70);
  }
  auto back = std::make_unique<std::uint8_t[]>(record.size());
  FUZZ_CHECK(DecodePayload("\x01PID: x\r$" + encoded + "$", back.get(), record.size()) ==
             record.size());
  FUZZ_CHECK(std::memcmp(back.get(), record.data(), record.size()) == 0);
  return 0;
}
