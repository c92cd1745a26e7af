// Loading a JAM message into a KMsg: subfields that stand for kludge lines
// become kludge lines again, so the reader sees the same text as for a
// format that keeps its kludges in the body.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/attr.h"
#include "foundation/util/crc.h"
#include "foundation/util/func_track.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_attr.h"

namespace {

// Parses an address subfield into `addr` and its domain into `domain`.
void parse_address(std::string_view text, ftn_addr& addr, char* domain) {
  std::string t(text);
  addr.parse(t.c_str(), domain, FTN_DOMAIN_SIZE);
}

// Appends a kludge line: the control character, the text, a CR.
void add_kludge(std::string& out, const char* name, std::string_view data) {
  out += '\x01';
  out += name;
  out.append(data);
  out += '\r';
}

// Cuts a SEEN-BY or PATH list into lines of at most `width` characters of
// data, breaking at blanks.
void add_wrapped(std::string& out, const char* prefix, std::string_view rest, size_t width) {
  while (rest.size() > width) {
    size_t cut = rest.substr(0, width + 1).rfind(' ');
    if (cut == std::string_view::npos) {
      // One word longer than a line: keep it whole rather than split it.
      cut = rest.find(' ', width);
      if (cut == std::string_view::npos) break;
    }
    out += prefix;
    out.append(rest.substr(0, cut));
    out += '\r';
    rest.remove_prefix(cut + 1);
  }
  out += prefix;
  out.append(rest);
  out += '\r';
}

// The C library's atol on the start of a text, without reading past it.
long leading_number(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  long v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v < 100000000) v = v * 10 + (t[i++] - '0');
  return neg ? -v : v;
}

}  // namespace

int JamArea::load(KMsg* msg, int mode) {
  FuncTrackScope track("JamArea::load");
  if (!data || !data->jhr.is_open()) return 0;
  JamSlot& s = *data;
  if (!s.base.has_signature()) return 0;  // not a JAM base: nothing in it is a message
  JamIndexRec rec;
  if (!read_index(msg->msgno, rec) || !rec.exists()) return 0;
  if (!header_in_file(rec.hdr_offset)) {
    report_damage(file_name(".jdx"), "Message " + std::to_string(msg->msgno) +
                                         " points past the end of " + file_name(".jhr") + ".");
    return 0;
  }
  // The header and, mostly, its subfields, seen where the file's window
  // holds them; they are decoded from there before the file is read again.
  size_t first_got = 0;
  const uint8_t* first = s.jhr.view_at(rec.hdr_offset, JAM_MSG_HDR_SIZE + 2048, &first_got);
  if (first_got < JAM_MSG_HDR_SIZE) first = nullptr;
  JamMsgHeader h;
  if (first) h = JamMsgHeader::decode(first, JAM_MSG_HDR_SIZE);
  if (!first || !h.has_signature()) {
    report_damage(file_name(".jhr"),
                  "The header of message " + std::to_string(msg->msgno) + " has no JAM signature.");
    return 0;
  }

  msg->reply_to = h.reply_to;
  msg->replies[0] = h.reply_1st;
  msg->reply_next = h.reply_next;
  msg->cost = h.cost;
  msg->times_read = h.times_read;
  msg->written = h.date_written;
  msg->arrived = h.date_processed;
  msg->received = h.date_received;
  msg->txt_start = h.offset;
  msg->txt_length = h.txt_len;
  kmsg_set_scratch_u32(*msg, JAM_SCRATCH_SFLEN, h.subfield_len);

  jam_attr_to_set(h.attribute, msg->attr);
  if ((area_kind & (AREA_NET | AREA_ECHO)) && (msg->attr.word[0] & ATTR_LOC) &&
      !(msg->attr.word[0] & ATTR_SNT))
    msg->attr.word[0] |= ATTR_UNS;
  else
    msg->attr.word[0] &= ~ATTR_UNS;

  // The subfields, never more than the file holds.
  uint64_t sf_start = uint64_t(rec.hdr_offset) + JAM_MSG_HDR_SIZE;
  uint64_t room = s.jhr.size() - sf_start;
  uint32_t sf_len = h.subfield_len;
  bool overrun = sf_len > room;
  if (overrun) sf_len = uint32_t(room);
  // Subfields longer than the first look are read on their own.
  std::vector<uint8_t> long_sf;
  const uint8_t* sf = first + JAM_MSG_HDR_SIZE;
  size_t got = 0;
  if (sf_len && first_got >= JAM_MSG_HDR_SIZE + size_t(sf_len)) {
    got = sf_len;
  } else if (sf_len) {
    long_sf.resize(size_t(sf_len) + 1);
    got = s.jhr.read_at(sf_start, long_sf.data(), sf_len);
    sf = long_sf.data();
  }
  // A writer that counts 16-byte heads is no damage, wherever its message
  // stands: the walk ends where its subfields end.
  uint32_t true_len = jam_true_subfield_len(sf, got, h.subfield_len);
  if (true_len < got)
    got = true_len;
  else if (overrun)
    report_damage(file_name(".jhr"), "The subfields of message " + std::to_string(msg->msgno) +
                                         " run past the end of the file.");

  std::string head, tail;
  uint32_t flags_added = 0;
  bool have_orig = false, have_dest = false, intl_done = false;
  bool netmail = area_kind & AREA_NET;
  // The kludge lines are the text's: a header load makes none.
  const bool text = (mode & 3) == 3;
  jam_for_each_subfield(sf, got, [&](const JamSubfield& f) {
    // A subfield's data is a text: some writers count a terminating NUL in
    // DatLen, and a NUL carried into the message text would hide every line
    // after it from the reader.
    std::string_view d = f.data.substr(0, f.data.find('\0'));
    switch (f.lo_id) {
      case JAMSF_OADDRESS:
      case JAMSF_DADDRESS: {
        bool orig = f.lo_id == JAMSF_OADDRESS;
        if (orig ? have_orig : have_dest) break;
        if (orig) {
          parse_address(d, msg->orig, msg->orig_domain);
          msg->orig_stored = msg->orig;
          have_orig = true;
        } else {
          parse_address(d, msg->dest, msg->dest_domain);
          msg->dest_stored = msg->dest;
          have_dest = true;
        }
        if (have_orig && have_dest && !intl_done && netmail && text) {
          intl_done = true;
          const ftn_addr& o = msg->orig_stored;
          const ftn_addr& t = msg->dest_stored;
          char line[96];
          std::snprintf(line, sizeof line, "\x01INTL %u:%u/%u %u:%u/%u\r", uint16_t(t.zone),
                        uint16_t(t.net), uint16_t(t.node), uint16_t(o.zone), uint16_t(o.net),
                        uint16_t(o.node));
          head += line;
          if (t.point) {
            std::snprintf(line, sizeof line, "\x01TOPT %u\r", uint16_t(t.point));
            head += line;
          }
          if (o.point) {
            std::snprintf(line, sizeof line, "\x01" "FMPT %u\r", uint16_t(o.point));
            head += line;
          }
        }
        break;
      }
      case JAMSF_SENDERNAME:
        kmsg_copy_field(msg->from_name, sizeof msg->from_name, d.data(), d.size());
        break;
      case JAMSF_RECEIVERNAME:
        kmsg_copy_field(msg->to_name, sizeof msg->to_name, d.data(), d.size());
        break;
      case JAMSF_SUBJECT:
        kmsg_copy_field(msg->subject, sizeof msg->subject, d.data(), d.size());
        break;
      case JAMSF_MSGID: {
        if (text) add_kludge(head, "MSGID: ", d);
        kmsg_copy_field(msg->msgid, sizeof msg->msgid, d.data(), d.size());
        msg->msgid_addr.reset();
        if (leading_number(d) != 0) {
          std::string t(d);
          msg->msgid_addr.parse(t.c_str(), msg->orig_domain, sizeof msg->orig_domain);
          if (msg->msgid_addr.net != 0 && msg->orig_stored.net == 0)
            msg->orig_stored = msg->msgid_addr;
        }
        break;
      }
      case JAMSF_REPLYID:
        if (text) add_kludge(head, "REPLY: ", d);
        kmsg_copy_field(msg->replyid, sizeof msg->replyid, d.data(), d.size());
        break;
      case JAMSF_PID:
        if (text) add_kludge(head, "PID: ", d);
        kmsg_copy_field(msg->pid, sizeof msg->pid, d.data(), d.size());
        break;
      case JAMSF_TRACE: if (text) add_kludge(head, "VIA: ", d); break;
      case JAMSF_ENCLFILE: if (text) add_kludge(head, "ENCLFILE: ", d); break;
      case JAMSF_ENCLFILEWALIAS: if (text) add_kludge(head, "ENCLFILEWALIAS: ", d); break;
      case JAMSF_ENCLFREQ: if (text) add_kludge(head, "ENCLFREQ: ", d); break;
      case JAMSF_ENCLFILEWCARD: if (text) add_kludge(head, "ENCLFILEWCARD: ", d); break;
      case JAMSF_ENCLINDIRFILE: if (text) add_kludge(head, "ENCLINDIRFILE: ", d); break;
      case JAMSF_FTSKLUDGE: if (text) add_kludge(head, "", d); break;
      case JAMSF_TZUTCINFO: if (text) add_kludge(head, "TZUTCINFO: ", d); break;
      case JAMSF_FLAGS: {
        if (text) add_kludge(head, "FLAGS ", d);
        std::string t(d);
        // What only the FLAGS text gives is not written into the stored
        // Attribute by a later save: the message stays as it was stored.
        uint32_t before = jam_attr_from_set(msg->attr);
        attr_parse(msg->attr, t.c_str());
        flags_added |= jam_attr_from_set(msg->attr) & ~before & ~h.attribute;
        break;
      }
      case JAMSF_SEENBY2D: if (text) add_wrapped(tail, "SEEN-BY: ", d, 70); break;
      case JAMSF_PATH2D: if (text) add_wrapped(tail, "\x01PATH: ", d, 72); break;
      default: break;
    }
  });

  kmsg_set_scratch_u32(*msg, JAM_SCRATCH_FLAGS_ADDED, flags_added);

  // The reply chain: the first reply's ReplyNext links lead to the others.
  uint32_t next = msg->replies[0];
  for (int k = 1; wide->follow_replies && next && k < 30; ++k) {
    JamIndexRec r;
    if (!read_index(next, r) || !r.exists() || !header_in_file(r.hdr_offset)) break;
    uint8_t b[JAM_MSG_HDR_SIZE] = {};
    s.jhr.read_at(r.hdr_offset, b, sizeof b);
    next = get_le32(b + 32);
    if (!next) break;
    msg->replies[k] = next;
  }

  if (text) {
    uint64_t H = head.size(), T = tail.size(), B = h.txt_len;
    uint64_t cap = uint32_t(kmb_settings.max_msg_size);
    if (H + T + B > cap) B = cap > H + T ? cap - (H + T) : 0;
    bool cut = B < h.txt_len;  // flagged once the body is read (a NUL may cut it too)
    uint64_t jdt_size = s.jdt.size();
    if (uint64_t(h.offset) + h.txt_len > jdt_size && !s.jdt.covers(uint64_t(h.offset) + h.txt_len))
      report_damage(file_name(".jdt"), "The text of message " + std::to_string(msg->msgno) +
                                           " runs past the end of the file.");
    jdt_size = s.jdt.size();
    if (h.offset >= jdt_size)
      B = 0;
    else if (h.offset + B > jdt_size)
      B = jdt_size - h.offset;
    // Room for the line that tells of a cut, known only once the body is read.
    constexpr size_t kNoticeRoom = 128;
    char* text = kmsg_alloc_text(size_t(H + B + kNoticeRoom + T + 256));
    if (!text) {
      kmb_log("! A memory allocation failed (out of memory).");
      return 0;
    }
    std::memcpy(text, head.data(), H);
    size_t body = B ? s.jdt.read_at(h.offset, text + H, size_t(B)) : 0;
    // A NUL inside the body would end the text there, SEEN-BY and PATH
    // lines with it: it is cut there as at the cap.
    if (const void* nul = body ? std::memchr(text + H, '\0', body) : nullptr) {
      body = size_t(static_cast<const char*>(nul) - (text + H));
      cut = true;
    }
    size_t at = H + body;
    // A cut text says so on a line of its own, before the SEEN-BY and PATH
    // lines, which never run into its last line.
    if (cut) {
      if (body && text[at - 1] != '\r') text[at++] = '\r';
      at += size_t(std::snprintf(text + at, kNoticeRoom,
                                 "[Message cut on loading: %u of its %u bytes of text are shown.]\r",
                                 unsigned(body), unsigned(h.txt_len)));
    }
    std::memcpy(text + at, tail.data(), T);
    text[at + T] = '\0';
    msg->text = text;
    // A full save of this text unchanged keeps the stored one (see save).
    if (cut) kmsg_mark_cut(*msg, JAM_SCRATCH_TEXT_LEN, JAM_SCRATCH_TEXT_CRC);
  }
  return 1;
}

int JamArea::load_hdr(KMsg* msg) { return load(msg, 1); }

int JamArea::load_msg(KMsg* msg) { return load(msg, 3); }
