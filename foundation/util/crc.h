// Checksums and name hashes over texts: the 16-bit keyword hash under which
// every configuration keyword, command, key and event name is known, the
// CRC-32 that JAM, AdeptXBBS, RemoteAccess and SOUP store, and the Squish
// user-name hash.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ktr_detail {

constexpr std::array<uint16_t, 256> make_crc16_table() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned v = i << 8;
    for (int b = 0; b < 8; ++b) v = (v & 0x8000) ? ((v << 1) ^ 0x1021) : (v << 1);
    t[i] = static_cast<uint16_t>(v);
  }
  return t;
}

constexpr std::array<uint32_t, 256> make_crc32_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    for (int b = 0; b < 8; ++b) v = (v & 1) ? ((v >> 1) ^ 0xEDB88320u) : (v >> 1);
    t[i] = v;
  }
  return t;
}

constexpr unsigned char ascii_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace ktr_detail

// Polynomial 0x1021, most significant bit first: entry i is i * 256 reduced
// eight times (entry 1 is 0x1021).
inline constexpr std::array<uint16_t, 256> crc16_table = ktr_detail::make_crc16_table();

// The reflected table of polynomial 0xEDB88320 (entry 1 is 0x77073096).
inline constexpr std::array<uint32_t, 256> crc32_table = ktr_detail::make_crc32_table();

// The 16-bit name hash. Starting from `start`, each character c (ASCII
// letters upper-cased when `upper`) turns h into
// ((h << 8) ^ table[h >> 8] ^ c) kept to 16 bits. The character enters the
// low byte directly, so a one- or two-character name hashes to its own codes
// ("IF" is 0x4946). Not CRC-16/XMODEM: stored hash tables depend on this form.
// Usable at compile time, so dispatch tables can be written as
// `case keyword_hash("INCLUDE"):`.
constexpr uint16_t strcrc16(std::string_view text, bool upper, uint16_t start) {
  uint16_t h = start;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (upper) c = ktr_detail::ascii_upper(c);
    h = static_cast<uint16_t>((h << 8) ^ crc16_table[h >> 8] ^ c);
  }
  return h;
}

// The keyword hash of a name: strcrc16 upper-cased from 0. This is the value
// under which configuration, key, command, event, colour and language names
// are stored and looked up.
constexpr uint16_t keyword_hash(std::string_view name) { return strcrc16(name, true, 0); }

// CRC-32 over the text from `start` with no final inversion: callers pass
// 0xFFFFFFFF (and the case their format wants) and may chain texts by passing
// one result as the next start. ASCII letters are upper-cased when `upper`.
constexpr uint32_t strcrc32(std::string_view text, bool upper, uint32_t start) {
  uint32_t h = start;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (upper) c = ktr_detail::ascii_upper(c);
    h = (h >> 8) ^ crc32_table[(h ^ c) & 0xFF];
  }
  return h;
}

// The 31-bit user-name hash that Squish indexes store. ASCII letters are
// lower-cased when `lower`. The high bits are ORed back in (not XORed and
// cleared) because that is what existing Squish bases hold.
constexpr uint32_t squish_hash(std::string_view text, bool lower) {
  uint32_t h = 0;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (lower) c = ktr_detail::ascii_lower(c);
    h = (h << 4) + c;
    uint32_t m = h & 0xF0000000u;
    if (m != 0) h = h | (m >> 24) | m;
  }
  return h & 0x7FFFFFFFu;
}
