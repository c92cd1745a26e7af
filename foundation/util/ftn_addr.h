// FidoNet-technology address zone:net/node.point, with wildcards.
#ifndef KTR_FOUNDATION_UTIL_FTN_ADDR_H
#define KTR_FOUNDATION_UTIL_FTN_ADDR_H

#include <cstddef>
#include <cstdint>
#include <string>

// A FidoNet address: four signed 16-bit fields in the order zone, net, node,
// point, the layout that message bases and the compiled configuration store.
// Any field may hold FTN_ANY (-2, written "*") or FTN_UNKNOWN (-3, written
// "?"). An address whose net is 0 is empty. Domains are not part of the value:
// the operations that handle one take a separate caller-owned text buffer
// (callers use FTN_DOMAIN_SIZE bytes).
//
// A plain value type: trivially copyable, no resources.
struct ftn_addr {
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
  int16_t point = 0;

  // Stores the four fields.
  void set(int16_t zone, int16_t net, int16_t node, int16_t point);
  // Copies the four fields of `other`.
  void copy(const ftn_addr& other);
  // Sets all four fields to `value` (FTN_ANY makes an address that matches
  // everything as a pattern).
  void set_all(int16_t value);
  // All four fields 0.
  void reset();
  // True when net is 0: such an address formats as the empty text.
  bool empty() const { return net == 0; }

  // Parses an address out of `text` over the existing fields: parts the text
  // does not give keep their values, except that a zone without net or node,
  // and a node without point, fill the rest in (0, or "*" after a "*").
  // Accepts "1:234/56.7", "234/56", "56", ".5", "1:*", "dom#1:2/3",
  // "1:2/3@dom". Parsing stops at the end of the text or at the first byte up
  // to 32; a text starting with '<' changes nothing. When `domain` is not null
  // the domain found is copied into it (at most `domain_size` - 1 bytes, always
  // terminated); a parsed zone without a domain clears it.
  // Returns `domain` when one was given, else an empty text; never null.
  const char* parse(const char* text, char* domain = nullptr, size_t domain_size = 0);
  // reset(), then parse().
  const char* reset_parse(const char* text, char* domain = nullptr, size_t domain_size = 0);

  // Reads one field from the start of `text`: "*" gives FTN_ANY, "?" gives
  // FTN_UNKNOWN, a leading digit gives the decimal number up to the first
  // non-digit, kept to its low 16 bits. Anything else leaves `field` as it is
  // and returns false.
  static bool parse_part(int16_t& field, const char* text);

  // 0 when all four fields are equal; otherwise +-1 (zone), 2 (net), 3 (node)
  // or 4 (point) for the first field that differs, negative when a's field is
  // smaller. Fields compare as unsigned 16-bit numbers, so "*" and "?" sort
  // above every real number.
  static int compare(const ftn_addr& a, const ftn_addr& b);

  // True when every field of `pattern` equals the address's field or is
  // FTN_ANY. FTN_UNKNOWN in the pattern matches only FTN_UNKNOWN.
  static bool match(const ftn_addr& address, const ftn_addr& pattern);

  // Formats the address into `buf` (`size` bytes, always terminated, cut when
  // too small): "zone:net/node.point", the zone part only when the zone is not
  // 0, the point part only when the point is not 0, "*" and "?" for the
  // wildcards, other numbers as unsigned 16-bit values; the empty text when
  // net is 0. With kind FTN_DOMAIN_FRONT and a non-empty `domain` the domain
  // and '#' come first; with FTN_DOMAIN_BEHIND an at-sign and the domain
  // follow; any other kind writes no domain. Returns `buf`.
  char* make_string(char* buf, size_t size, const char* domain = nullptr, int kind = 0) const;
  // The same text as a string.
  std::string make_string(const char* domain = nullptr, int kind = 0) const;

  // The 8-byte little-endian stored form (zone, net, node, point).
  void encode(uint8_t out[8]) const;
  static ftn_addr decode(const uint8_t in[8]);

  bool operator==(const ftn_addr&) const = default;
};

inline constexpr int16_t FTN_ANY = -2;
inline constexpr int16_t FTN_UNKNOWN = -3;

// Kinds of make_string.
inline constexpr int FTN_DOMAIN_NONE = 0;
inline constexpr int FTN_DOMAIN_FRONT = 1;   // "domain#1:2/3"
inline constexpr int FTN_DOMAIN_BEHIND = 2;  // "1:2/3@domain"

// Domain buffers that callers hand to parse (40 characters and the NUL).
inline constexpr size_t FTN_DOMAIN_SIZE = 41;
// Enough for any address without a domain ("65535:65535/65535.65535").
inline constexpr size_t FTN_ADDR_TEXT_SIZE = 24;
// Enough for any address with a domain that fits FTN_DOMAIN_SIZE.
inline constexpr size_t FTN_ADDR_DOMAIN_TEXT_SIZE = FTN_ADDR_TEXT_SIZE + FTN_DOMAIN_SIZE;

#endif  // KTR_FOUNDATION_UTIL_FTN_ADDR_H
