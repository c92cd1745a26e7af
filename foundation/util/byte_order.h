// Fixed-width numbers inside byte buffers: the records of files that other
// programs wrote (message bases, user files, nodelist indexes, our own stored
// blocks) are decoded and encoded field by field through these, never by
// casting a buffer to a struct. Little-endian unless the name says `be`.
// The caller has checked that the bytes lie inside its buffer; no alignment
// is needed. Compilers turn each into one load or store.
#pragma once

#include <cstdint>

inline uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t get_le16s(const uint8_t* p) { return static_cast<int16_t>(get_le16(p)); }
inline uint32_t get_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t get_le32s(const uint8_t* p) { return static_cast<int32_t>(get_le32(p)); }
inline uint16_t get_be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
