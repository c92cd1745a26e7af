// Message attribute sets: the stored FTS-0001 bits and the program's own flags.
#ifndef KTR_FOUNDATION_UTIL_ATTR_H
#define KTR_FOUNDATION_UTIL_ATTR_H

#include <cstddef>
#include <cstdint>
#include <string>

// A message attribute set: word[0] carries the FTS-0001 attribute word of
// stored messages in bits 0-15 and further message flags above; word[1] holds
// program-internal flags (ATTR1_*). A plain value type.
struct Attr {
  uint32_t word[2] = {0, 0};

  bool operator==(const Attr&) const = default;

  // The 8-byte little-endian stored form (word 0, then word 1).
  void encode(uint8_t out[8]) const;
  static Attr decode(const uint8_t in[8]);
};

// Word 0.
inline constexpr uint32_t ATTR_PVT = 0x1;
inline constexpr uint32_t ATTR_CRA = 0x2;
inline constexpr uint32_t ATTR_RCV = 0x4;
inline constexpr uint32_t ATTR_SNT = 0x8;
inline constexpr uint32_t ATTR_ATT = 0x10;
inline constexpr uint32_t ATTR_TRS = 0x20;
inline constexpr uint32_t ATTR_ORP = 0x40;
inline constexpr uint32_t ATTR_KS = 0x80;  // kill/sent
inline constexpr uint32_t ATTR_LOC = 0x100;
inline constexpr uint32_t ATTR_HLD = 0x200;
inline constexpr uint32_t ATTR_RSV = 0x400;
inline constexpr uint32_t ATTR_FRQ = 0x800;
inline constexpr uint32_t ATTR_RRQ = 0x1000;
inline constexpr uint32_t ATTR_RRC = 0x2000;
inline constexpr uint32_t ATTR_ARQ = 0x4000;
inline constexpr uint32_t ATTR_URQ = 0x8000;
inline constexpr uint32_t ATTR_GRP = 0x10000;
inline constexpr uint32_t ATTR_IMM = 0x20000;
inline constexpr uint32_t ATTR_DIR = 0x40000;
inline constexpr uint32_t ATTR_TFS = 0x80000;
inline constexpr uint32_t ATTR_KFS = 0x100000;
inline constexpr uint32_t ATTR_LOK = 0x200000;
inline constexpr uint32_t ATTR_AS = 0x400000;  // archive/sent
inline constexpr uint32_t ATTR_ZON = 0x800000;
inline constexpr uint32_t ATTR_HUB = 0x1000000;
inline constexpr uint32_t ATTR_XMA = 0x2000000;
inline constexpr uint32_t ATTR_CFM = 0x4000000;
inline constexpr uint32_t ATTR_HIR = 0x8000000;
inline constexpr uint32_t ATTR_COV = 0x10000000;
inline constexpr uint32_t ATTR_SIG = 0x20000000;
inline constexpr uint32_t ATTR_LET = 0x40000000;
inline constexpr uint32_t ATTR_UNS = 0x80000000;

// Word 1.
inline constexpr uint32_t ATTR1_DEL = 0x1;
inline constexpr uint32_t ATTR1_NWM = 0x2;
inline constexpr uint32_t ATTR1_ROT = 0x4;
inline constexpr uint32_t ATTR1_HEX = 0x8;
inline constexpr uint32_t ATTR1_UPD = 0x10;
inline constexpr uint32_t ATTR1_TOU = 0x20;
inline constexpr uint32_t ATTR1_FMU = 0x40;
inline constexpr uint32_t ATTR1_SCN = 0x80;
inline constexpr uint32_t ATTR1_POS = 0x100;
inline constexpr uint32_t ATTR1_RO = 0x200;  // read-only
inline constexpr uint32_t ATTR1_NOK = 0x400;
inline constexpr uint32_t ATTR1_FAX = 0x800;
inline constexpr uint32_t ATTR1_PRN = 0x1000;
// Set by a loader that cut the text at the size cap (kmb_settings'
// max_msg_size), or at a NUL inside it: the record holds less text than the
// base. Never stored.
inline constexpr uint32_t ATTR1_CUT = 0x2000;
// Every bit of word 1 that has a name.
inline constexpr uint32_t ATTR1_DEFINED = 0x1FFF;

// Size of a buffer that holds attr_text of any set (every shown bit, 36 words
// of four characters, the last blank cut, plus the NUL).
inline constexpr size_t ATTR_TEXT_SIZE = 145;

// Adds the bit of every attribute keyword ("PVT", "K/S", "DEL", ... of both
// words) that occurs anywhere in `text` as a substring, ignoring ASCII case.
// Nothing is cleared; so "crash" adds CRA and "LOCK" adds LOC. A null text
// adds nothing.
void attr_parse(Attr& set, const char* text);

// Adds every bit of source word 0 and every named bit of source word 1 to
// `dest`.
void attr_merge(Attr& dest, const Attr& source);

// Writes the short display words of the set bits ("Pvt Cra K/s", DEL first,
// in the program's fixed display order) into `buf` of `size` bytes (always
// terminated, cut when too small; ATTR_TEXT_SIZE always suffices), without a
// trailing blank. Word-1 bits without a display word are never shown.
// Returns `buf`.
char* attr_text(char* buf, size_t size, const Attr& set);
std::string attr_text(const Attr& set);

// One bit of a format's stored flag word and the attribute it stands for:
// the message bases keep flags of their own beside the FTS-0001 word.
struct AttrFlagBit {
  uint32_t flag;  // the stored bit
  int word;       // 0 or 1: the Attr word of `bit`
  uint32_t bit;
};

// For each of the `n` entries of `table`, sets or clears its attribute bit
// by its flag in `flags`; attributes no entry names are left alone.
void attr_take_flags(Attr& set, uint32_t flags, const AttrFlagBit* table, size_t n);
// The stored flags of the entries whose attribute bits are set.
uint32_t attr_make_flags(const Attr& set, const AttrFlagBit* table, size_t n);

#endif  // KTR_FOUNDATION_UTIL_ATTR_H
