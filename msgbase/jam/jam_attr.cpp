#include "msgbase/jam/jam_attr.h"

#include "msgbase/jam/jam_format.h"

namespace {

struct AttrMap {
  uint32_t jam;
  int word;
  uint32_t bit;
};

constexpr AttrMap kMap[] = {
    {JAM_LOCAL, 0, ATTR_LOC},       {JAM_INTRANSIT, 0, ATTR_TRS},   {JAM_PRIVATE, 0, ATTR_PVT},
    {JAM_READ, 0, ATTR_RCV},        {JAM_SENT, 0, ATTR_SNT},        {JAM_KILLSENT, 0, ATTR_KS},
    {JAM_ARCHIVESENT, 0, ATTR_AS},  {JAM_HOLD, 0, ATTR_HLD},        {JAM_CRASH, 0, ATTR_CRA},
    {JAM_IMMEDIATE, 0, ATTR_IMM},   {JAM_DIRECT, 0, ATTR_DIR},      {JAM_GATE, 0, ATTR_ZON},
    {JAM_FILEREQUEST, 0, ATTR_FRQ}, {JAM_FILEATTACH, 0, ATTR_ATT},  {JAM_TRUNCFILE, 0, ATTR_TFS},
    {JAM_KILLFILE, 0, ATTR_KFS},    {JAM_RECEIPTREQ, 0, ATTR_RRQ},  {JAM_CONFIRMREQ, 0, ATTR_CFM},
    {JAM_ORPHAN, 0, ATTR_ORP},      {JAM_LOCKED, 0, ATTR_LOK},      {JAM_DELETED, 1, ATTR1_DEL},
};

}  // namespace

uint32_t jam_attr_from_set(const Attr& set) {
  uint32_t out = 0;
  for (const AttrMap& m : kMap)
    if (set.word[m.word] & m.bit) out |= m.jam;
  return out;
}

namespace {

// The map by stored bit: what it sets in either word, and every bit the map
// touches in either word.
struct ByBit {
  uint32_t word0[32] = {}, word1[32] = {};
  uint32_t mask0 = 0, mask1 = 0, known = 0;
};

constexpr ByBit by_bit() {
  ByBit b;
  for (const AttrMap& m : kMap) {
    int i = 0;
    while (!((m.jam >> i) & 1)) ++i;
    (m.word ? b.word1 : b.word0)[i] |= m.bit;
    (m.word ? b.mask1 : b.mask0) |= m.bit;
    b.known |= m.jam;
  }
  return b;
}

constexpr ByBit kByBit = by_bit();

}  // namespace

void jam_attr_to_set(uint32_t stored, Attr& set) {
  // Every mapped bit is set or cleared; the others stay. Only the stored
  // bits that are set cost a step.
  uint32_t w0 = 0, w1 = 0;
  for (uint32_t v = stored & kByBit.known; v; v &= v - 1) {
    const int i = __builtin_ctz(v);
    w0 |= kByBit.word0[i];
    w1 |= kByBit.word1[i];
  }
  set.word[0] = (set.word[0] & ~kByBit.mask0) | w0;
  set.word[1] = (set.word[1] & ~kByBit.mask1) | w1;
}
