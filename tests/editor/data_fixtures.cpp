#include "tests/editor/data_fixtures.h"

#include <cstring>

namespace fixtures {

namespace {

void PutLe(std::string& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetLe(const std::string& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i)
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
  return value;
}

std::string Header(const char* title, std::int16_t revision) {
  std::string header(83, '\0');
  std::string text = "\n" + std::string(19, ' ') + "\xFE\xFE\xFE" + title + "\xFE\xFE\xFE\n";
  const std::size_t digit = text.find('%');
  text.replace(digit, 2, std::to_string(revision));
  header.replace(0, text.size(), text);
  header[80] = 0x1A;
  PutLe(header, 81, static_cast<std::uint16_t>(revision), 2);
  return header;
}

void PutText(std::string& bytes, std::size_t offset, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    bytes[offset + i] = i < text.size() ? text[i] : '\0';
}

std::string TextAt(const std::string& bytes, std::size_t offset, std::size_t size) {
  const std::string field = bytes.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

constexpr std::size_t kUserHeader = 87;
constexpr std::size_t kUserRecord = 114;
constexpr std::size_t kSlotsAt = 4195;
constexpr std::size_t kSlotSize = 93;

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::int32_t>(GetLe(bytes, offset, 4));
}

std::int16_t Int16At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(GetLe(bytes, offset, 2));
}

std::string UserFileBytes(const std::vector<User>& users, std::int16_t revision) {
  std::string bytes = Header(revision == 2 ? " QUILLBOARD User File - Revision %i "
                                           : " Quillboard User File - Revision %i ",
                             revision);
  bytes += std::string(4, '\0');
  PutLe(bytes, 83, static_cast<std::uint32_t>(users.size()), 4);
  for (const User& user : users) {
    std::string record(kUserRecord, '\0');
    PutText(record, 0, user.name, 41);
    PutText(record, 41, user.handle, 41);
    record[82] = static_cast<char>(user.rights);
    PutLe(record, 92, user.messages, 2);
    for (std::size_t i = 94; i < 110; ++i)
      record[i] = static_cast<char>(user.stamp);
    PutLe(record, 110, Crc32(record.substr(0, 110)), 4);
    bytes += record;
  }
  return bytes;
}

std::optional<std::vector<User>> ParseUserFile(const std::string& bytes) {
  if (bytes.size() < kUserHeader || Int16At(bytes, 81) != 2)
    return std::nullopt;
  const std::int32_t count = Int32At(bytes, 83);
  if (count < 0 || bytes.size() != kUserHeader + kUserRecord * static_cast<std::size_t>(count))
    return std::nullopt;
  std::vector<User> users;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string record = bytes.substr(kUserHeader + kUserRecord * i, kUserRecord);
    if (Crc32(record.substr(0, 110)) != GetLe(record, 110, 4))
      return std::nullopt;
    User user;
    user.name = TextAt(record, 0, 41);
    user.handle = TextAt(record, 41, 41);
    user.rights = static_cast<std::uint8_t>(record[82]);
    user.messages = static_cast<std::uint16_t>(GetLe(record, 92, 2));
    user.stamp = static_cast<std::uint8_t>(record[94]);
    users.push_back(user);
  }
  return users;
}

std::string WallBytes(const Wall& wall) {
  std::string bytes = Header(" Quillboard Data File - Revision %i ", 2);
  bytes.resize(kWallSize, '\0');
  // CreatedDate and TodayDate: 2 March 2024.
  for (std::size_t at : {83u, 87u}) {
    PutLe(bytes, at, 2024, 2);
    bytes[at + 2] = 2;
    bytes[at + 3] = 3;
  }
  PutLe(bytes, 1115, static_cast<std::uint32_t>(wall.usesToday), 4);
  PutLe(bytes, 1119, static_cast<std::uint32_t>(wall.todayMessages), 4);
  for (int row = 0; row < 256; ++row) {
    PutLe(bytes, 1123 + 4 * row, static_cast<std::uint32_t>(wall.resetMessages[row]), 4);
    PutLe(bytes, 2147 + 4 * row, static_cast<std::uint32_t>(wall.totalMessages[row]), 4);
    PutLe(bytes, 3171 + 4 * row, static_cast<std::uint32_t>(wall.totalPackets[row]), 4);
  }
  for (std::size_t slot = 0; slot < wall.slots.size() && slot < 50; ++slot) {
    const std::size_t at = kSlotsAt + kSlotSize * slot;
    const Oneliner& o = wall.slots[slot];
    PutText(bytes, at, o.text, 77);
    PutLe(bytes, at + 77, static_cast<std::uint16_t>(o.colour), 2);
    PutLe(bytes, at + 79, static_cast<std::uint32_t>(o.writer), 4);
    PutLe(bytes, at + 83, static_cast<std::uint16_t>(o.bbs), 2);
    for (std::size_t i = 85; i < 93; ++i)
      bytes[at + i] = static_cast<char>(wall.dateFill);
  }
  return bytes;
}

std::optional<Wall> ParseWall(const std::string& bytes) {
  if (bytes.size() != kWallSize || Int16At(bytes, 81) != 2)
    return std::nullopt;
  Wall wall;
  wall.usesToday = Int32At(bytes, 1115);
  wall.todayMessages = Int32At(bytes, 1119);
  for (int row = 0; row < 256; ++row) {
    wall.resetMessages[row] = Int32At(bytes, 1123 + 4 * row);
    wall.totalMessages[row] = Int32At(bytes, 2147 + 4 * row);
    wall.totalPackets[row] = Int32At(bytes, 3171 + 4 * row);
  }
  for (std::size_t slot = 0; slot < 50; ++slot) {
    const std::size_t at = kSlotsAt + kSlotSize * slot;
    Oneliner o;
    o.text = TextAt(bytes, at, 77);
    o.colour = Int16At(bytes, at + 77);
    o.writer = Int32At(bytes, at + 79);
    o.bbs = Int16At(bytes, at + 83);
    wall.slots.push_back(o);
  }
  return wall;
}

}  // namespace fixtures
