#pragma once
// Little-endian put and get helpers over byte buffers: every stored or sent number goes through
// these, never through a struct's memory.

#include <cstdint>

inline void PutUint8(std::uint8_t* out, std::uint8_t value) {
  out[0] = value;
}

inline void PutUint16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutInt16(std::uint8_t* out, std::int16_t value) {
  PutUint16(out, static_cast<std::uint16_t>(value));
}

inline void PutUint32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  out[2] = static_cast<std::uint8_t>(value >> 16);
  out[3] = static_cast<std::uint8_t>(value >> 24);
}

inline void PutInt32(std::uint8_t* out, std::int32_t value) {
  PutUint32(out, static_cast<std::uint32_t>(value));
}

inline std::uint8_t GetUint8(const std::uint8_t* in) {
  return in[0];
}

inline std::uint16_t GetUint16(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

inline std::int16_t GetInt16(const std::uint8_t* in) {
  return static_cast<std::int16_t>(GetUint16(in));
}

inline std::uint32_t GetUint32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
         (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

inline std::int32_t GetInt32(const std::uint8_t* in) {
  return static_cast<std::int32_t>(GetUint32(in));
}
