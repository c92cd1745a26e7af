/*
 * Picks which of the user's own addresses a message goes out under. FindBestAka tries the
 * configured address-match entries in order, then scores the own addresses with MatchAddrLevel,
 * while FindAka turns an address back into its index in CFG->aka. The remaining helpers work on
 * their arguments alone and need no configuration.
 */
#include "message/aka_select.h"

#include <cstring>

#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "msgbase/kmsg.h"

int FindAka(const ftn_addr& addr) {
  if (!CFG) return -1;
  for (size_t i = 0; i < CFG->aka.size(); ++i)
    if (ftn_addr::compare(CFG->aka[i].addr, addr) == 0) return static_cast<int>(i);
  return -1;
}

int MatchAddrLevel(const ftn_addr& mask, const ftn_addr& addr) {
  // A zone of 0 on either side passes as unknown. Against the mask 2:10/20.0, the address
  // 2:10/20.7 scores 3, 2:10/30.0 scores 2 and 2:11/20.0 scores 1.
  if (mask.zone != 0 && addr.zone != 0 && mask.zone != FTN_ANY && mask.zone != addr.zone) return 0;
  if (mask.net != FTN_ANY && mask.net != addr.net) return 1;
  if (mask.node != FTN_ANY && mask.node != addr.node) return 2;
  return (mask.point == FTN_ANY || mask.point == addr.point) ? 4 : 3;
}

int FindBestAka(ftn_addr& addr, const ftn_addr& dest) {
  if (!CFG || CFG->aka.empty()) return -1;
  const std::vector<AkaEntry>& akas = CFG->aka;
  for (const AddressMatchEntry& m : CFG->address_matches) {
    if (!ftn_addr::match(dest, m.pattern)) continue;
    const int i = FindAka(m.use);
    if (i < 0) continue;
    addr = akas[static_cast<size_t>(i)].addr;
    return i;
  }
  int candidate = -1;
  int best = 0;
  int noted = -1;
  for (size_t i = 0; i < akas.size(); ++i) {
    const AkaEntry& a = akas[i];
    if (noted < 0 && ftn_addr::compare(a.addr, addr) == 0) noted = static_cast<int>(i);
    if (a.number != 0 && static_cast<uint16_t>(a.addr.net) == a.number) continue;
    const int score = MatchAddrLevel(a.addr, dest);
    // Starting from 0 with a strict comparison keeps an address that scores 0 from becoming the
    // candidate.
    if (score > best) {
      best = score;
      candidate = static_cast<int>(i);
    }
  }
  int result;
  if (candidate < 0) {
    result = noted < 0 ? 0 : noted;
  } else if (FindAka(addr) >= 0 && MatchAddrLevel(addr, dest) >= best) {
    // addr already holds this address, so only its index is needed.
    return FindAka(addr);
  } else {
    result = candidate;
  }
  addr = akas[static_cast<size_t>(result)].addr;
  return result;
}

void MakeZoneGateAddr(ftn_addr& out, int16_t zone, int16_t dest_zone) { out.set(zone, zone, dest_zone, 0); }

void ClearReplyLinks(KMsg& msg) {
  msg.reply_to = 0;
  std::memset(msg.replies, 0, sizeof msg.replies);
  msg.reply_next = 0;
}

size_t FindEchoId(const std::vector<std::string>& list, const char* echoid) {
  for (size_t i = 0; i < list.size(); ++i)
    if (CfgEqualNoCase(list[i].c_str(), echoid)) return i;
  return list.size();
}
