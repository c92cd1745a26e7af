// The diagnostic dump of a stored JAM message: every field of its header,
// its index and last-read records, the base header and its subfields, read
// fresh from the files so that it shows what is stored, not what was loaded.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"

namespace {

// Nothing a damaged header claims makes the dump read more than this.
constexpr uint32_t kDumpCap = 1u << 20;

// Prints the raw value next to the date text, so that a stored value that gives no sensible date
// can still be read.
std::string date_line(const char* label, uint32_t v) {
  return strprintf("%s: %s (%08Xh)", label, unix_to_iso(v).c_str(), v);
}

}  // namespace

// Returns no lines, and leaves `msg` untouched, when the ".jhr" is not open. Otherwise it frees
// msg->text and puts the raw stored body in its place, so a text loaded earlier is gone
// afterwards. Stored lengths are bounded before they size a read, while the fields are printed as
// stored.
std::vector<std::string> JamArea::dump_lines(KMsg* msg) {
  FuncTrackScope track("JamArea::make_dump_msg");
  std::vector<std::string> out;
  if (!data || !data->jhr.is_open()) return out;
  JamSlot& s = *data;
  for (BaseFile* f : {&s.jhr, &s.jdx, &s.jdt}) f->refresh();  // what is stored now

  JamBaseHeader base;
  s.jhr.read_at(0, base.raw.data(), JAM_BASE_HDR_SIZE);
  JamIndexRec rec;
  // A failed read falls back to the default record, whose two fields are JAM_NONE: exists() is
  // then false, no header is read, and the index section prints FFFFFFFFh.
  if (!read_index(msg->msgno, rec)) rec = JamIndexRec{};
  // Zeroed because it is decoded even without an index record; the lengths then come out as 0, so
  // neither subfields nor text are read.
  uint8_t raw[JAM_MSG_HDR_SIZE] = {};
  if (rec.exists()) s.jhr.read_at(rec.hdr_offset, raw, sizeof raw);
  JamMsgHeader h = JamMsgHeader::decode(raw, sizeof raw);

  uint64_t jhr_size = s.jhr.size();
  // Added in 64 bits: an offset of FFFFFFF0h gives 10000003Ch, where a 32-bit sum would wrap to
  // 3Ch and point into the base header.
  uint64_t sf_start = uint64_t(rec.hdr_offset) + JAM_MSG_HDR_SIZE;
  // The comparison guards the unsigned subtraction, which would wrap to a huge room for a header
  // at the end of the file.
  uint64_t sf_room = rec.exists() && sf_start < jhr_size ? jhr_size - sf_start : 0;
  // A SubfieldLen of 500 with 200 bytes left in the file gives 200.
  uint32_t sf_len = uint32_t(std::min<uint64_t>({h.subfield_len, sf_room, kDumpCap}));
  // The spare bytes keep &sf[dpos] inside the vector when the last subfield is empty and dpos
  // equals sf_len.
  std::vector<uint8_t> sf(size_t(sf_len) + 17, 0);
  if (sf_len) s.jhr.read_at(sf_start, sf.data(), sf_len);

  // The raw stored body, without the kludge lines the subfields stand for.
  kmsg_free_text(msg->text);
  msg->text = nullptr;
  uint64_t jdt_size = s.jdt.is_open() ? s.jdt.size() : 0;
  uint64_t txt_room = h.offset < jdt_size ? jdt_size - h.offset : 0;
  uint32_t txt_len = uint32_t(std::min<uint64_t>({h.txt_len, txt_room, kDumpCap}));
  msg->text = kmsg_alloc_text(size_t(txt_len) + 16);
  if (msg->text && txt_len) s.jdt.read_at(h.offset, msg->text, txt_len);

  char sig[5] = {};
  std::memcpy(sig, h.signature, 4);
  // Control characters become dots, but a NUL stays and ends the string, so a regular signature
  // prints as "JAM".
  for (char& c : sig)
    if (c && (unsigned char)c < 32) c = '.';
  out.push_back("Hexdump of JAM message header, subfields and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back("Msgbase       : " + base_path());
  out.push_back(strprintf("Signature     : %s", sig));
  out.push_back(strprintf("Revision      : %u", h.revision));
  out.push_back(strprintf("ReservedWord  : %u", h.reserved_word));
  out.push_back(strprintf("SubfieldLen   : %u", h.subfield_len));
  out.push_back(strprintf("TimesRead     : %u", h.times_read));
  out.push_back(strprintf("MSGIDcrc      : %08Xh", h.msgid_crc));
  out.push_back(strprintf("REPLYcrc      : %08Xh", h.reply_crc));
  out.push_back(strprintf("ReplyTo       : %u", h.reply_to));
  out.push_back(strprintf("Reply1st      : %u", h.reply_1st));
  out.push_back(strprintf("ReplyNext     : %u", h.reply_next));
  out.push_back(date_line("DateWritten   ", h.date_written));
  out.push_back(date_line("DateReceived  ", h.date_received));
  out.push_back(date_line("DateProcessed ", h.date_processed));
  out.push_back(strprintf("MessageNumber : %u", h.message_number));
  out.push_back(strprintf("Attribute     : %08Xh (%sb)", h.attribute, ltob(h.attribute, 0).c_str()));
  out.push_back(strprintf("Attribute2    : %08Xh (%sb)", h.attribute2, ltob(h.attribute2, 0).c_str()));
  out.push_back(strprintf("Offset        : %u", h.offset));
  out.push_back(strprintf("TxtLen        : %u", h.txt_len));
  out.push_back(strprintf("PasswordCRC   : %08Xh", h.password_crc));
  out.push_back(strprintf("Cost          : %u", h.cost));
  out.push_back("");
  out.push_back("Index Record:");
  out.push_back("");
  out.push_back(strprintf("UserCrc       : %08Xh", rec.user_crc));
  out.push_back(strprintf("HeaderOffset  : %08Xh (%u)", rec.hdr_offset, rec.hdr_offset));
  out.push_back("");
  out.push_back("Lastread Record:");
  out.push_back("");
  // These values are the ones the slot holds in memory; no file is read for them here.
  out.push_back(strprintf("Index         : %d", s.lastread_pos));
  out.push_back(strprintf("UserCrc       : %08Xh", s.lastread.user_crc));
  out.push_back(strprintf("UserId        : %08Xh", s.lastread.user_id));
  out.push_back(strprintf("Lastread      : %u", s.lastread.lastread));
  out.push_back(strprintf("Highread      : %u", s.lastread.highread));
  out.push_back("");
  out.push_back("Base Header:");
  out.push_back("");
  out.push_back(date_line("DateCreated   ", base.date_created()));
  out.push_back(strprintf("ModCounter    : %u", base.mod_counter()));
  out.push_back(strprintf("ActiveMsgs    : %u", base.active_msgs()));
  out.push_back(strprintf("PasswordCRC   : %08Xh", base.password_crc()));
  // The stored number, not base(), so that a stored 0 shows as 0 and not as 1.
  out.push_back(strprintf("BaseMsgNum    : %u", base.base_msg_num()));
  out.push_back(strprintf("HighWaterMark : %u", base.high_water_mark()));
  out.push_back("");
  out.push_back("Subfields:");
  out.push_back("");
  kmb_hex_lines(out, sf.data(), sf_len);
  out.push_back("");

  // The same walk as the loader, saying where the stored lengths disagree.
  size_t pos = 0;
  // With sf_len 30 and a first length of 10, the data starts at 8 and the next head at 18. That
  // leaves room for 4 bytes at 26, so a second length of 9 is reported and cut to 4, and pos
  // reaches 30. Each round advances by at least the head, so the loop ends even on zero lengths.
  while (pos < sf_len) {
    if (sf_len - pos < JAM_SUBFIELD_HEAD) {
      out.push_back(strprintf("Error: SubfieldHdr at pos %u exceeds SubfieldLen (%u)!", unsigned(pos),
                        h.subfield_len));
      break;
    }
    uint16_t lo = get_le16(&sf[pos]);
    uint32_t len = get_le32(&sf[pos + 4]);
    size_t dpos = pos + JAM_SUBFIELD_HEAD;
    uint32_t room = uint32_t(sf_len - dpos);
    if (len > room) {
      out.push_back(strprintf("Error: SubfieldData at pos %u is too long (%u)!  Cut to %u.",
                        unsigned(dpos), len, room));
      len = room;
    }
    int shown = int(std::min<uint32_t>(len, 60));
    // Shown as the text it stands for: up to a NUL, padded with blanks.
    std::string text(reinterpret_cast<const char*>(&sf[dpos]), size_t(shown));
    // `len` is the length after any cut; the stored one is in the error line before it. Data of
    // "ab", a NUL and "cd" prints as "ab" and three blanks.
    out.push_back(strprintf("%05u [%3u]: \"%-*.*s\"", lo, len, shown, shown, text.c_str()));
    pos = dpos + len;
  }
  if (sf_len < h.subfield_len)
    out.push_back(strprintf("Error: SubfieldLen (%u) runs past the end of the file; %u bytes shown.",
                      h.subfield_len, sf_len));

  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  kmb_hex_lines(out, raw, sizeof raw);
  return out;
}

// Hands the dump to kmb_add_lines and returns its result; msg->text is replaced on the way, as
// dump_lines does.
Line* JamArea::make_dump_msg(Line** head, KMsg* msg) {
  return kmb_add_lines(head, dump_lines(msg));
}
