#include "datastore/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILL_CRC32_CLMUL 1
#endif

namespace {

// The register after bytes, from reg, eight bytes a step.
std::uint32_t UpdateByTable(const Crc32Table& table, std::uint32_t reg, const std::uint8_t* p,
                            std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint32_t low =
        reg ^ (p[i] | p[i + 1] << 8 | p[i + 2] << 16 | static_cast<std::uint32_t>(p[i + 3]) << 24);
    reg = table.Slice(7, low & 0xFF) ^ table.Slice(6, (low >> 8) & 0xFF) ^
          table.Slice(5, (low >> 16) & 0xFF) ^ table.Slice(4, low >> 24) ^
          table.Slice(3, p[i + 4]) ^ table.Slice(2, p[i + 5]) ^ table.Slice(1, p[i + 6]) ^
          table.Slice(0, p[i + 7]);
  }
  // Four bytes in one step where they remain: a record's tail is often 6 or 14 bytes.
  if (i + 4 <= count) {
    reg ^= p[i] | p[i + 1] << 8 | p[i + 2] << 16 | static_cast<std::uint32_t>(p[i + 3]) << 24;
    reg = table.Slice(3, reg & 0xFF) ^ table.Slice(2, (reg >> 8) & 0xFF) ^
          table.Slice(1, (reg >> 16) & 0xFF) ^ table.Slice(0, reg >> 24);
    i += 4;
  }
  for (; i < count; ++i) {
    reg = (reg >> 8) ^ table[static_cast<std::uint8_t>(reg ^ p[i])];
  }
  return reg;
}

#ifdef QUILL_CRC32_CLMUL
// x moved 128 bits forward and added to the block after it.
__attribute__((target("pclmul,sse4.1"))) inline __m128i FoldOneBlock(__m128i x, __m128i next,
                                                                     __m128i k3k4) {
  const __m128i lo = _mm_clmulepi64_si128(x, k3k4, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k3k4, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, next), lo);
}

// The register after count bytes (at least 64, a multiple of 16), from reg: four 16-byte lanes
// folded forward 64 bytes a step, folded into one, then 16 bytes a step, then reduced to 32 bits
// (Barrett). The constants are powers of x modulo the polynomial, bit-reflected.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t UpdateByCarrylessMultiply(
    std::uint32_t reg, const std::uint8_t* p, std::size_t count) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(reg)));
  p += 64;
  count -= 64;

  while (count >= 64) {
    const __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
    const __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
    const __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
    const __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
    x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
    x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
    x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    x2 = _mm_xor_si128(_mm_xor_si128(x2, x6),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    x3 = _mm_xor_si128(_mm_xor_si128(x3, x7),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
    x4 = _mm_xor_si128(_mm_xor_si128(x4, x8),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
    p += 64;
    count -= 64;
  }

  // Fold the lanes into x1 and the remaining blocks of 16 after them.
  x1 = FoldOneBlock(x1, x2, k3k4);
  x1 = FoldOneBlock(x1, x3, k3k4);
  x1 = FoldOneBlock(x1, x4, k3k4);
  while (count >= 16) {
    x1 = FoldOneBlock(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k3k4);
    p += 16;
    count -= 16;
  }

  // 128 bits to 64.
  x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, low32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5k0, 0x00), x2);

  // Barrett reduction to 32 bits.
  x2 = _mm_and_si128(x1, low32);
  x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
  x2 = _mm_and_si128(x2, low32);
  x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool DetectCarrylessMultiply() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
#endif

}  // namespace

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

std::uint32_t Crc32ByTable(const Crc32Table& table, const void* bytes, std::size_t count) {
  return ~UpdateByTable(table, 0xFFFFFFFFu, static_cast<const std::uint8_t*>(bytes), count);
}

bool Crc32HasCarrylessMultiply() {
#ifdef QUILL_CRC32_CLMUL
  static const bool has = DetectCarrylessMultiply();
  return has;
#else
  return false;
#endif
}

std::uint32_t Crc32ByCarrylessMultiply(const Crc32Table& table, const void* bytes,
                                       std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t reg = 0xFFFFFFFFu;
#ifdef QUILL_CRC32_CLMUL
  // Below 64 bytes the four lanes do not fill; the tables take those and the last bytes.
  if (count >= 64) {
    const std::size_t whole = count & ~static_cast<std::size_t>(15);
    reg = UpdateByCarrylessMultiply(reg, p, whole);
    p += whole;
    count -= whole;
  }
#endif
  return ~UpdateByTable(table, reg, p, count);
}

std::uint32_t Crc32(const Crc32Table& table, const void* bytes, std::size_t count) {
  if (count >= 64 && Crc32HasCarrylessMultiply())
    return Crc32ByCarrylessMultiply(table, bytes, count);
  return Crc32ByTable(table, bytes, count);
}

std::uint32_t Crc32(const void* bytes, std::size_t count) {
  static const Crc32Table table;
  return Crc32(table, bytes, count);
}

void Crc32OfEach(const Crc32Table& table, const void* bytes, std::size_t size, std::size_t count,
                 std::uint32_t* crcs) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
#ifdef QUILL_CRC32_CLMUL
  if (size >= 64 && Crc32HasCarrylessMultiply()) {
    const std::size_t whole = size & ~static_cast<std::size_t>(15);
    for (std::size_t i = 0; i < count; ++i, p += size) {
      std::uint32_t reg = UpdateByCarrylessMultiply(0xFFFFFFFFu, p, whole);
      if (size - whole < 4) {
        // A record's last two bytes, say: byte by byte here costs less than the call.
        for (std::size_t j = whole; j < size; ++j)
          reg = (reg >> 8) ^ table[static_cast<std::uint8_t>(reg ^ p[j])];
      } else {
        reg = UpdateByTable(table, reg, p + whole, size - whole);
      }
      crcs[i] = ~reg;
    }
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i, p += size)
    crcs[i] = ~UpdateByTable(table, 0xFFFFFFFFu, p, size);
}

Crc32WithZeros::Crc32WithZeros(const Crc32Table& table, std::size_t zeros) : m_Table(table) {
  for (int k = 0; k < 4; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t reg = b << (8 * k);
      for (std::size_t i = 0; i < zeros; ++i)
        reg = (reg >> 8) ^ table[static_cast<std::uint8_t>(reg)];
      m_aAfterZeros[k][b] = reg;
    }
  }
}

std::uint32_t Crc32WithZeros::operator()(const void* bytes, std::size_t count) const {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t reg = 0xFFFFFFFFu;
#ifdef QUILL_CRC32_CLMUL
  if (count >= 64 && Crc32HasCarrylessMultiply()) {
    const std::size_t whole = count & ~static_cast<std::size_t>(15);
    reg = UpdateByCarrylessMultiply(reg, p, whole);
    p += whole;
    count -= whole;
  }
#endif
  if (count > 0)
    reg = UpdateByTable(m_Table, reg, p, count);
  reg = m_aAfterZeros[0][reg & 0xFF] ^ m_aAfterZeros[1][(reg >> 8) & 0xFF] ^
        m_aAfterZeros[2][(reg >> 16) & 0xFF] ^ m_aAfterZeros[3][reg >> 24];
  return ~reg;
}
