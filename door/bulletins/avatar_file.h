#pragma once
// AvatarFile: a RecordFile that colours its text with Avatar level 0 codes. Like AnsiFile, a
// colour set with SetColour goes out just before the next text, and only when it differs from
// the colour last sent; PutChar sends no pending colour. Lines end with LF CR (the RecordFile
// line end). The file is taken to start in colour 3, the colour an Avatar terminal takes on
// clearing its screen.
//
// Codes: colour 0x16 0x01 attribute, then 0x16 0x02 (blink) when bit 7 is set; a run of n
// characters c 0x19 c n; clear screen 0x0C; cursor 0x16 0x08 row column; Close sends colour 7.

#include <cstddef>
#include <cstdint>

#include "datastore/record_file.h"
#include "door/bulletins/colour_writer.h"

class AvatarFile : public RecordFile, public ColourWriter {
 public:
  static constexpr std::uint16_t kStartColour = 3;
  static constexpr char kLineEnd[] = "\n\r";  // what RecordFile::WriteLine ends a line with

  AvatarFile(const char* fileName, std::int16_t mode);

  bool Open(std::int16_t mode = -1) override;
  // Sends colour 7, then closes; with replacement on, puts the new file in place of the old.
  void Close() override;
  bool WriteString(const char* text) override;
  // One repetition code; the count goes out as one byte.
  bool PutChars(char c, std::int16_t count) override;

  bool EmitColour(std::uint16_t attribute) override;
  std::size_t ColourCode(std::uint16_t attribute, char* out) override;
  bool ClearScreen() override;
  // The row and the column each go out as one byte.
  bool GotoXY(int column, int row) override;

  // What PutChars(c, count) writes after the pending colour, put at out; returns its length.
  static std::size_t RepeatCode(char c, std::int16_t count, char* out) {
    out[0] = 0x19;  // ^Y c n
    out[1] = c;
    out[2] = static_cast<char>(count);
    return 3;
  }

  // As for TextFile: SetReplaceOnWrite makes an Open that empties the file write a new file that
  // Close renames over the old one; WroteWhole tells after Close whether every write succeeded and
  // the bytes are in place.
  using RecordFile::SetReplaceOnWrite;
  bool WroteWhole() const { return m_WroteWhole; }

 private:
  bool m_WroteWhole = false;
};
