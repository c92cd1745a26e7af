#include "msgbase/jam/jam_attr.h"

#include "msgbase/jam/jam_format.h"

namespace {

struct AttrMap {
  uint32_t jam;
  int word;
  uint32_t bit;
};

const AttrMap kMap[] = {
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

void jam_attr_to_set(uint32_t stored, Attr& set) {
  for (const AttrMap& m : kMap) {
    if (stored & m.jam)
      set.word[m.word] |= m.bit;
    else
      set.word[m.word] &= ~m.bit;
  }
}
