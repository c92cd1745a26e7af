// Saving a KMsg into a JAM base: the fixed header, the subfields built from
// the record and from the kludge lines of its text, the index record, the
// body and the base header; and the export list line for local unsent mail.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/crc.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/msg_lines.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_attr.h"
#include "msgbase/save_journal.h"
#include "platform/file.h"

using namespace msg_lines;

namespace {

// Kludges that the loader makes out of typed subfields; a save gives them
// their own kinds back, so other readers still find them where they put them.
struct TypedKludge {
  const char* name;  // after the control character
  uint16_t lo_id;
};
const TypedKludge kTypedKludges[] = {
    {"ENCLFILE: ", JAMSF_ENCLFILE},         {"ENCLFILEWALIAS: ", JAMSF_ENCLFILEWALIAS},
    {"ENCLFREQ: ", JAMSF_ENCLFREQ},         {"ENCLFILEWCARD: ", JAMSF_ENCLFILEWCARD},
    {"ENCLINDIRFILE: ", JAMSF_ENCLINDIRFILE}, {"TZUTCINFO: ", JAMSF_TZUTCINFO},
};

// Subfield kinds the loader turns into record fields or text lines; every
// other kind is carried over unchanged by a full save.
bool shown_kind(uint16_t lo_id) {
  return lo_id <= JAMSF_ENCLINDIRFILE || (lo_id >= JAMSF_FTSKLUDGE && lo_id <= JAMSF_TZUTCINFO);
}

// Attribute bits a save writes itself; the others of a stored header are
// another program's and stay.
constexpr uint32_t kTypeBits = JAM_TYPELOCAL | JAM_TYPEECHO | JAM_TYPENET;

// Parses the word at the start of `text` into `addr`, keeping its point.
void parse_keep_point(ftn_addr& addr, const char* text) {
  int16_t point = addr.point;
  std::string word(text);
  size_t end = word.find_first_of(" \t");
  if (end != std::string::npos) word.resize(end);
  addr.parse(word.c_str());
  addr.point = point;
}

int16_t leading_int(const char* text) { return int16_t(std::atoi(text)); }

// A failed write is reported, never passed over: the message is not saved.
void report_write_error(const std::string& file) {
  int e = errno;
  kmb_log("! A JAM msgbase file could not be written.");
  kmb_log(": " + file + ".");
  errno = e;
  save_os_error();
  kmb_log(": " + os_error_text());
}

}  // namespace

int JamArea::save(int mode, KMsg* msg) {
  FuncTrackScope track("JamArea::save");
  if (!data || !data->jhr.is_open() || !wide) return 0;
  JamSlot& s = *data;
  if (s.read_only) {
    kmb_report_read_only("! A JAM msgbase file could not be written.", file_name(".jhr"), s.read_only);
    return 0;
  }
  if (s.damaged) {
    kmb_log("! A message was not saved: the JAM msgbase " + base_path() + " is damaged.");
    return 0;
  }
  bool took_lock = !s.locked;
  if (took_lock) lock();
  if (!s.jhr.is_open() || (kmb_settings.locking && !s.locked)) return 0;  // the lock was given up
  if (s.damaged) {
    if (took_lock) unlock();
    kmb_log("! A message was not saved: the JAM msgbase " + base_path() + " is damaged.");
    return 0;
  }
  int result = 0;
  const uint32_t base = s.base.base();
  const uint64_t jdx_size = s.jdx.size();
  const uint64_t jhr_size = s.jhr.size();

  uint32_t offset = msg->txt_start;
  uint32_t txt_len = msg->txt_length;
  uint32_t stored_len = msg->txt_length;
  uint32_t sf_len = kmsg_scratch_u32(*msg, JAM_SCRATCH_SFLEN);
  const bool with_text = msg->text && (mode & KMSG_TXT);
  // A text that was cut on loading and comes back unchanged is no new text:
  // the stored one, longer than what was shown, stays.
  const bool keep_body = with_text && !(mode & KMSG_NEW) &&
                         kmsg_cut_text_kept(*msg, JAM_SCRATCH_TEXT_LEN, JAM_SCRATCH_TEXT_CRC);

  // The lines of the text (the copy is cut in place by the splitter).
  std::vector<char> copy;
  line_table lines(kmb_settings.keep_soft_cr ? '\r' : '\n');
  if (with_text) {
    size_t n = std::strlen(msg->text);
    copy.assign(msg->text, msg->text + n + 1);
    line_table_split(lines, copy.data(), n);
    txt_len = uint32_t(line_table_classify(lines));
  }

  // Where the message goes, and what it replaces.
  uint32_t number;
  uint64_t hdr_pos;
  uint64_t old_pos = 0;
  bool old_deleted = false;
  bool have_old = false;
  JamMsgHeader old;
  if (mode & KMSG_NEW) {
    if (uint64_t(base) + jdx_size / JAM_IDX_SIZE > 0xFFFFFFFFull) {
      report_damage(file_name(".jdx"), "The index runs past the highest message number.");
      if (took_lock) unlock();
      return 0;
    }
    number = base + uint32_t(jdx_size / JAM_IDX_SIZE);
    hdr_pos = jhr_size;
    if (!with_text) {
      // Nothing follows a new header saved without its text. Lengths left in
      // the record by an earlier load would claim the next message's header
      // as subfields and its body as this one's text.
      sf_len = 0;
      txt_len = 0;
    }
  } else {
    number = msg->msgno;
    JamIndexRec rec;
    if (!read_index(number, rec) || !rec.exists()) {
      // The message is gone: nothing to rewrite.
      scan();
      if (took_lock) unlock();
      return 0;
    }
    if (!header_in_file(rec.hdr_offset)) {
      report_damage(file_name(".jdx"), "Message " + std::to_string(number) + " points past the end of " +
                                           file_name(".jhr") + ".");
      if (took_lock) unlock();
      return 0;
    }
    uint8_t raw[JAM_MSG_HDR_SIZE] = {};
    s.jhr.read_at(rec.hdr_offset, raw, sizeof raw);
    old = JamMsgHeader::decode(raw, sizeof raw);
    if (!old.has_signature()) {
      report_damage(file_name(".jhr"),
                    "The header of message " + std::to_string(number) + " has no JAM signature.");
      if (took_lock) unlock();
      return 0;
    }
    have_old = true;
    old_deleted = old.attribute & JAM_DELETED;
    hdr_pos = old_pos = rec.hdr_offset;
    // The text place and, for a header-only save, the subfields and text are
    // taken as stored now, whatever the record was loaded from: another
    // program may have rewritten the message since.
    offset = old.offset;
    stored_len = old.txt_len;
    if (!with_text) {
      sf_len = old.subfield_len;
      txt_len = old.txt_len;
    }
  }
  if (keep_body && have_old) txt_len = stored_len;
  if ((mode & KMSG_NEW) || (with_text && !keep_body && stored_len < txt_len)) offset = uint32_t(s.jdt.size());

  // Subfields are rebuilt only from a text; otherwise the stored ones stay.
  std::string sf;
  // Of the stored subfields: those carried over as they are, and the texts
  // of the generic kludge subfields, whose lines are stored under that kind
  // again (a writer that keeps "FLAGS DIR" as a generic kludge must find it
  // so, and nothing it did not store is read into the attributes).
  std::vector<std::string> carried;
  std::vector<std::string> generic;
  if (with_text && have_old && old.subfield_len) {
    uint64_t start = hdr_pos + JAM_MSG_HDR_SIZE;
    uint64_t room = jhr_size > start ? jhr_size - start : 0;
    uint32_t n = old.subfield_len < room ? old.subfield_len : uint32_t(room);
    std::vector<uint8_t> prev(n + 1);
    size_t got = n ? s.jhr.read_at(start, prev.data(), n) : 0;
    got = std::min<size_t>(got, jam_true_subfield_len(prev.data(), got, old.subfield_len));
    bool seen_o = false, seen_d = false;
    jam_walk_subfields(prev.data(), got, [&](const JamSubfield& f) {
      if (f.lo_id == JAMSF_FTSKLUDGE && f.hi_id == 0)
        generic.emplace_back(f.data.substr(0, f.data.find('\0')));
      bool keep = !shown_kind(f.lo_id) || f.hi_id != 0;
      if (f.lo_id == JAMSF_OADDRESS) keep = keep || seen_o, seen_o = true;
      if (f.lo_id == JAMSF_DADDRESS) keep = keep || seen_d, seen_d = true;
      if (!keep) return;
      uint8_t head[JAM_SUBFIELD_HEAD];
      put_le16(head, f.lo_id);
      put_le16(head + 2, f.hi_id);
      put_le32(head + 4, uint32_t(f.data.size()));
      carried.emplace_back(reinterpret_cast<const char*>(head), sizeof head);
      carried.back().append(f.data);
    });
  }
  // True (and used up) when `kludge` was stored as a generic kludge.
  auto stored_generic = [&generic](const char* kludge) {
    for (auto it = generic.begin(); it != generic.end(); ++it)
      if (*it == kludge) {
        generic.erase(it);
        return true;
      }
    return false;
  };
  uint32_t flags_now = 0;  // Attribute bits the stored FLAGS subfields give
  if (with_text) {
    for (const line_entry& l : lines.entries) {
      switch (l.line_class) {
        case LINE_INTL: {
          const char* p = l.text + 6;
          while (*p == ' ') ++p;
          parse_keep_point(msg->dest_stored, p);
          while (*p && *p != ' ') ++p;
          while (*p == ' ') ++p;
          parse_keep_point(msg->orig_stored, p);
          break;
        }
        case LINE_FMPT: msg->orig_stored.point = leading_int(l.text + 6); break;
        case LINE_TOPT: msg->dest_stored.point = leading_int(l.text + 6); break;
        case LINE_MSGID:
          msg->msgid_addr.reset_parse(l.text + 8, msg->orig_domain, sizeof msg->orig_domain);
          break;
        default: break;
      }
    }
    char addr[FTN_ADDR_DOMAIN_TEXT_SIZE];
    if (msg->from_name[0]) jam_append_subfield(sf, JAMSF_SENDERNAME, msg->from_name);
    if (msg->orig_stored.net)
      jam_append_subfield(sf, JAMSF_OADDRESS,
                          msg->orig_stored.make_string(addr, sizeof addr, msg->orig_domain,
                                                       FTN_DOMAIN_BEHIND));
    if (msg->to_name[0]) jam_append_subfield(sf, JAMSF_RECEIVERNAME, msg->to_name);
    if (msg->dest_stored.net)
      jam_append_subfield(sf, JAMSF_DADDRESS,
                          msg->dest_stored.make_string(addr, sizeof addr, msg->dest_domain,
                                                       FTN_DOMAIN_BEHIND));
    if (msg->subject[0]) jam_append_subfield(sf, JAMSF_SUBJECT, msg->subject);
    for (const line_entry& l : lines.entries) {
      const char* t = l.text;
      if (l.line_class > LINE_ORIGIN && t[0] == '\x01' && stored_generic(t + 1)) {
        jam_append_subfield(sf, JAMSF_FTSKLUDGE, t + 1);
        continue;
      }
      switch (l.line_class) {
        case LINE_MSGID:
          jam_append_subfield(sf, JAMSF_MSGID, t + 8);
          kmsg_copy_field(msg->msgid, sizeof msg->msgid, t + 8, std::strlen(t + 8));
          break;
        case LINE_REPLY:
          jam_append_subfield(sf, JAMSF_REPLYID, t + 8);
          kmsg_copy_field(msg->replyid, sizeof msg->replyid, t + 8, std::strlen(t + 8));
          break;
        case LINE_PID: jam_append_subfield(sf, JAMSF_PID, t + 6); break;
        case LINE_SEENBY: jam_append_subfield(sf, JAMSF_SEENBY2D, t + 9); break;
        case LINE_KLUDGE_SEENBY: jam_append_subfield(sf, JAMSF_SEENBY2D, t + 10); break;
        case LINE_PATH: jam_append_subfield(sf, JAMSF_PATH2D, t + 7); break;
        case LINE_VIA: jam_append_subfield(sf, JAMSF_TRACE, t + 6); break;
        case LINE_FLAGS: {
          jam_append_subfield(sf, JAMSF_FLAGS, t + 7);
          Attr named{};
          attr_parse(named, t + 7);
          flags_now |= jam_attr_from_set(named);
          break;
        }
        case LINE_CHARSET:
        case LINE_CHRS:
        case LINE_KLUDGE: {
          uint16_t kind = JAMSF_FTSKLUDGE;
          const char* data = t + 1;
          for (const TypedKludge& k : kTypedKludges) {
            size_t n = std::strlen(k.name);
            if (std::strncmp(t + 1, k.name, n) == 0) {
              kind = k.lo_id;
              data = t + 1 + n;
              break;
            }
          }
          jam_append_subfield(sf, kind, data);
          break;
        }
        default: break;
      }
    }
    // Subfields of kinds this program neither shows nor writes (and the
    // further address subfields the loader passes over) belong to whoever
    // wrote them: carry them over.
    for (const std::string& f : carried) sf += f;
    sf_len = uint32_t(sf.size());
  }

  // A header whose subfields change size cannot stay where it is: the old
  // one is left marked deleted and the new one goes to the end.
  bool move = have_old && sf_len != old.subfield_len;
  if (move) hdr_pos = jhr_size;

  JamMsgHeader h;
  if (have_old) {
    // What another program stored and this one does not set stays as it was.
    h.revision = old.revision;
    h.reserved_word = old.reserved_word;
    h.attribute2 = old.attribute2;
    h.password_crc = old.password_crc;
  }
  h.subfield_len = sf_len;
  h.times_read = msg->times_read;
  h.msgid_crc = jam_name_crc(msg->msgid);
  h.reply_crc = jam_name_crc(msg->replyid);
  h.reply_to = msg->reply_to;
  h.reply_1st = msg->replies[0];
  h.reply_next = msg->reply_next;
  h.date_written = msg->written;
  h.date_received = msg->received;
  h.date_processed = msg->arrived;
  h.message_number = number;
  h.attribute = jam_attr_from_set(msg->attr);
  // Bits that only the FLAGS text gave on loading stay out of the Attribute
  // while a FLAGS subfield still names them.
  h.attribute &= ~(kmsg_scratch_u32(*msg, JAM_SCRATCH_FLAGS_ADDED) & (with_text ? flags_now : ~0u));
  if (have_old) h.attribute |= old.attribute & ~(jam_attr_from_set(Attr{{~0u, ~0u}}) | kTypeBits);
  if (area_kind & AREA_NET)
    h.attribute |= JAM_TYPENET;
  else if (area_kind & AREA_ECHO)
    h.attribute |= JAM_TYPEECHO;
  else
    h.attribute |= JAM_TYPELOCAL;
  if (msg->dest.net != 0 && !(msg->dest_stored.zone == msg->dest.zone &&
                               msg->dest_stored.net == msg->dest.net &&
                               msg->dest_stored.node == msg->dest.node &&
                               msg->dest_stored.point == msg->dest.point))
    h.attribute |= JAM_GATE;
  h.offset = offset;
  h.txt_len = txt_len;
  h.cost = msg->cost;

  JamIndexRec idx{jam_name_crc(msg->to_name), uint32_t(hdr_pos)};
  if (mode & KMSG_DELETE) {
    if (!old_deleted && have_old) s.base.set_active_msgs(s.base.active_msgs() - 1);
    idx.user_crc = JAM_NONE;
    if (wide->hard_delete) idx.hdr_offset = JAM_NONE;
  }
  if (hdr_pos > 0xFFFFFFF0ull) {
    kmb_log("! The JAM msgbase " + base_path() + " is full: its header file reached 4 GB.");
    if (took_lock) unlock();
    return 0;
  }

  // Text first, then header and subfields, then the index: a reader that does
  // not lock never finds an index record that points at unwritten data.
  // Every write goes through the journal: a save that cannot finish (a full
  // disk) takes back what it wrote, so no orphan text grows the text file
  // and no header points at half a text.
  bool ok = true;
  BaseSaveJournal journal;
  const JamBaseHeader base_before = s.base;
  if (with_text && !keep_body) {
    std::string body;
    body.reserve(txt_len + 256);
    for (const line_entry& l : lines.entries)
      if (l.line_class <= LINE_ORIGIN) {
        body.append(l.text, size_t(l.length));
        body += '\r';
      }
    if (!journal.write(s.jdt, offset, body.data(), body.size())) {
      report_write_error(file_name(".jdt"));
      ok = false;
    }
  }
  if (ok && move) {
    JamMsgHeader dead = old;
    dead.attribute |= JAM_DELETED;
    dead.txt_len = 0;
    uint8_t raw[JAM_MSG_HDR_SIZE];
    dead.encode(raw);
    if (!journal.write(s.jhr, old_pos, raw, sizeof raw)) {
      report_write_error(file_name(".jhr"));
      ok = false;
    }
  }
  if (ok) {
    std::string rec(JAM_MSG_HDR_SIZE, '\0');
    h.encode(reinterpret_cast<uint8_t*>(rec.data()));
    if (with_text) rec += sf;
    if (!journal.write(s.jhr, hdr_pos, rec.data(), rec.size())) {
      report_write_error(file_name(".jhr"));
      ok = false;
    }
  }
  if (ok) {
    uint8_t raw[JAM_IDX_SIZE];
    idx.encode(raw);
    if (!journal.write(s.jdx, uint64_t(number - base) * JAM_IDX_SIZE, raw, sizeof raw)) {
      report_write_error(file_name(".jdx"));
      ok = false;
    }
  }
  if (ok) {
    if (mode & KMSG_NEW) s.base.set_active_msgs(s.base.active_msgs() + 1);
    s.base.set_mod_counter(s.base.mod_counter() + 1);
    if (!journal.write(s.jhr, 0, s.base.raw.data(), JAM_BASE_HDR_SIZE)) {
      report_write_error(file_name(".jhr"));
      ok = false;
    }
  }
  if (ok) {
    journal.commit();
  } else {
    s.base = base_before;
    if (!journal.undo())
      kmb_log("! What the failed save wrote could not all be taken back: " + base_path() + " may hold part of it.");
  }
  if (ok) {
    result = 1;
    if (mode & KMSG_NEW) {
      msg->msgno = number;
      ++s.new_count;
      if (msgno_list) msgno_list->append(number);
    }
    if ((h.attribute & JAM_LOCAL) && !(h.attribute & JAM_SENT) && (area_kind & (AREA_ECHO | AREA_NET)))
      append_export_list(number);
  }
  if (took_lock) {
    // The message stands in the base; a base header that could not follow
    // (its count and modification counter) is logged.
    if (ok && !s.jhr.write_at(0, s.base.raw.data(), JAM_BASE_HDR_SIZE)) report_write_error(file_name(".jhr"));
    unlock();
  }
  return result;
}

void JamArea::append_export_list(uint32_t number) {
  // The list names the area as the tosser, configured on Linux paths, knows
  // it: the base path through the drive map and separators.
  std::string path = native_path(wide->log_dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += (area_kind & AREA_ECHO) ? "echomail.jam" : "netmail.jam";
  int fd = platform::open_file(path.c_str(),
                               platform::open_wronly | platform::open_creat | platform::open_append,
                               platform::share_deny_none, platform::perm_rw);
  if (fd < 0) return;  // the tosser's scan finds the message without the list
  std::string line = native_path(base_path()) + " " + std::to_string(number) + "\n";
  (void)platform::write_file(fd, line.data(), line.size());  // as above: the scan finds it
  platform::close_file(fd);
}

int JamArea::save_hdr(int mode, KMsg* msg) { return save(mode | KMSG_HDR, msg); }

int JamArea::save_msg(int mode, KMsg* msg) { return save(mode | KMSG_HDR | KMSG_TXT, msg); }

int JamArea::del_msg(KMsg* msg) { return save(KMSG_HDR | KMSG_DELETE, msg); }
