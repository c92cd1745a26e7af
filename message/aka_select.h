// The user's own address towards a destination, address masks, zone gates,
// and two small record utilities that posting and copying rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/ftn_addr.h"

struct KMsg;

// The index of the first configured own address equal to `addr`, or -1.
int FindAka(const ftn_addr& addr);

// How far `addr` matches `mask`, 0 to 4: 0 when both zones are set, the
// mask's is no "*" and they differ; else 1 when the nets differ, 2 when the
// nodes differ (a "*" in the mask matches anything), else 4 when the points
// agree or the mask's is "*", 3 otherwise.
int MatchAddrLevel(const ftn_addr& mask, const ftn_addr& addr);

// Chooses the own address to write from towards `dest`: the first
// address-match entry whose pattern matches and whose address is one of
// the own addresses; else the own address that matches the destination
// best (earlier ones win ties; those whose net equals the number written
// behind them are passed over); the incoming `addr` is kept when it is an
// own address and matches at least as well. Copies the chosen address into
// `addr` and returns its index (the index of `addr` itself, or 0, when no
// address fits at all; -1 only without any configured address).
int FindBestAka(ftn_addr& addr, const ftn_addr& dest);

// The zone gate of zone `zone` for `dest_zone`: zone:zone/dest_zone.0.
void MakeZoneGateAddr(ftn_addr& out, int16_t zone, int16_t dest_zone);

// Zeroes the reply-to link, the 30 replies and the next-reply link.
void ClearReplyLinks(KMsg& msg);

// The index of the first echo id of `list` equal to `echoid` ignoring case,
// or the size of the list when none is (where the caller appends it).
size_t FindEchoId(const std::vector<std::string>& list, const char* echoid);
