/*
 * Converts attribute sets to and from text, stored bytes and the flag words of other formats,
 * mostly by walking tables. Parsing tests each entry of one table against the whole input, so that
 * table's order has no effect; display walks a second table, whose order is the order of the
 * output. The flag conversions use a table the caller passes in. No state is kept between calls.
 */
#include "foundation/util/attr.h"

#include <cstring>

#include "foundation/util/byte_order.h"

namespace {

// `word` indexes Attr::word without a check, so it must be 0 or 1.
struct Keyword {
  const char* name;
  int word;
  uint32_t bit;
};

// Names must be upper case, because the search folds only the text.
constexpr Keyword kKeywords[] = {
    {"PVT", 0, ATTR_PVT},   {"CRA", 0, ATTR_CRA},   {"RCV", 0, ATTR_RCV},   {"SNT", 0, ATTR_SNT},
    {"ATT", 0, ATTR_ATT},   {"TRS", 0, ATTR_TRS},   {"ORP", 0, ATTR_ORP},   {"K/S", 0, ATTR_KS},
    {"LOC", 0, ATTR_LOC},   {"HLD", 0, ATTR_HLD},   {"RSV", 0, ATTR_RSV},   {"FRQ", 0, ATTR_FRQ},
    {"RRQ", 0, ATTR_RRQ},   {"RRC", 0, ATTR_RRC},   {"ARQ", 0, ATTR_ARQ},   {"URQ", 0, ATTR_URQ},
    {"GRP", 0, ATTR_GRP},   {"IMM", 0, ATTR_IMM},   {"DIR", 0, ATTR_DIR},   {"TFS", 0, ATTR_TFS},
    {"KFS", 0, ATTR_KFS},   {"LOK", 0, ATTR_LOK},   {"A/S", 0, ATTR_AS},    {"ZON", 0, ATTR_ZON},
    {"HUB", 0, ATTR_HUB},   {"XMA", 0, ATTR_XMA},   {"CFM", 0, ATTR_CFM},   {"HIR", 0, ATTR_HIR},
    {"COV", 0, ATTR_COV},   {"SIG", 0, ATTR_SIG},   {"LET", 0, ATTR_LET},   {"UNS", 0, ATTR_UNS},
    {"DEL", 1, ATTR1_DEL},  {"NWM", 1, ATTR1_NWM},  {"ROT", 1, ATTR1_ROT},  {"HEX", 1, ATTR1_HEX},
    {"UPD", 1, ATTR1_UPD},  {"TOU", 1, ATTR1_TOU},  {"FMU", 1, ATTR1_FMU},  {"SCN", 1, ATTR1_SCN},
    {"POS", 1, ATTR1_POS},  {"R/O", 1, ATTR1_RO},   {"NOK", 1, ATTR1_NOK},  {"FAX", 1, ATTR1_FAX},
    {"PRN", 1, ATTR1_PRN},
};

// The short words in the fixed order that headers and lists show them in.
constexpr Keyword kDisplay[] = {
    {"DEL ", 1, ATTR1_DEL}, {"Rcv ", 0, ATTR_RCV},  {"Snt ", 0, ATTR_SNT},  {"Uns ", 0, ATTR_UNS},
    {"Imm ", 0, ATTR_IMM},  {"Dir ", 0, ATTR_DIR},  {"Lok ", 0, ATTR_LOK},  {"Tfs ", 0, ATTR_TFS},
    {"Kfs ", 0, ATTR_KFS},  {"Pvt ", 0, ATTR_PVT},  {"Cra ", 0, ATTR_CRA},  {"Loc ", 0, ATTR_LOC},
    {"Hld ", 0, ATTR_HLD},  {"K/s ", 0, ATTR_KS},   {"Frq ", 0, ATTR_FRQ},  {"URq ", 0, ATTR_URQ},
    {"Att ", 0, ATTR_ATT},  {"ARq ", 0, ATTR_ARQ},  {"RRq ", 0, ATTR_RRQ},  {"RRc ", 0, ATTR_RRC},
    {"Trs ", 0, ATTR_TRS},  {"Orp ", 0, ATTR_ORP},  {"A/s ", 0, ATTR_AS},   {"Zon ", 0, ATTR_ZON},
    {"Hub ", 0, ATTR_HUB},  {"Xma ", 0, ATTR_XMA},  {"Cfm ", 0, ATTR_CFM},  {"Hir ", 0, ATTR_HIR},
    {"Cov ", 0, ATTR_COV},  {"Sig ", 0, ATTR_SIG},  {"Let ", 0, ATTR_LET},  {"Fax ", 1, ATTR1_FAX},
    {"Rsv ", 0, ATTR_RSV},  {"Grp ", 0, ATTR_GRP},  {"Scn ", 1, ATTR1_SCN}, {"Prn ", 1, ATTR1_PRN},
};

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-insensitive (ASCII) search for a three-character upper-case keyword.
bool contains_keyword(const char* text, const char* key) {
  const size_t n = std::strlen(key);
  for (; *text != '\0'; ++text) {
    // Every start position is tried, and the NUL test keeps the compare inside the text: "PV"
    // against "PVT" stops at i = 2, short of n = 3.
    size_t i = 0;
    while (i < n && text[i] != '\0' && fold(text[i]) == key[i]) ++i;
    if (i == n) return true;
  }
  return false;
}

}  // namespace

// Matches may overlap: "DIRCV" adds both DIR and RCV, which share the R.
void attr_parse(Attr& set, const char* text) {
  if (text == nullptr) return;
  for (const Keyword& k : kKeywords)
    if (contains_keyword(text, k.name)) set.word[k.word] |= k.bit;
}

// The mask 0x1FFF keeps ATTR1_CUT (0x2000) of the source out; one already set in `dest` stays.
void attr_merge(Attr& dest, const Attr& source) {
  dest.word[0] |= source.word[0];
  dest.word[1] |= source.word[1] & ATTR1_DEFINED;
}

char* attr_text(char* buf, size_t size, const Attr& set) {
  if (buf == nullptr || size == 0) return buf;
  size_t len = 0;
  buf[0] = '\0';
  for (const Keyword& k : kDisplay) {
    if ((set.word[k.word] & k.bit) == 0) continue;
    // One byte stays free for the NUL, and a cut may fall inside a word: with size 6, Pvt and Cra
    // give "Pvt C".
    for (const char* s = k.name; *s != '\0' && len + 1 < size; ++s) buf[len++] = *s;
  }
  while (len > 0 && buf[len - 1] == ' ') --len;
  // Ends the text after the blanks are trimmed; an empty set has len 0 and gives "".
  buf[len] = '\0';
  return buf;
}

std::string attr_text(const Attr& set) {
  char buf[ATTR_TEXT_SIZE];
  return attr_text(buf, sizeof buf, set);
}

void Attr::encode(uint8_t out[8]) const {
  for (int w = 0; w < 2; ++w) put_le32(out + 4 * w, word[w]);
}

Attr Attr::decode(const uint8_t in[8]) {
  Attr a;
  for (int w = 0; w < 2; ++w) a.word[w] = get_le32(in + 4 * w);
  return a;
}

// Entries apply in table order, so when two name the same attribute bit the later one decides,
// even if it clears what the earlier one set.
void attr_take_flags(Attr& set, uint32_t flags, const AttrFlagBit* table, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const AttrFlagBit& f = table[i];
    if (flags & f.flag)
      set.word[f.word] |= f.bit;
    else
      set.word[f.word] &= ~f.bit;
  }
}

// Starts from 0, so stored flags that no entry names are absent from the result.
uint32_t attr_make_flags(const Attr& set, const AttrFlagBit* table, size_t n) {
  uint32_t flags = 0;
  for (size_t i = 0; i < n; ++i)
    if (set.word[table[i].word] & table[i].bit) flags |= table[i].flag;
  return flags;
}
