#include "datastore/text_file.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr char kDosEndOfFile = 0x1A;

}  // namespace

TextFile::TextFile(const char* fileName, std::int16_t mode) : RecordFile(fileName, mode) {}

bool TextFile::Open(std::int16_t mode) {
  if (!IsOpen()) {
    m_TextEnded = false;
    m_HasPending = false;
    m_WroteWhole = false;
  }
  return RecordFile::Open(mode);
}

void TextFile::Close() {
  if (IsOpen()) {
    // Without replacement this only flushes. A failed write leaves the stream failing, so the
    // commit fails and the old file stays.
    m_WroteWhole = CommitReplacement();
    RecordFile::Close();
    m_WroteWhole = m_WroteWhole && !CloseFailed();
  }
}

bool TextFile::WriteLine(const char* text) {
  if (text && *text && !WriteString(text))
    return false;
  return WriteString(kLineEnd);
}

bool TextFile::PutChars(char c, std::int16_t count) {
  char run[256];
  std::memset(run, c, count < 256 ? static_cast<std::size_t>(count > 0 ? count : 0) : sizeof run);
  bool ok = true;
  while (count > 0) {
    const std::int16_t part = count < 256 ? count : 256;
    if (!Write(run, part))
      ok = false;
    count = static_cast<std::int16_t>(count - part);
  }
  return ok;
}

bool TextFile::IsEof() const {
  return m_TextEnded || RecordFile::IsEof();
}

bool TextFile::NextByte(char* c) {
  if (m_TextEnded || !RecordFile::Read(c, 1))
    return false;
  if (*c == kDosEndOfFile) {
    m_TextEnded = true;
    return false;
  }
  return true;
}

bool TextFile::NextChar(char* c) {
  if (m_HasPending) {
    m_HasPending = false;
    *c = m_Pending;
    return true;
  }
  if (!NextByte(c))
    return false;
  if (*c != '\r')
    return true;
  char next;
  if (!NextByte(&next))
    return true;  // a CR at the end of the text is a character
  if (next == '\n') {
    *c = '\n';
  } else {
    m_Pending = next;
    m_HasPending = true;
  }
  return true;
}

bool TextFile::ReadCounting(char* buffer, char delimiter, std::uint16_t maximum, bool* gotAny) {
  *gotAny = false;
  if (!IsOpen() || !(GetMode() & ModeRead) || !buffer)
    return false;
  std::uint16_t stored = 0;
  char c;
  while (stored < maximum && NextChar(&c)) {
    *gotAny = true;
    if (c == delimiter)
      break;
    buffer[stored++] = c;
  }
  buffer[stored] = 0;
  return true;
}

bool TextFile::ReadLine(char* buffer, char delimiter, std::uint16_t maximum) {
  bool gotAny;
  return ReadCounting(buffer, delimiter, maximum, &gotAny);
}

bool TextFile::ReadLineSkipping(char* out, const char* skip, char delimiter,
                                std::uint16_t maximum) {
  std::unique_ptr<char[]> work(new (std::nothrow) char[maximum + 1u]);
  if (!work || !out)
    return false;
  if (!skip)
    skip = "";
  for (;;) {
    bool gotAny;
    // Nothing taken from the file means the text ended (or maximum is 0): no line arrives.
    if (!ReadCounting(work.get(), delimiter, maximum, &gotAny) || !gotAny)
      return false;
    if (std::strcmp(work.get(), skip) != 0) {
      std::memcpy(out, work.get(), std::strlen(work.get()) + 1);
      return true;
    }
    if (IsEof())
      return false;
  }
}
