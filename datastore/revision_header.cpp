/*
 * Formats the header into the caller's buffer and reads its revision back; UserFile::WriteHeader
 * formats it anew before each write.
 */
#include "datastore/revision_header.h"

#include <cstring>
#include <string>

#include "datastore/little_endian.h"

void FormatRevisionHeader(std::uint8_t* out, const char* title, std::int16_t revision) {
  std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE";
  std::string pattern = title;
  std::size_t mark = pattern.find("%i");
  if (mark != std::string::npos)
    pattern.replace(mark, 2, std::to_string(revision));
  text += pattern + "\xFE\xFE\xFE\n";
  // At most 79 characters stay, so the terminator lands at offset 79 or before, clear of the 0x1A
  // at 80.
  if (text.size() > kRevisionTextSize - 1)
    text.resize(kRevisionTextSize - 1);
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  out[kRevisionTextSize] = 0x1A;
  PutInt16(out + kRevisionOffset, revision);
}

std::int16_t GetHeaderRevision(const std::uint8_t* header) {
  return GetInt16(header + kRevisionOffset);
}
