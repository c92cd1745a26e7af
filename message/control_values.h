// The values of recognised control lines and RFC headers: which message
// field each one fills, and the splitter of an RFC-822 address into name and
// address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Line;
struct ReaderMsg;

// Sets line->kludge for a code of the groups 0x1000, 0x2000 and 0x8000 and,
// with `store` 1, copies `value` into the fields of `msg` its keyword fills
// (addresses into the addresses as stored, texts cut to their fields). Every
// value read here is a display value: FLAGS words go into kludge_flags,
// never into the attributes. Returns 1 for a code of those groups, 0
// otherwise (nothing changed).
int StoreFtnKludge(ReaderMsg& msg, Line* line, uint32_t code, const char* value, int store);

// The same for the RFC headers (0x4001 to 0x403D); Reply-To is stored even
// with `store` 0. Returns 0 for any other code.
int StoreRfcHeader(ReaderMsg& msg, Line* line, uint32_t code, const char* value, int store);

// The value of a control line that the formatter wrapped: `first`, then the
// text of each following line as long as the line before it is LINE_WRAP;
// with `blank` a blank between two parts unless the first already ends in
// one. A line that is not LINE_WRAP gives `first` alone.
std::string JoinWrappedValue(const Line* line, const char* first, bool blank);

// Splits an RFC-822 address (text up to the first ',' outside double
// quotes) into its name and address: "addr (name)", "name <addr>" (roles
// swapped when only the other part holds an '@'), anything else wholly the
// address. Both are cut to their buffers (size - 1 characters) and trimmed;
// an address beginning with '@' and holding ':' keeps what follows the first
// ':'; the name loses one pair of enclosing quotes. Returns `name`. The
// text is not changed.
char* ParseInternetAddr(const char* text, char* name, size_t name_size, char* addr, size_t addr_size);
