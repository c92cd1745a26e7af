// The diagnostic dump of a stored WildCat! message: the fields of its header
// as read from ".dat" and the header's bytes. The counted strings are shown
// as terminated texts, and the hex lines show them so too; each length byte
// is capped at its field, so a damaged header never makes the dump read
// past it.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/util/byte_order.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/wildcat/wildcat_area.h"

namespace {

// The offsets passed here and to u32 and i32 are fixed places in the 348-byte header. Nothing is
// checked, so the value must end inside `raw`.
uint16_t u16(const uint8_t* raw, size_t off) { return get_le16(raw + off); }
uint32_t u32(const uint8_t* raw, size_t off) { return get_le32(raw + off); }
long i32(const uint8_t* raw, size_t off) { return long(get_le32s(raw + off)); }

std::string stamp(uint32_t seconds) {
  char buf[64] = "";
  format_time(buf, sizeof buf, "%d %b %y  %H:%M:%S", unix_to_tm(seconds));
  return buf;
}

}  // namespace

// Loads the message again into a fresh record and prints that, so the dump shows what ".dat" holds
// and not edits made in `msg`. As a side effect the caller's text is freed and replaced by the
// stored one, or by null when the load fails.
std::vector<std::string> WCatArea::dump_lines(KMsg* msg) {
  FuncTrackScope track("WCatMakeDump");
  std::vector<std::string> out;
  if (!data || !data->dat.is_open() || !wide || !msg) return out;

  kmsg_free_text(msg->text);
  msg->text = nullptr;
  uint8_t raw[WCAT_HEADER_SIZE] = {};
  KMsg fresh{};
  fresh.msgno = msg->msgno;
  // The result is not needed: load copies the header bytes out before it acts on a failed check,
  // so a damaged header is still dumped. For a number missing from the index `raw` stays all zero.
  load(&fresh, 3, raw);
  msg->text = fresh.text;  // the record keeps the stored text
  // The text now belongs to `msg`; without this the reset of `fresh` below would still hold a
  // pointer to it.
  fresh.text = nullptr;

  // Each counted string becomes a terminated text in place.
  for (const WCatStringField& f : kWCatStringFields) {
    // Source and target overlap, hence memmove. In the 71-byte field at 6, a length byte of 5
    // moves the characters to 6..10 and puts the NUL at 11; a length byte of 200 counts as 70,
    // with the NUL at 76, the field's last byte.
    uint8_t* p = raw + f.offset;
    size_t n = std::min<size_t>(p[0], f.size - 1);
    std::memmove(p, p + 1, n);
    p[n] = 0;
  }
  // Works only after the loop above, and only for offsets listed in kWCatStringFields, since just
  // those are terminated.
  auto text = [&](size_t off) { return std::string(reinterpret_cast<const char*>(raw + off)); };

  out.push_back("Hexdump of WildCat! message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back("Path       : " + base_path());
  out.push_back(strprintf("MagicNumber: %08Xh", u32(raw, 0)));
  out.push_back(strprintf("MsgNumber  : %u", u16(raw, 4)));
  out.push_back("Orig       : " + text(6));
  out.push_back("OrigTitle  : " + text(77));
  out.push_back(strprintf("OrigUserID : %ld", i32(raw, 88)));
  out.push_back("Dest       : " + text(92));
  out.push_back("DestTitle  : " + text(163));
  out.push_back(strprintf("DestUserID : %ld", i32(raw, 174)));
  out.push_back("Subject    : " + text(178));
  out.push_back("Network    : " + text(249));
  // The stored words follow in brackets. When the header fails its checks, `fresh.written` stays 0
  // while the words still show what was read.
  out.push_back(strprintf("MsgTime    : %s (%u, %ld)", stamp(fresh.written).c_str(), u16(raw, 258),
                          i32(raw, 260)));
  out.push_back(strprintf("ReadTime   : %s (%u, %ld)", stamp(fresh.received).c_str(), u16(raw, 264),
                          i32(raw, 266)));
  out.push_back(strprintf("mFlags     : %u (%04Xh)", u16(raw, 270), u16(raw, 270)));
  out.push_back(strprintf("Reference  : %u", u16(raw, 272)));
  out.push_back("FidoFrom   : " + kmb_address_text(ftn_addr::decode(raw + 274)));
  out.push_back("FidoTo     : " + kmb_address_text(ftn_addr::decode(raw + 282)));
  out.push_back(strprintf("MsgBytes   : %u", u16(raw, 290)));
  out.push_back("Int.Attach : " + text(292));
  out.push_back("Ext.Attach : " + text(305));
  out.push_back(strprintf("PrevUnread : %u", u16(raw, 318)));
  out.push_back(strprintf("NextUnread : %u", u16(raw, 320)));
  out.push_back(strprintf("FidoFlags  : %u (%04Xh)", u16(raw, 322), u16(raw, 322)));
  out.push_back(strprintf("Cost       : %ld", i32(raw, 324)));
  std::string reserved = "Reserved   :";
  for (size_t i = 328; i < WCAT_HEADER_SIZE; ++i) reserved += strprintf(" %02X", raw[i]);
  out.push_back(reserved);
  out.push_back("");
  out.push_back(strprintf("UserRecno  : %u (%s)", wide->user_number,
                          kmb_settings.main_user().c_str()));
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  kmb_hex_lines(out, raw, sizeof raw, kHexDumpGrouped);
  kmsg_reset(fresh);
  return out;
}

// Replaces msg->text just as dump_lines does; with the area closed there are no lines to add.
Line* WCatArea::make_dump_msg(Line** head, KMsg* msg) {
  return kmb_add_lines(head, dump_lines(msg));
}
