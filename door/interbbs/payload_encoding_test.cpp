#include "door/interbbs/payload_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

}  // namespace

TEST(PayloadEncoding, AbcIsSixCharactersAndALineEnd) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(EncodePayload(abc, 3), "aPbPcP\r");
}

TEST(PayloadEncoding, EachByteIsTwoCharactersOfItsLowAndHighBits) {
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x3F, 0x40, 0x80, 0xC0};
  EXPECT_EQ(EncodePayload(bytes, 6), "@@\x7Fp\x7F@@P@`@p\r");
}

TEST(PayloadEncoding, LinesOfSeventyCharacters) {
  std::vector<std::uint8_t> packet = Counting(221);
  std::string text = EncodePayload(packet.data(), packet.size());
  ASSERT_EQ(text.size(), 449u);
  for (std::size_t line = 0; line < 6; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(text[line * 71 + 70], '\r');
    EXPECT_EQ(text.substr(line * 71, 70).find('\r'), std::string::npos);
  }
  EXPECT_EQ(text.substr(6 * 71).size(), 23u);  // 22 characters and the line end
  EXPECT_EQ(text.back(), '\r');

  std::vector<std::uint8_t> full = Counting(70);
  std::string twoLines = EncodePayload(full.data(), full.size());
  EXPECT_EQ(twoLines.substr(twoLines.size() - 2), "\r\r");
  EXPECT_EQ(twoLines.size(), 143u);
}

TEST(PayloadEncoding, DecodeGivesBackEveryByteValue) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i)
    all[i] = static_cast<std::uint8_t>(i);
  std::string text = "\x01PID: x\r$" + EncodePayload(all.data(), all.size()) + "$";
  std::vector<std::uint8_t> out(256, 0);
  EXPECT_EQ(DecodePayload(text, out.data(), out.size()), 256u);
  EXPECT_EQ(out, all);
}

TEST(PayloadEncoding, DecodeCases) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t size;
    std::string expected;  // the buffer afterwards, which starts as "#####"
  };
  const Case cases[] = {
      {"plain", "$aPbPcP\r$", 5, "abc##"},
      {"characters below 0x40 are skipped", "$a P\r\nb\x01P\t c 9P$", 5, "abc##"},
      {"no dollar sign decodes nothing", "aPbPcP", 5, "#####"},
      {"text before the dollar sign is not data", "xPyP$aP$", 5, "a####"},
      {"the second dollar sign ends the data", "$aP$bP$", 5, "a####"},
      {"a zero byte ends the data", std::string("$aP\0bP$", 7), 5, "a####"},
      {"the text may end without the second sign", "$aPbP", 5, "ab###"},
      {"at most size bytes", "$aPbPcP$", 2, "ab###"},
      {"a lone half is not a byte", "$aPb$", 5, "a####"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "#####";
    std::size_t decoded =
        DecodePayload(c.text, reinterpret_cast<std::uint8_t*>(out.data()), c.size);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(decoded, c.expected.find('#') == std::string::npos ? 5 : c.expected.find('#'));
  }
}
