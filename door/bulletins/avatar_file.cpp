#include "door/bulletins/avatar_file.h"

namespace {

constexpr char kAvatarCommand = 0x16;  // ^V
constexpr char kSetAttribute = 0x01;   // ^V ^A a
constexpr char kBlinkOn = 0x02;        // ^V ^B
constexpr char kGotoRowColumn = 0x08;  // ^V ^H r c
constexpr char kRepeat = 0x19;         // ^Y c n
constexpr char kClearScreen = 0x0C;    // ^L

}  // namespace

AvatarFile::AvatarFile(const char* fileName, std::int16_t mode)
    : BinaryFile(fileName, mode), ColourWriter(kStartColour) {}

bool AvatarFile::Open(std::int16_t mode) {
  if (!IsOpen()) {
    m_WroteWhole = false;
  }
  return BinaryFile::Open(mode);
}

void AvatarFile::Close() {
  if (!IsOpen())
    return;
  EmitColour(7);
  // Without replacement this only flushes. A failed write leaves the stream failing, so the
  // commit fails and the old file stays.
  m_WroteWhole = CommitReplacement();
  BinaryFile::Close();
  m_WroteWhole = m_WroteWhole && !CloseFailed();
}

bool AvatarFile::WriteString(const char* text) {
  if (!FlushColour())
    return false;
  return BinaryFile::WriteString(text);
}

bool AvatarFile::PutChars(char c, std::int16_t count) {
  if (!FlushColour())
    return false;
  const char code[3] = {kRepeat, c, static_cast<char>(count)};
  return Write(code, 3);
}

bool AvatarFile::EmitColour(std::uint16_t attribute) {
  if (attribute == CurrentColour())
    return true;
  SetCurrentColour(attribute);
  const char code[5] = {kAvatarCommand, kSetAttribute, static_cast<char>(attribute), kAvatarCommand,
                        kBlinkOn};
  return Write(code, (attribute & 0x80) ? 5 : 3);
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
