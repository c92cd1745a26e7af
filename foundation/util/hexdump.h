// One line of a hex dump: sixteen byte values and a text column, as the
// diagnostic dumps of the message bases and the allocator show them.
#ifndef KTR_FOUNDATION_UTIL_HEXDUMP_H_
#define KTR_FOUNDATION_UTIL_HEXDUMP_H_

#include <cstddef>
#include <string>

// The layouts: 0 the caller's own format (kept for later calls with layout 0
// that pass none), 1 bytes grouped in pairs, 2 single bytes. A custom format
// takes sixteen unsigned values and then the text column (%s).
inline constexpr int kHexDumpCustom = 0;
inline constexpr int kHexDumpGrouped = 1;
inline constexpr int kHexDumpBytes = 2;

// The line for the first n bytes of data (n is capped at 16; missing
// positions show the value 0 and a '.'). The text column always has 16
// characters: each byte as it is, or '.' for one below 32. An unknown
// layout, or layout 0 without any format given so far, uses layout 2.
std::string hex_dump_line(const void* data, size_t n, const char* custom, int layout);

// The same into out (size bytes, cut and terminated). Returns out.
char* hex_dump_line(char* out, size_t size, const void* data, size_t n, const char* custom,
                    int layout);

#endif  // KTR_FOUNDATION_UTIL_HEXDUMP_H_
