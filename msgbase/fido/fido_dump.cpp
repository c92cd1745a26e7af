// The diagnostic dump of a stored *.MSG message: every header field as it
// lies in the file, then the header bytes in hex.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "platform/file.h"

// The file is read twice: its raw header bytes here, for the fields and the hex as they lie on
// disk, then the whole message through load_msg, which leaves the text in `msg`. The list stays
// empty when `msg` is null, its number is 0, or either read cannot open the file.
std::vector<std::string> FidoArea::dump_lines(KMsg* msg) {
  std::vector<std::string> out;
  if (!msg || msg->msgno == 0) return out;
  std::string path = msg_path(msg->msgno);
  int fd = FidoTestOpen(path, platform::open_rdonly, kmb_settings.share_mode, false);
  if (fd < 0) return out;
  uint8_t raw[FIDO_HDR_SIZE] = {};
  (void)platform::read_file(fd, raw, sizeof raw);  // a short file shows its missing bytes as 0
  platform::close_file(fd);

  // The number is put back after the reset because load_msg finds the file by it.
  uint32_t number = msg->msgno;
  kmsg_reset(*msg);
  msg->msgno = number;
  if (!load_msg(msg)) return out;

  // Decoded from the raw bytes and not taken from `msg`, since load adds ATTR_LOK and ATTR_UNS to
  // the record's attributes though the file may not hold them. The problem bits are dropped here;
  // load_msg has already reported them.
  FidoMsgHeader h;
  decode_fido_header(raw, sizeof raw, &h);
  out.push_back("Hexdump of Fido/Opus-style message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back("File     : " + path);
  out.push_back(strprintf("From     : %-35.35s", h.from_name.c_str()));
  out.push_back(strprintf("To       : %-35.35s", h.to_name.c_str()));
  out.push_back(strprintf("Subject  : %-72.72s", h.subject.c_str()));
  out.push_back(strprintf("DateTime : %-20.20s", h.date_text.c_str()));
  // In an Opus area the zone and point words hold dates, so an address shows net and node alone.
  if (is_opus()) {
    out.push_back(strprintf("OrigAddr : %u/%u", h.orig_net, h.orig_node));
    out.push_back(strprintf("DestAddr : %u/%u", h.dest_net, h.dest_node));
  } else {
    out.push_back(strprintf("OrigAddr : %u:%u/%u.%u", h.orig_zone, h.orig_net, h.orig_node,
                      h.orig_point));
    out.push_back(strprintf("DestAddr : %u:%u/%u.%u", h.dest_zone, h.dest_net, h.dest_node,
                      h.dest_point));
  }
  out.push_back(strprintf("Reply    : %u  See : %u", h.reply_to, h.next_reply));
  out.push_back(strprintf("TimesRead: %u  Cost: %u", h.times_read, h.cost));
  out.push_back(strprintf("Attr     : %u (%04X)", h.attr, h.attr));
  // With orig_zone 5A21h and dest_zone 3C40h the written stamp shows as 5A213C40h.
  if (is_opus()) {
    out.push_back(strprintf("Written  : %s (%08Xh)", ftn_stamp_to_iso(ftn_stamp{h.opus_written()}).c_str(),
                      h.opus_written()));
    out.push_back(strprintf("Arrived  : %s (%08Xh)", ftn_stamp_to_iso(ftn_stamp{h.opus_arrived()}).c_str(),
                      h.opus_arrived()));
  }
  // load_msg detaches an area that it had to attach itself, so `wide` is tested before use.
  out.push_back(strprintf("UserRecno: %u (%s)", wide ? wide->user_number : 0,
                    kmb_settings.main_user().c_str()));
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  kmb_hex_lines(out, raw, sizeof raw);
  return out;
}

// Null, with `head` left alone, when dump_lines gives nothing. The record in `msg` is reloaded on
// the way.
Line* FidoArea::make_dump_msg(Line** head, KMsg* msg) {
  std::vector<std::string> lines = dump_lines(msg);
  if (lines.empty()) return nullptr;
  return kmb_add_lines(head, lines);
}
