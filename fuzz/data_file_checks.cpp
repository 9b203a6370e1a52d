#include "fuzz/data_file_checks.h"

#include <cstring>

#include "datastore/crc32.h"
#include "datastore/little_endian.h"

namespace {

constexpr std::size_t kRevision = 81;
constexpr std::size_t kTotalMessages = 2147;
constexpr std::size_t kSlots = 4195;
constexpr std::size_t kSlotSize = 93;
constexpr std::size_t kWriter = 79;
constexpr std::size_t kUserCount = 83;
constexpr std::size_t kUserHeader = 87;
constexpr std::size_t kUserRecord = 114;

const std::uint8_t* At(std::string_view file, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(file.data()) + offset;
}

}  // namespace

bool WholeWall(std::string_view file) {
  return file.size() == kWallFileSize && GetInt16(At(file, kRevision)) == 2;
}

std::int32_t WallTotal(std::string_view wall) {
  return GetInt32(At(wall, kTotalMessages));
}

std::int32_t WallWriter(std::string_view wall, int slot) {
  return GetInt32(At(wall, kSlots + kSlotSize * slot + kWriter));
}

bool WholeUserFile(std::string_view file, std::int32_t& count) {
  if (file.size() < kUserHeader || GetInt16(At(file, kRevision)) != 2)
    return false;
  count = GetInt32(At(file, kUserCount));
  if (count < 0 || file.size() != kUserHeader + kUserRecord * static_cast<std::size_t>(count))
    return false;
  static const Crc32Table table;
  for (std::int32_t i = 0; i < count; ++i) {
    if (Crc32(table, At(file, kUserHeader + kUserRecord * i), kUserRecord) != kCrc32Residue)
      return false;
  }
  return true;
}

std::string UserName(std::string_view file, std::int32_t index) {
  const char* name = reinterpret_cast<const char*>(At(file, kUserHeader + kUserRecord * index));
  return std::string(name, strnlen(name, 40));
}
