// Small value conversions shared by the configuration reader and the
// drivers: the yes/no/ask setting values, hexadecimal and binary number
// texts, the Microsoft Binary Format singles of PCBoard index files, a
// percentage and a rounding to multiples.
#ifndef KTR_FOUNDATION_UTIL_CONVERT_H_
#define KTR_FOUNDATION_UTIL_CONVERT_H_

#include <cstdint>
#include <string>

// The value of a yes/no/ask setting: a leading digit gives the decimal number
// (its digits); otherwise by the first letter, either case: none (empty or
// null text), T or Y 1; A followed by L or S 2 (ASK, ALWAYS); any other A,
// and M, 3 (AUTO, MAYBE); O followed by N 1 (ON); anything else 0 (NO, OFF).
int get_yes_no(const char* text);

// The value of a hexadecimal digit of either case, or -1 for any other
// character.
int hex_digit_value(char c);

// A hexadecimal number: leading characters up to 32 skipped, then hex digits
// of either case as long as they come (32 bits, higher digits wrap). 0 when
// none come. The two names are the same function.
int32_t atox(const char* text);
int32_t xtoi(const char* text);

// The binary digits of value, zero-padded to at least `digits` (0 or more
// than 32 mean all 32); higher 1-bits are always shown.
std::string ltob(uint32_t value, int digits);
// The same into out, which holds at least 33 bytes. Returns out.
char* ltob(char* out, uint32_t value, int digits);

// The whole number of an MBF single: exponent in the top byte (0: the value
// 0), sign bit 23 (ignored), 23 mantissa bits below with the leading 1
// implied. Exact for whole numbers below 2^24; a value too large for 32 bits
// gives INT32_MAX, a fraction below 1 gives 0.
int32_t msbin_to_long(uint32_t mbf);
// The MBF single of a whole number (0 gives 0); exact below 2^24, lower
// mantissa bits lost above. A negative number is stored by its magnitude.
uint32_t long_to_msbin(int32_t value);

// (a - b) * 100 / a to the nearest whole number, halves rounded up; 100 when
// a is 0.
int percent_diff(int32_t a, int32_t b);

// The smallest multiple of b greater than a (b above 0); a itself for a b of
// 0 or less, which has no multiples to offer.
int32_t next_multiple(int32_t a, int32_t b);

#endif  // KTR_FOUNDATION_UTIL_CONVERT_H_
