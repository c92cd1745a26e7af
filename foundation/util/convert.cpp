/*
 * Converts setting texts, digit strings and packed floats with plain digit and bit arithmetic. The
 * functions keep no state and report no errors: unusable input gives a fixed default, and several
 * results are capped at INT32_MAX.
 */
#include "foundation/util/convert.h"

#include <cmath>
#include <cstring>

namespace {

char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int get_yes_no(const char* text) {
  if (text == nullptr || *text == '\0') return 1;
  if (*text >= '0' && *text <= '9') {
    int64_t v = 0;
    // Testing the cap after each digit keeps v far below the 64-bit limit, however long the
    // number.
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
      v = v * 10 + (*p - '0');
      if (v > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int>(v);
  }
  char first = up(text[0]);
  // text[0] is not NUL here, so text[1] is readable; a lone "A" gives 3.
  char second = up(text[1]);
  switch (first) {
    case 'T':
    case 'Y':
      return 1;
    case 'A':
      return (second == 'L' || second == 'S') ? 2 : 3;
    case 'M':
      return 3;
    case 'O':
      return second == 'N' ? 1 : 0;
    default:
      return 0;
  }
}

int32_t atox(const char* text) {
  if (text == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && *p <= 32) ++p;
  uint32_t v = 0;
  // Stops at the first non-digit, so "0x1F" gives 0; "123456789" keeps the low 32 bits,
  // 0x23456789.
  for (int d; (d = hex_digit_value(static_cast<char>(*p))) >= 0; ++p) v = (v << 4) | static_cast<uint32_t>(d);
  return static_cast<int32_t>(v);
}

int32_t xtoi(const char* text) { return atox(text); }

std::string ltob(uint32_t value, int digits) {
  if (digits <= 0 || digits > 32) digits = 32;
  int width = digits;
  // Widens to the highest 1-bit beyond `digits`: value 5 with 2 digits gives "101".
  for (int bit = 31; bit >= digits; --bit) {
    if (value & (uint32_t{1} << bit)) {
      width = bit + 1;
      break;
    }
  }
  std::string out;
  for (int bit = width - 1; bit >= 0; --bit) out += (value & (uint32_t{1} << bit)) ? '1' : '0';
  return out;
}

char* ltob(char* out, uint32_t value, int digits) {
  std::string s = ltob(value, digits);
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

int32_t msbin_to_long(uint32_t mbf) {
  int exponent = static_cast<int>(mbf >> 24);
  if (exponent == 0) return 0;
  uint64_t mantissa = (mbf & 0x7FFFFF) | 0x800000;
  // Right shift that turns the 24-bit mantissa into a whole number: 1.0 has exponent 129, so
  // 0x800000 >> 23 gives 1.
  int shift = 152 - exponent;
  if (shift >= 24) return 0;
  if (shift <= -8) return INT32_MAX;  // 2^31 and above
  uint64_t v = shift >= 0 ? mantissa >> shift : mantissa << -shift;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

uint32_t long_to_msbin(int32_t value) {
  // Unsigned negation also handles INT32_MIN, whose magnitude does not fit in int32_t.
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (v == 0) return 0;
  int top = 31;
  while (!(v & (uint32_t{1} << top))) --top;
  uint32_t below = v & ((uint32_t{1} << top) - 1);
  uint32_t mantissa = top <= 23 ? below << (23 - top) : below >> (top - 23);
  // For 10, top is 3 and below is 2, giving exponent 132, mantissa 0x200000 and the result
  // 0x84200000.
  return (static_cast<uint32_t>(129 + top) << 24) | (mantissa & 0x7FFFFF);
}

int percent_diff(int32_t a, int32_t b) {
  if (a == 0) return 100;
  double x = (static_cast<double>(a) - static_cast<double>(b)) * 100.0 / static_cast<double>(a);
  // Floor sends halves upward for negatives too: -2.5 becomes -2.
  return static_cast<int>(std::floor(x + 0.5));
}

int32_t next_multiple(int32_t a, int32_t b) {
  if (b <= 0) return a;
  int64_t sum = static_cast<int64_t>(a) + b;
  int64_t r = sum % b;
  // Makes the remainder non-negative: for a = -7, b = 5 the sum -2 has r = 3, giving -5.
  if (r < 0) r += b;
  int64_t v = sum - r;
  // The capped result need not be a multiple of b.
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(v);
}
