// The diagnostic dump of a stored AdeptXBBS message: its header record and
// its index record as the files hold them, and the header's bytes. Both
// records have fixed sizes and every text is cut to its field, so nothing a
// damaged record claims makes the dump read more.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"

// Everything printed comes from a second KMsg loaded under the same number, so the caller's record
// changes in its text alone. When the area is not open, the method returns before it touches that
// text.
std::vector<std::string> XbbsArea::dump_lines(KMsg* msg) {
  FuncTrackScope track("XbbsMakeDump");
  std::vector<std::string> out;
  if (!data || !data->data.is_open() || !wide || !msg) return out;

  // The caller's old text is released before the load, so a pointer into it must not be used after
  // this call.
  kmsg_free_text(msg->text);
  msg->text = nullptr;
  // Starts zeroed because the result of load() is not looked at: a message that fails to load
  // still gets a dump, with zeros wherever nothing was read.
  uint8_t raw[XBBS_HEADER_SIZE] = {};
  KMsg fresh{};
  fresh.msgno = msg->msgno;
  load(&fresh, 3, raw);
  msg->text = fresh.text;  // the record keeps the stored text
  // The text now belongs to msg. Left in fresh as well, it would be held by two records when fresh
  // is reset at the end.
  fresh.text = nullptr;
  const XbbsHeader h = XbbsHeader::decode(raw);
  uint8_t ib[XBBS_INDEX_SIZE] = {};
  // Message 3 has its record at byte (3 - 1) * 22 = 44. Number 0 is kept out because 0 - 1 would
  // wrap to 4294967295; its index fields print as zeros.
  if (msg->msgno) data->index.read_at(uint64_t(msg->msgno - 1) * XBBS_INDEX_SIZE, ib, sizeof ib);
  const XbbsIndexRec x = XbbsIndexRec::decode(ib);

  out.push_back("Hexdump of AdeptXBBS message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back("Path       : " + base_path());
  // A user not found in Users also shows as 0 here, since user_known is not printed.
  out.push_back(strprintf("UserRecno  : %u (%s)", wide->user_number, kmb_settings.main_user().c_str()));
  out.push_back("");
  out.push_back("Header Record:");
  out.push_back("");
  out.push_back(strprintf("Version    : %u.%u", h.version_major, h.version_minor));
  out.push_back(strprintf("StructLen  : %u", h.struct_len));
  out.push_back("From       : " + h.from);
  out.push_back("To         : " + h.to);
  out.push_back("Subj       : " + h.subject);
  out.push_back("Date       : " + h.date);
  // Arrival bytes 16, 3, 7 print as 2005-3-7, and a message without an arrival date prints as
  // 1989-0-0.
  out.push_back(strprintf("InDate     : %u-%u-%u", h.arrival[0] + 1989u, h.arrival[1], h.arrival[2]));
  out.push_back(strprintf("MsgNum     : %u", h.msgnum));
  out.push_back(strprintf("TimesRead  : %u", h.times_read));
  out.push_back(strprintf("TimeRecv   : %s (%08Xh)", unix_to_iso(h.time_received).c_str(), h.time_received));
  out.push_back(strprintf("Length     : %u", h.text_length));
  out.push_back(strprintf("Start      : %u", h.text_offset));
  out.push_back(strprintf("Extra1,2,3 : %u, %u, %u", h.extra[0], h.extra[1], h.extra[2]));
  out.push_back("OrigAddr   : " + kmb_address_text(h.orig));
  out.push_back("DestAddr   : " + kmb_address_text(h.dest));
  out.push_back(strprintf("Cost       : %u", h.cost));
  out.push_back(strprintf("FFlags     : %u (%04Xh)", h.fflags, h.fflags));
  out.push_back(strprintf("XFlags     : %u (%04Xh)", h.xflags, h.xflags));
  out.push_back(strprintf("IFlags     : %u (%08Xh)", h.iflags, h.iflags));
  out.push_back(strprintf("OFlags     : %u (%08Xh)", h.oflags, h.oflags));
  out.push_back("");
  out.push_back("Index Record:");
  out.push_back("");
  out.push_back(strprintf("CheckSumTo      : %04Xh (%u)", x.to_sum, x.to_sum));
  out.push_back(strprintf("CheckSumFrom    : %04Xh (%u)", x.from_sum, x.from_sum));
  out.push_back(strprintf("CheckSumSubj    : %04Xh (%u)", x.subject_sum, x.subject_sum));
  out.push_back(strprintf("MsgidCrc        : %08Xh (%u)", x.msgid_crc, x.msgid_crc));
  out.push_back(strprintf("MsgidSerialNo   : %08Xh (%u)", x.msgid_serial, x.msgid_serial));
  out.push_back(strprintf("ReplyidCrc      : %08Xh (%u)", x.reply_crc, x.reply_crc));
  out.push_back(strprintf("ReplyidSerialNo : %08Xh (%u)", x.reply_serial, x.reply_serial));
  out.push_back("");
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  // These are the bytes as read, not a new encoding of h, so whatever stands behind the NUL of a
  // text field, which decode drops, can still be seen here.
  kmb_hex_lines(out, raw, sizeof raw, kHexDumpGrouped);
  kmsg_reset(fresh);
  return out;
}

Line* XbbsArea::make_dump_msg(Line** head, KMsg* msg) {
  return kmb_add_lines(head, dump_lines(msg));
}
