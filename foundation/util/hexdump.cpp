/*
 * Formats up to 16 bytes as one line of hex and text through a printf format chosen by layout. The
 * second overload cuts that line to fit a caller's buffer. A custom format is remembered in a
 * static string shared by later calls.
 */
#include "foundation/util/hexdump.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kGrouped[] =
    "%02X%02X %02X%02X %02X%02X %02X%02X  %02X%02X %02X%02X %02X%02X %02X%02X  %s";
const char kBytes[] =
    "%02X %02X %02X %02X  %02X %02X %02X %02X  %02X %02X %02X %02X  %02X %02X %02X %02X   %s";

std::string& custom_format() {
  static std::string format;
  return format;
}

}  // namespace

std::string hex_dump_line(const void* data, size_t n, const char* custom, int layout) {
  if (n > 16) n = 16;
  if (data == nullptr) n = 0;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // Slots past n stay zero, so a short line still prints 16 values, the missing ones as 00 with a
  // dot.
  unsigned v[16] = {};
  char column[17];
  for (size_t i = 0; i < 16; ++i) {
    if (i < n) {
      v[i] = p[i];
      // Replacing control bytes also removes NULs, which would end the text column early.
      column[i] = p[i] < 32 ? '.' : static_cast<char>(p[i]);
    } else {
      column[i] = '.';
    }
  }
  column[16] = '\0';
  const char* format = kBytes;
  if (layout == kHexDumpGrouped) {
    format = kGrouped;
  } else if (layout == kHexDumpCustom) {
    // A null custom reuses the remembered format; an empty one clears it, which brings back
    // kBytes. The format must fit 16 unsigned values followed by one string.
    if (custom != nullptr) custom_format() = custom;
    if (!custom_format().empty()) format = custom_format().c_str();
  }
  char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int len = std::snprintf(buf, sizeof buf, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                          v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], column);
#pragma GCC diagnostic pop
  if (len < 0) return {};
  // snprintf returns the untruncated length, so a 600-character result is cut to the 511
  // characters held in buf.
  return std::string(buf, static_cast<size_t>(len) < sizeof buf ? len : sizeof buf - 1);
}

char* hex_dump_line(char* out, size_t size, const void* data, size_t n, const char* custom,
                    int layout) {
  if (out == nullptr || size == 0) return out;
  std::string line = hex_dump_line(data, n, custom, layout);
  size_t k = line.size() < size - 1 ? line.size() : size - 1;
  std::memcpy(out, line.data(), k);
  out[k] = '\0';
  return out;
}
