/*
 * Takes an unpacked packet apart one AREAS line at a time: SoupImporter picks the target area for
 * the line, walks its message file with SoupReader and has ConvertSoupMessage() turn each text
 * into the one ReaderMsg that all messages share. OpenArea holds the single open and locked area
 * between messages, so a run of messages for one area opens it once. Messages that could not be
 * saved are copied into the kept packet before their file is deleted, and that order must stay.
 * finish() has to run after the last line() and before AREAS is deleted, because it writes the
 * list of the kept files.
 */
#include "packets/soup_import.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/control_values.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_id.h"
#include "message/reader_msg.h"
#include "packets/kept_packet.h"
#include "packets/packet_files.h"
#include "packets/packet_runs.h"
#include "packets/qwk_reader.h"
#include "packets/soup_reader.h"
#include "platform/file.h"
#include "platform/path_case.h"
#include "reader/reader_state.h"

namespace {

// AREAS is read into memory whole; one above 4 MiB (4 << 20 = 4194304 bytes) ends the import
// before any message file is touched.
constexpr size_t kAreasMax = 4u << 20;
constexpr size_t kControlLineMax = 16383;
constexpr int32_t kNoticeMs = 10000;

// The case of a name in AREAS may differ from the name on disk, so the packet's files are looked
// up through this before they are tested, opened or deleted.
std::string on_disk(const std::string& path) { return platform::resolve_path_case(native_path(path)); }

// The loop variable is unsigned so that bytes from 0x80 up are kept; as signed chars they would
// compare below ' ' and be lost. Tabs are dropped too ("a\tb" gives "ab"), which is why header
// lines pass through tabs_to_blanks() first.
std::string clean(const std::string& value) {
  std::string s;
  for (unsigned char c : value)
    if (c >= ' ' && c != 0x7F) s += static_cast<char>(c);
  return s;
}

bool no_msgid(const std::string& id) { return strnicmpw("<NOMSGID_", id.c_str(), 9) == 0; }

// The length test also protects value_of(), whose substr() would throw on a line shorter than the
// keyword.
bool header_is(const std::string& line, const char* keyword) {
  return strnicmpw(keyword, line.c_str(), std::strlen(keyword)) == 0 && line.size() >= std::strlen(keyword);
}

std::string value_of(const std::string& line, const char* keyword) {
  size_t at = std::strlen(keyword);
  while (at < line.size() && line[at] == ' ') ++at;
  return line.substr(at);
}

// Returns an index into AREAS, not an area id; callers convert it with AREAS.area_id(). An empty
// or unknown echo id and a separator entry all give -1.
int usable_area(const std::string& echoid) {
  if (echoid.empty()) return -1;
  const int i = AREAS.find_echoid(echoid.c_str());
  if (i < 0 || (AREAS.area_at(static_cast<uint32_t>(i))->driver->msgbase_type & MT_SEPARATOR)) return -1;
  return i;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The lines of a message: cut at LF, a CR before the LF dropped, no empty
// piece behind a last LF.
std::vector<std::string> message_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Only one CR goes: "a\r\r\n" leaves "a\r", and the body loop of ConvertSoupMessage() deals
    // with the CR that remains.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    at = end + 1;
  }
  return out;
}

void tabs_to_blanks(std::string& s) {
  for (char& c : s)
    if (c == '\t') c = ' ';
}

// Builds the message's line list line by line.
class LineSink {
 public:
  explicit LineSink(ReaderMsg& msg) : msg_(msg) {}
  void text(const std::string& t) { add(AddLineAt(last_, t.c_str(), 1)); }
  void kludge(const std::string& t) {
    // Control lines are cut to kControlLineMax characters; body lines added by text() are not.
    std::string k = t.size() > kControlLineMax ? t.substr(0, kControlLineMax) : t;
    add(AddKludge(last_, k.c_str(), 1));
  }
  // Until this runs the record has no lines. last_ is the end of the list, so its head is looked
  // up from there; without any line the list is null.
  void finish() { msg_.line_list = last_ ? FirstLine(last_) : nullptr; }

 private:
  void add(Line* l) { last_ = l; }
  ReaderMsg& msg_;
  Line* last_ = nullptr;
};

// The import's one open area: the area the current message goes into is
// opened (and the one open before closed) only when it differs.
class OpenArea {
 public:
  ~OpenArea() { close(); }
  Area* ensure(uint32_t id) {
    if (area_ && area_->driver->area_id == id) {
      // The current area is set even when the area is open already, so that it matches the
      // returned area on both paths.
      AREAS.set_current_id(id);
      return area_;
    }
    close();
    if (AREAS.set_current_id(id) < 0 || !AA) return nullptr;
    area_ = AA;
    reader_area_id = id;
    // A base that cannot be opened takes nothing: its messages are kept.
    if (!AreaOpen(*area_)) {
      area_ = nullptr;
      return nullptr;
    }
    area_->driver->lock();
    AreaResolveSettings(*area_, RESOLVE_PLAIN);
    return area_;
  }
  void close() {
    // With nothing open this does nothing, so line() can call it after each file and the
    // destructor once more. Unlocking comes before closing, the reverse of ensure().
    if (!area_) return;
    area_->driver->unlock();
    AreaClose(*area_);
    area_ = nullptr;
  }

 private:
  Area* area_ = nullptr;
};

class SoupImporter {
 public:
  explicit SoupImporter(const std::string& dir) : dir_(dir), kept_(dir) {}
  void line(const SoupArea& a);
  void finish();
  int files() const { return files_; }
  int saved() const { return saved_; }

 private:
  bool save(const std::string& text, uint32_t target_id, const std::string& name, bool fallback);
  // Keeps a whole message file (and its index) in the kept packet.
  void keep_whole(const SoupArea& a, const std::string& msg_path, const std::string& idx_path, const char* why);
  void damaged(const std::string& path, const std::string& why);

  std::string dir_;
  KeptPacket kept_;
  // Gathers one AREAS line for each file put into the kept packet; finish() writes them out
  // together.
  std::string kept_areas_;
  OpenArea open_;
  ReaderMsg msg_;
  int files_ = 0;
  int saved_ = 0;
  int kept_count_ = 0;
};

void SoupImporter::damaged(const std::string& path, const std::string& why) {
  ReportPacketProblem("SOUP file %s: %s", path.c_str(), why.c_str());
  ShowInfoWindowf(LangText(LANG_SOUP_ERROR), path.c_str());
  kbd_wait_ms(kNoticeMs);
  ShowInfoWindow(nullptr);
}

// Copies the message file as a single piece from 0 to its size, with its index if there is one. A
// failed write leaves both files in place and adds no line to kept_areas_.
void SoupImporter::keep_whole(const SoupArea& a, const std::string& msg_path, const std::string& idx_path,
                              const char* why) {
  kfile f;
  if (f.open(msg_path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) < 0) return;
  FileInput in(f.handle());
  const std::string name = a.prefix + ".MSG";
  bool ok = kept_.write(name, &in, {{std::string(), 0, in.size()}});
  if (ok && !idx_path.empty() && platform::path_exists(idx_path.c_str())) {
    kfile ix;
    if (ix.open(idx_path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) >= 0) {
      FileInput iin(ix.handle());
      ok = kept_.write(a.prefix + ".IDX", &iin, {{std::string(), 0, iin.size()}});
    }
  }
  f.close();
  if (!ok) {
    ReportPacketProblem("SOUP file %s (%s) could not be kept; it stays", msg_path.c_str(), why);
    return;
  }
  // The line is kept with all its fields, and since a.line holds no line end, one is added.
  kept_areas_ += a.line + "\n";
  ++kept_count_;
  ReportPacketProblem("SOUP file %s: %s; it is kept in %s", msg_path.c_str(), why, kept_.folder().c_str());
  force_delete(msg_path.c_str());
  if (!idx_path.empty()) force_delete(idx_path.c_str());
}

// False means that the message is not in any area, and line() then notes its bytes for the kept
// packet. The target is opened first because the conversion needs its address and echo id.
bool SoupImporter::save(const std::string& text, uint32_t target_id, const std::string& name, bool fallback) {
  Area* target = open_.ensure(target_id);
  if (!target) return false;
  const uint32_t goes_to = ConvertSoupMessage(text, msg_, *target, name, fallback);
  // A mailing list may send the message elsewhere. ensure() then closes the target and opens the
  // list's area, and the next message goes back to the target; otherwise this call changes
  // nothing.
  Area* area = open_.ensure(goes_to);
  if (!area) return false;
  BuildRawMsgText(msg_);
  const int written = msg_.text ? AreaSaveMsg(*area, KMSG_NEW, msg_) : 0;
  // The shared record is emptied before the result is looked at, so a failed save leaves nothing
  // behind in it.
  ResetMsg(msg_);
  if (!written) return false;
  area->flags |= AREA_FLAG_GOT_MAIL;
  // The caller raises saved_ only after this returns, hence the + 1.
  SetStatusLinef("%s: %u", area->driver->echo_id().c_str(), static_cast<unsigned>(saved_ + 1));
  return true;
}

void SoupImporter::line(const SoupArea& a) {
  if (a.fields < 3) {
    ReportPacketProblem("SOUP packet %s: the AREAS line \"%s\" has fewer than three fields; passed over", dir_.c_str(),
                        clean(a.line).c_str());
    return;
  }
  // A prefix names files that the import reads and deletes: anything but a
  // bare name would reach files outside the packet.
  if (!IsPlainSoupPrefix(a.prefix)) {
    ReportPacketProblem("SOUP packet %s: the AREAS line \"%s\" names no file of the packet; passed over", dir_.c_str(),
                        clean(a.line).c_str());
    return;
  }
  const SoupKind kind = ParseSoupKind(a.kind);
  const std::string msg_path = on_disk(dir_ + a.prefix + ".MSG");
  const std::string idx_path = kind.has_index ? on_disk(dir_ + a.prefix + ".IDX") : std::string();
  const std::string name = upper(a.name);
  // Mail goes by the configured e-mail area whatever its name is; news goes by its name in upper
  // case. If that finds no area, the default area is tried, and the fallback flag makes the
  // conversion write the name into the message.
  int target = kind.mail ? usable_area(CFG->soup_email_area) : usable_area(name);
  bool fallback = false;
  if (target < 0) {
    target = usable_area(CFG->soup_default_area);
    fallback = true;
  }
  // Without a message file its index is of no use and is deleted; the line is reported but not
  // carried into the kept packet.
  if (!platform::path_exists(msg_path.c_str())) {
    ReportPacketProblem("SOUP packet %s: the message file of \"%s\" is missing", dir_.c_str(), clean(a.line).c_str());
    if (!idx_path.empty()) force_delete(idx_path.c_str());
    return;
  }
  if (!kind.imported) {
    keep_whole(a, msg_path, idx_path, "a kind the import does not read");
    return;
  }
  if (target < 0) {
    keep_whole(a, msg_path, idx_path, "no area takes its messages");
    return;
  }
  kfile file;
  if (file.open(msg_path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) < 0) {
    ReportPacketProblem("SOUP file %s cannot be read; it stays", msg_path.c_str());
    return;
  }
  // Counts only files opened for reading message by message, so a file kept whole is not in the
  // result of ImportSoupPacket().
  ++files_;
  const uint32_t target_id = AREAS.area_id(static_cast<uint32_t>(target));
  FileInput in(file.handle());
  SoupReader reader(in, kind.format);
  std::vector<KeptPiece> unsaved;
  SoupMessage m;
  std::string cut;
  int too_long = 0;
  while (reader.next(m)) {
    // A cut message is still saved with the bytes that are there; only a report is made after the
    // loop.
    if (m.cut) cut = "the last message's length runs past the end of the file";
    if (m.too_long) {
      ++too_long;
      // Only the place of the bytes is noted, framing included, so the pieces written later form a
      // message file of the same kind.
      unsaved.push_back({std::string(), m.offset, m.length});
      continue;
    }
    // A message of length 0 has nothing to store or to keep.
    if (m.text.empty()) continue;
    if (save(m.text, target_id, name, fallback))
      ++saved_;
    else
      unsaved.push_back({std::string(), m.offset, m.length});
  }
  // Unlocks the area before damaged() puts up its notice and waits; the next AREAS line opens its
  // own area again.
  open_.close();
  if (!cut.empty()) ReportPacketProblem("SOUP file %s: %s", msg_path.c_str(), cut.c_str());
  if (reader.damage_at() >= 0) {
    // Everything from the damage to the end becomes one piece: in a file of 1000 bytes with damage
    // at 900, offset 900 and length 100.
    unsaved.push_back({std::string(), reader.damage_at(), in.size() - reader.damage_at()});
    damaged(msg_path, reader.damage());
  }
  bool remove = true;
  if (!unsaved.empty()) {
    // The pieces are read through `in`, so the file must stay open until this write is done.
    if (kept_.write(a.prefix + ".MSG", &in, unsaved)) {
      kept_areas_ += a.prefix + "\t" + a.name + "\t" + a.kind + "\n";
      ++kept_count_;
      ReportPacketProblem("SOUP file %s: %u pieces were not imported (%d too long); they are kept in %s",
                          msg_path.c_str(), static_cast<unsigned>(unsaved.size()), too_long, kept_.folder().c_str());
    } else {
      ReportPacketProblem("SOUP file %s: messages were not imported and could not be kept; the file stays",
                          msg_path.c_str());
      remove = false;
    }
  }
  file.close();
  // The file goes when nothing was left over or the leftovers were kept; a failed write leaves it
  // and its index in place.
  if (remove) {
    force_delete(msg_path.c_str());
    if (!idx_path.empty()) force_delete(idx_path.c_str());
  }
}

void SoupImporter::finish() {
  if (kept_areas_.empty()) return;
  // Here the text travels in the piece itself and the range is 0 and 0, so no input is needed.
  if (!kept_.write("AREAS", nullptr, {{kept_areas_, 0, 0}}))
    ReportPacketProblem("SOUP packet %s: the AREAS of the kept files could not be written into %s", dir_.c_str(),
                        kept_.folder().c_str());
}

}  // namespace

uint32_t SoupDateToUnix(const char* value) {
  if (!value) return 0;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {}, wday[4] = {}, sep1 = 0, sep2 = 0;
  // A leading digit means that there is no weekday. sscanf stops at the first field that does not
  // fit and the rest keep their zeros, so "5 Jan 98 10:20" gets second 0.
  if (*value >= '0' && *value <= '9')
    std::sscanf(value, " %d %3s %d %d%c%d%c%d", &day, month, &year, &hour, &sep1, &minute, &sep2, &second);
  else
    std::sscanf(value, " %3s, %d %3s %d %d%c%d%c%d", wday, &day, month, &year, &hour, &sep1, &minute, &sep2,
                &second);
  const int mon = month_from_name(month);
  // An unknown month or a day outside 1 to 31 makes the whole date 0; the time fields are not
  // checked here.
  if (mon == 0 || day < 1 || day > 31 || year < 0) return 0;
  // Two digits are the 1900s from 80 on; a full year stands as it is.
  const int full = year < 80 ? 2000 + year : year < 1000 ? 1900 + year : year;
  // Month and day are passed counting from 0. With the zone unread, "10:20:30 +0100" gives the
  // same value as "10:20:30".
  const int64_t t = fields_to_unix(full, mon - 1, day - 1, hour, minute, second);
  // The result must fit 32 bits without a sign; times up to the start of 1970 or beyond that range
  // become 0.
  return t > 0 && t <= 0xFFFFFFFFLL ? static_cast<uint32_t>(t) : 0;
}

uint32_t ConvertSoupMessage(const std::string& text, ReaderMsg& msg, const Area& target, const std::string& name,
                            bool fallback) {
  ResetMsg(msg);
  const bool gate = CFG && CFG->inet_gate.addr.net != 0;
  msg.orig = msg.orig_stored = gate ? CFG->inet_gate.addr : target.driver->aka;
  msg.dest = msg.dest_stored = target.driver->aka;
  msg.arrived = static_cast<uint32_t>(unix_now());
  const std::string echoid = target.driver->echo_id();
  uint32_t goes_to = target.driver->area_id;

  LineSink lines(msg);
  if (fallback) lines.text("AREA:" + name);
  std::string msgid_line, reply_line;
  // The MSGID and REPLY lines wait until the header is over, so a later Message-ID, References or
  // In-Reply-To line replaces what an earlier one gave.
  auto end_header = [&] {
    if (!msgid_line.empty()) lines.kludge(msgid_line);
    if (!reply_line.empty()) lines.kludge(reply_line);
  };
  const std::vector<std::string> all = message_lines(text);
  bool in_header = true;
  for (size_t i = 0; i < all.size(); ++i) {
    std::string line = all[i];
    if (in_header) {
      // A folded header is one line: the line end becomes the blank or tab
      // that begins the next line, which then stands twice.
      while (!line.empty() && i + 1 < all.size() && !all[i + 1].empty() && (all[i + 1][0] == ' ' || all[i + 1][0] == '\t')) {
        line += all[i + 1][0];
        // "Subject: a" followed by " b" becomes "Subject: a  b". Moving i on here keeps the
        // continuation from being read again as a line of its own.
        line += all[++i];
      }
      tabs_to_blanks(line);
      // Received, no value may end its control line or start another, nor
      // bring a control character into a name.
      line = clean(line);
      // A line that only clean() made empty is skipped; taken for the empty line, it would end the
      // header too early.
      if (line.empty() && !all[i].empty()) continue;
      if (line.empty()) {
        end_header();
        in_header = false;
        continue;
      }
      if (header_is(line, "From: ")) {
        char name_part[128], addr[128];
        ParseInternetAddr(value_of(line, "From: ").c_str(), name_part, sizeof name_part, addr, sizeof addr);
        const char* from = name_part[0] ? name_part : addr;
        kmsg_copy_field(msg.from_name, sizeof msg.from_name, from, std::strlen(from));
        // With a gate set, REPLYTO names the gate and REPLYADDR carries the sender's own address.
        if (gate) {
          const std::string gname = CFG->inet_gate.name.empty() ? "UUCP" : CFG->inet_gate.name;
          lines.kludge("\x01REPLYTO " + CFG->inet_gate.addr.make_string() + " " + clean(gname));
          lines.kludge("\x01REPLYADDR " + clean(addr));
        }
      } else if (header_is(line, "To: ") || header_is(line, "X-To: ")) {
        char name_part[128], addr[128];
        ParseInternetAddr(value_of(line, header_is(line, "To: ") ? "To: " : "X-To: ").c_str(), name_part,
                          sizeof name_part, addr, sizeof addr);
        const char* to = name_part[0] ? name_part : addr;
        kmsg_copy_field(msg.to_name, sizeof msg.to_name, to, std::strlen(to));
      } else if (header_is(line, "Subject: ")) {
        const std::string v = value_of(line, "Subject: ");
        kmsg_copy_field(msg.subject, sizeof msg.subject, v.c_str(), v.size());
      } else if (header_is(line, "Date: ")) {
        msg.written = SoupDateToUnix(value_of(line, "Date: ").c_str());
      } else if (header_is(line, "Message-ID: ")) {
        const std::string id = clean(value_of(line, "Message-ID: "));
        if (!id.empty() && !no_msgid(id)) msgid_line = MessageIdToMsgid(id.c_str(), echoid.c_str(), "MSGID");
      } else if (header_is(line, "References: ") || header_is(line, "In-Reply-To: ")) {
        const std::string v = clean(value_of(line, header_is(line, "References: ") ? "References: " : "In-Reply-To: "));
        size_t at = 0;
        while (at < v.size()) {
          while (at < v.size() && (v[at] == ' ' || v[at] == ',')) ++at;
          size_t end = at;
          while (end < v.size() && v[end] != ' ' && v[end] != ',') ++end;
          const std::string id = v.substr(at, end - at);
          // Each id overwrites the one before, so the last stands: "<a@x> <b@y>" gives a REPLY
          // made from <b@y>.
          if (!id.empty() && !no_msgid(id)) reply_line = MessageIdToMsgid(id.c_str(), echoid.c_str(), "REPLY");
          at = end;
        }
      } else if (header_is(line, "Sender: ") && CFG) {
        char name_part[128], addr[128];
        ParseInternetAddr(value_of(line, "Sender: ").c_str(), name_part, sizeof name_part, addr, sizeof addr);
        for (const MailingListEntry& list : CFG->mailing_lists) {
          if (!CfgEqualNoCase(list.first.c_str(), addr)) continue;
          const int i = usable_area(list.echoid);
          if (i >= 0) goes_to = AREAS.area_id(static_cast<uint32_t>(i));
          // The first entry with this address decides; if its area is not usable, the message
          // stays with the target.
          break;
        }
      }
      // Each header line that is not empty is also stored as a control line, whether or not a
      // field was taken from it.
      lines.kludge("\x01" + line);
      continue;
    }
    tabs_to_blanks(line);
    // A CR inside a line would end it in the stored text: each piece is a
    // line of its own, and none may begin a control line.
    size_t at = 0;
    // The body runs at least once, so an empty line is stored as an empty line. "a\rb" gives "a"
    // with at = 2, then "b" with at = 4, which is past the size of 3 and ends the loop.
    do {
      size_t cr = line.find('\r', at);
      std::string piece = line.substr(at, cr == std::string::npos ? std::string::npos : cr - at);
      if (!piece.empty() && piece[0] == '\x01') piece[0] = '@';
      lines.text(piece);
      at = cr == std::string::npos ? line.size() + 1 : cr + 1;
    } while (at <= line.size());
  }
  // A message without an empty line never left the header, so its MSGID and REPLY are added here.
  if (in_header) end_header();
  lines.finish();
  if (!msg.to_name[0]) kmsg_copy_field(msg.to_name, sizeof msg.to_name, "All", 3);
  return goes_to;
}

int ImportSoupPacket() {
  if (!CFG || CFG->soup_import_path.empty()) return 0;
  const std::string dir = native_path(CFG->soup_import_path);
  const std::string areas_path = on_disk(dir + "AREAS");
  std::string text;
  bool too_big = false;
  // A missing or unreadable AREAS means no packet and returns 0 without a report; only an
  // oversized one is reported.
  if (!read_small_file(areas_path, kAreasMax, text, &too_big)) {
    if (too_big) ReportPacketProblem("SOUP packet %s: AREAS is too large; nothing imported", dir.c_str());
    return 0;
  }
  // The texts are stored as they came.
  SetExportTranslation(nullptr, 0);
  SoupImporter importer(dir);
  for (const SoupArea& a : ParseSoupAreas(text)) importer.line(a);
  importer.finish();
  // From here on the packet counts as done, so the list of the kept files has to be written before
  // this.
  force_delete(areas_path.c_str());
  if (!WriteTossLog(CFG->soup_tosslog))
    ReportPacketProblem("SOUP toss log %s could not be written", CFG->soup_tosslog.c_str());
  if (importer.saved() > 0) RunReplyLinker(CFG->soup_linker);
  return importer.files();
}
