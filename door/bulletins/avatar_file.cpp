#include "door/bulletins/avatar_file.h"

namespace {

constexpr char kAvatarCommand = 0x16;  // ^V
constexpr char kSetAttribute = 0x01;   // ^V ^A a
constexpr char kBlinkOn = 0x02;        // ^V ^B
constexpr char kGotoRowColumn = 0x08;  // ^V ^H r c
constexpr char kClearScreen = 0x0C;    // ^L

}  // namespace

AvatarFile::AvatarFile(const char* fileName, std::int16_t mode)
    : RecordFile(fileName, mode), ColourWriter(kStartColour) {}

bool AvatarFile::Open(std::int16_t mode) {
  if (!IsOpen()) {
    m_WroteWhole = false;
  }
  return RecordFile::Open(mode);
}

void AvatarFile::Close() {
  if (!IsOpen())
    return;
  EmitColour(7);
  // Without replacement this only flushes. A failed write leaves the stream failing, so the
  // commit fails and the old file stays.
  m_WroteWhole = CommitReplacement();
  RecordFile::Close();
  m_WroteWhole = m_WroteWhole && !CloseFailed();
}

bool AvatarFile::WriteString(const char* text) {
  if (!FlushColour())
    return false;
  return RecordFile::WriteString(text);
}

bool AvatarFile::PutChars(char c, std::int16_t count) {
  if (!FlushColour())
    return false;
  char code[kMaxCode];
  return Write(code, static_cast<std::int16_t>(RepeatCode(c, count, code)));
}

bool AvatarFile::EmitColour(std::uint16_t attribute) {
  char code[kMaxCode];
  const std::size_t length = ColourCode(attribute, code);
  return length == 0 || Write(code, static_cast<std::int16_t>(length));
}

std::size_t AvatarFile::ColourCode(std::uint16_t attribute, char* out) {
  if (attribute == CurrentColour())
    return 0;
  SetCurrentColour(attribute);
  out[0] = kAvatarCommand;
  out[1] = kSetAttribute;
  out[2] = static_cast<char>(attribute);
  if (!(attribute & 0x80))
    return 3;
  out[3] = kAvatarCommand;
  out[4] = kBlinkOn;
  return 5;
}

bool AvatarFile::ClearScreen() {
  const char code[2] = {kClearScreen, 0};
  return WriteString(code);
}

bool AvatarFile::GotoXY(int column, int row) {
  if (!FlushColour())
    return false;
  const char code[4] = {kAvatarCommand, kGotoRowColumn, static_cast<char>(row),
                        static_cast<char>(column)};
  return Write(code, 4);
}
