// The diagnostic dump of an Ezycom message: the stored header record field
// by field and as hex lines.
#include <string>
#include <vector>

#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "msgbase/ezycom/ezycom_area.h"

// Reads a message through load, which fills both the KMsg and the untouched record bytes, then
// builds the report lines in memory. Names and subject are printed from the KMsg, while addresses,
// links, attributes, dates and the text's place come from decoding the raw bytes again. A null
// message or a failed load gives an empty list, so a partial report never appears.
std::vector<std::string> EzycomArea::dump_lines(KMsg* msg) {
  std::vector<std::string> out;
  uint8_t raw[EZY_HDR_SIZE] = {};
  if (!msg || !load(msg, KMSG_HDR | KMSG_TXT, raw)) return out;
  EzyHeader h = EzyHeader::decode(raw);
  out.push_back("Hexdump of Ezycom-style message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back(strprintf("Msgbase  : %s", wide->msg_path.c_str()));
  out.push_back(strprintf("BoardNo  : %u", board));
  out.push_back(strprintf("From     : %-35.35s", msg->from_name));
  out.push_back(strprintf("To       : %-35.35s", msg->to_name));
  out.push_back(strprintf("Subject  : %-72.72s", msg->subject));
  // The fields are narrowed to 16 bits so that each argument suits its %u.
  out.push_back(strprintf("Orig     : %u:%u/%u.%u", uint16_t(h.orig.zone), uint16_t(h.orig.net),
                        uint16_t(h.orig.node), uint16_t(h.orig.point)));
  out.push_back(strprintf("Dest     : %u:%u/%u.%u", uint16_t(h.dest.zone), uint16_t(h.dest.net),
                        uint16_t(h.dest.node), uint16_t(h.dest.point)));
  out.push_back(strprintf("Reply    : %u  See : %u", h.prev_reply, h.next_reply));
  out.push_back(strprintf("Cost     : %u", h.cost));
  out.push_back(strprintf("MsgAttr  : %02Xh (%sb)", h.msg_attr, ltob(h.msg_attr, 8).c_str()));
  out.push_back(strprintf("NetAttr  : %02Xh (%sb)", h.net_attr, ltob(h.net_attr, 8).c_str()));
  out.push_back(strprintf("ExtAttr  : %02Xh (%sb)", h.ext_attr, ltob(h.ext_attr, 8).c_str()));
  // The hex values printed are the exchanged stamps, not the stored order: a stored 58215A00h
  // shows as 5A005821h here and in its original byte order in the hex lines below.
  ftn_stamp posted = ezy_to_stamp(h.written), received = ezy_to_stamp(h.received);
  out.push_back(strprintf("PostDate : %s (%08Xh)", ftn_stamp_to_iso(posted).c_str(), posted.raw));
  out.push_back(strprintf("RecvDate : %s (%08Xh)", ftn_stamp_to_iso(received).c_str(), received.raw));
  out.push_back(strprintf("StartPos : %u", h.start));
  out.push_back(strprintf("MsgLength: %u", h.length));
  out.push_back(strprintf("UserRecno: %u (%s)", wide->user_number, kmb_settings.main_user().c_str()));
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  kmb_hex_lines(out, raw, EZY_HDR_SIZE);
  return out;
}

// A message that cannot be loaded passes an empty list on to kmb_add_lines.
Line* EzycomArea::make_dump_msg(Line** head, KMsg* msg) {
  FuncTrackScope track("EzycomMakeDump");
  return kmb_add_lines(head, dump_lines(msg));
}
