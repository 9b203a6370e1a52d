#pragma once
// TextFile: a RecordFile for text. Lines it writes end with CR LF on disk; lines it reads may end
// with LF or CR LF (the CR of a CR LF pair is dropped, as DOS text mode does), and a DOS
// end-of-file byte 0x1A ends the text: nothing after it is read.

#include <cstdint>

#include "datastore/record_file.h"

class TextFile : public RecordFile {
 public:
  static constexpr char kLineEnd[] = "\r\n";

  TextFile(const char* fileName, std::int16_t mode);

  bool Open(std::int16_t mode = -1) override;
  // With replacement on, puts the new file in place of the old one (see WroteWhole).
  void Close() override;
  // The text (when not empty), then CR LF.
  bool WriteLine(const char* text) override;
  // The same bytes and result as count PutChar calls, in one write.
  bool PutChars(char c, std::int16_t count) override;
  // True once a read reached the end of the file or a 0x1A byte.
  bool IsEof() const override;

  // Reads into buffer (maximum + 1 bytes) up to the delimiter, which is taken from the file and
  // not stored, or until maximum characters are stored (the rest of the line stays for the next
  // read), or to the end of the text; ends the buffer with a zero byte. False when the file is
  // closed or not open for reading. A last line without a line end sets IsEof as it is read;
  // after a last line with one, the next read returns an empty line and sets IsEof.
  virtual bool ReadLine(char* buffer, char delimiter, std::uint16_t maximum);
  // Reads lines until one differs from skip (a null skip counts as empty) and copies it to out
  // (maximum + 1 bytes). False when the text ends first, or when no work buffer can be had. With
  // the empty text as skip it returns the next non-empty line.
  virtual bool ReadLineSkipping(char* out, const char* skip, char delimiter, std::uint16_t maximum);

  // SetReplaceOnWrite(on, durable): an Open that empties the file writes a new file beside it,
  // which Close renames over the old one, so a reader never sees a part-written file; durable
  // (the default) puts the bytes on disk before the rename. Off after construction.
  using RecordFile::SetReplaceOnWrite;
  // After Close: every write since Open succeeded and the bytes are in place (with replacement,
  // the new file replaced the old; when it did not, the old file is untouched).
  bool WroteWhole() const { return m_WroteWhole; }

 private:
  bool ReadCounting(char* buffer, char delimiter, std::uint16_t maximum, bool* gotAny);
  bool NextChar(char* c);
  bool NextByte(char* c);

  bool m_TextEnded = false;  // a 0x1A was read
  bool m_HasPending = false;
  char m_Pending = 0;  // the byte read after a lone CR
  bool m_WroteWhole = false;
};
