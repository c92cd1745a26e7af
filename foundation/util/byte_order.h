// Little- and big-endian numbers inside byte buffers read from files that
// other programs wrote. The caller has checked that the bytes are there; no
// alignment is needed.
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
