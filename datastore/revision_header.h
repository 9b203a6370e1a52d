#pragma once
// The revision header that opens both data files (83 bytes):
//
//   offset  size  content
//        0    80  header text, zero-terminated (bytes after the terminator are left as they are)
//       80     1  0x1A, so a text viewer stops after the title
//       81     2  revision, int16 little-endian
//
// The text is LF, 19 blanks, three 0xFE, the file's title with the revision in place of its %i,
// three 0xFE, LF. Readers only ever look at the revision field.

#include <cstdint>

constexpr int kRevisionHeaderSize = 83;
constexpr int kRevisionTextSize = 80;
constexpr int kRevisionOffset = 81;
constexpr std::int16_t kCurrentRevision = 2;

constexpr const char* kDataFileTitle = " Quillboard Data File - Revision %i ";
constexpr const char* kUserFileTitle = " QUILLBOARD User File - Revision %i ";
constexpr const char* kUserFileTitleRevision1 = " Quillboard User File - Revision %i ";

// Formats the header for title (which holds one %i) and revision into the first 83 bytes of out.
void FormatRevisionHeader(std::uint8_t* out, const char* title, std::int16_t revision);

std::int16_t GetHeaderRevision(const std::uint8_t* header);
