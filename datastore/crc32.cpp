#include "datastore/crc32.h"

Crc32Table::Crc32Table() {
  for (std::uint32_t k = 0; k < 256; ++k) {
    std::uint32_t reg = k;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    }
    m_aEntry[k] = reg;
  }
}

std::uint32_t Crc32(const Crc32Table& table, const void* bytes, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t reg = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    reg = (reg >> 8) ^ table[static_cast<std::uint8_t>(reg ^ p[i])];
  }
  return ~reg;
}

std::uint32_t Crc32(const void* bytes, std::size_t count) {
  static const Crc32Table table;
  return Crc32(table, bytes, count);
}
