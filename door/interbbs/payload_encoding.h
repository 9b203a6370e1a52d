#pragma once
// The league record inside a message text: each byte as two characters of 0x40 to 0x7F, the
// text's plain lines never carrying anything a mailer or tosser would change.
//
//   byte b  ->  (b & 0x3F) | 0x40, then ((b & 0xC0) >> 2) | 0x40
//
// A carriage return follows every 70 characters (35 bytes) and the last pair, so "abc" encodes
// as "aPbPcP\r" and 221 bytes as six lines of 70 characters and one of 22.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string EncodePayload(const std::uint8_t* record, std::size_t size);

// Decodes the characters between the first "$" of text and the next "$" (or the end of the
// text, or a zero byte) into out, at most size bytes; characters outside 0x40 to 0x7F (line
// ends, blanks) are skipped. Bytes of out beyond those decoded keep their values. Returns the
// number of bytes decoded, 0 when the text holds no "$".
std::size_t DecodePayload(std::string_view text, std::uint8_t* out, std::size_t size);
