// Little-endian numbers in byte buffers: the stored records of the foreign
// formats are decoded and encoded field by field through these, never by
// casting a buffer to a struct. The caller checks that the bytes lie inside
// its buffer.
#ifndef KTR_FOUNDATION_UTIL_LE_BYTES_H_
#define KTR_FOUNDATION_UTIL_LE_BYTES_H_

#include <cstdint>

inline uint16_t le_get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t le_get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void le_put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

inline void le_put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

#endif  // KTR_FOUNDATION_UTIL_LE_BYTES_H_
