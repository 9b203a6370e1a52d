#include "datastore/crc32.h"

Crc32Table::Crc32Table() {
  for (std::uint32_t k = 0; k < 256; ++k) {
    std::uint32_t reg = k;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    }
    m_aEntry[0][k] = reg;
  }
  for (int t = 1; t < 8; ++t) {
    for (int k = 0; k < 256; ++k) {
      std::uint32_t previous = m_aEntry[t - 1][k];
      m_aEntry[t][k] = (previous >> 8) ^ m_aEntry[0][previous & 0xFF];
    }
  }
}

std::uint32_t Crc32(const Crc32Table& table, const void* bytes, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t reg = 0xFFFFFFFFu;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint32_t low =
        reg ^ (p[i] | p[i + 1] << 8 | p[i + 2] << 16 | static_cast<std::uint32_t>(p[i + 3]) << 24);
    reg = table.Slice(7, low & 0xFF) ^ table.Slice(6, (low >> 8) & 0xFF) ^
          table.Slice(5, (low >> 16) & 0xFF) ^ table.Slice(4, low >> 24) ^
          table.Slice(3, p[i + 4]) ^ table.Slice(2, p[i + 5]) ^ table.Slice(1, p[i + 6]) ^
          table.Slice(0, p[i + 7]);
  }
  for (; i < count; ++i) {
    reg = (reg >> 8) ^ table[static_cast<std::uint8_t>(reg ^ p[i])];
  }
  return ~reg;
}

std::uint32_t Crc32(const void* bytes, std::size_t count) {
  static const Crc32Table table;
  return Crc32(table, bytes, count);
}
