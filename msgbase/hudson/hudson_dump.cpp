// The diagnostic dump of a Hudson or Kestbase message: the stored header
// record, the information record and the user's last-read pointers.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/util/convert.h"
#include "foundation/util/func_track.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/hudson/hudson_internal.h"

// Loads the message with its text through load(), which also fills raw with the stored header
// record, then builds the report from three sources: names and subject from the loaded KMsg, the
// other header fields decoded again from raw, and the base totals and last-read pointers from the
// shared state. The load writes into msg, so the caller's message is refreshed as a side effect. A
// null message, a failed load or a missing base gives an empty list instead of a partial report.
std::vector<std::string> HudsonArea::dump_lines(KMsg* msg) {
  FuncTrackScope track(hudson::tn(L, "HudsMakeDump", "KestMakeDump"));
  std::vector<std::string> out;
  std::vector<uint8_t> raw;
  if (!msg || !load(msg, true, &raw) || !data) return out;
  const HudsWide& w = *data;
  HudsHeader h = HudsHeader::decode(L, raw.data());
  std::string date = huds_counted(h.date.data(), h.date.size(), 8);
  std::string time = huds_counted(h.time.data(), h.time.size(), 5);

  out.push_back(std::string("Hexdump of ") + L.format + " message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back("Msgbase   : " + w.base_path);
  out.push_back(strprintf("BoardNo   : %u", board));
  out.push_back(strprintf("From      : %-35.35s", msg->from_name));
  out.push_back(strprintf("To        : %-35.35s", msg->to_name));
  out.push_back(strprintf("Subject   : %-72.72s", msg->subject));
  out.push_back(strprintf("DateTime  : %8.8s %5.5s", date.c_str(), time.c_str()));
  out.push_back(strprintf("OrigAddr  : %u:%u/%u", h.orig_zone, h.orig_net, h.orig_node));
  out.push_back(strprintf("DestAddr  : %u:%u/%u", h.dest_zone, h.dest_net, h.dest_node));
  out.push_back(strprintf("Reply     : %u", h.prev_reply));
  out.push_back(strprintf("See       : %u", h.next_reply));
  out.push_back(strprintf("TimesRead : %u", h.times_read));
  out.push_back(strprintf("Cost      : %u", h.cost));
  // The decoded attribute is a single byte in both layouts, so two hex digits and eight binary
  // digits show it whole.
  out.push_back(strprintf("MsgAttr   : %02Xh (%sb)", h.msg_attr, ltob(h.msg_attr, 8).c_str()));
  out.push_back(strprintf("NetAttr   : %02Xh (%sb)", h.net_attr, ltob(h.net_attr, 8).c_str()));
  out.push_back(strprintf("Msgno     : %u", h.msgno));
  out.push_back(strprintf("Board     : %u", h.board));
  out.push_back(strprintf("StartRec  : %u", h.start_block));
  out.push_back(strprintf("NumRecs   : %u", h.blocks));
  out.push_back(strprintf("UserRecno : %u (%s)", w.user_number, kmb_settings.main_user().c_str()));
  out.push_back("");
  out.push_back("Dump of " + L.file("MSGINFO") + ":");
  out.push_back("");
  const HudsInfo& info = w.base_info;
  out.push_back(strprintf("Total Active  : %u (%Xh)", info.total, info.total));
  out.push_back(strprintf("Low/High Msgno: %u (%Xh)  %u (%Xh)", info.low, info.low, info.high, info.high));
  // Both layouts have a multiple of ten boards, and HudsInfo::decode sizes active to L.boards, so
  // the inner loop needs no bound of its own. A layout with another count would need one.
  for (uint32_t b = 0; b < L.boards; b += 10) {
    std::string line = strprintf("Board %03u-%03u :", b + 1, b + 10);
    for (uint32_t i = b; i < b + 10; ++i) line += strprintf(" %5u", info.active[i]);
    out.push_back(line);
  }
  out.push_back("");
  out.push_back("Dump of " + L.file("LASTREAD") + ":");
  out.push_back("");
  // Five wide columns to a row: 200 boards give 40 rows and 500 give 100. Entry 0 belongs to board
  // 1.
  for (uint32_t b = 0; b < L.boards; b += 5) {
    std::string line = strprintf("Board %03u-%03u :", b + 1, b + 5);
    for (uint32_t i = b; i < b + 5; ++i) line += strprintf(" %10u", w.lastread_rec[i]);
    out.push_back(line);
  }
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  // The last row is cut to the bytes left: a 187-byte Hudson record ends with 11 bytes at offset
  // 176, a 198-byte Kestbase record with 6 at offset 192.
  for (size_t off = 0; off < raw.size(); off += 16)
    out.push_back(strprintf("%04X   ", unsigned(off)) +
                  hex_dump_line(&raw[off], std::min<size_t>(16, raw.size() - off), nullptr,
                                kHexDumpBytes));
  return out;
}

// A failed load hands an empty list to kmb_add_lines, so no report lines are passed on.
Line* HudsonArea::make_dump_msg(Line** head, KMsg* msg) {
  return kmb_add_lines(head, dump_lines(msg));
}
