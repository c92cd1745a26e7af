/*
 * Imports an unpacked QWK packet into the message areas. CONTROL.DAT is checked first and gives
 * the conference map, which is stored for later exports; then MESSAGES.DAT is walked in windows,
 * each message getting a target area by its conference number. A window is saved area by area, and
 * whatever cannot be saved is noted by its place in the packet. Those pieces, with any damaged
 * rest, are copied to a kept packet before the original is deleted. The steps lean on the current
 * BBS of QWK and on the current area, so selecting them comes before each use.
 */
#include "packets/qwk_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/qwk.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/control_values.h"
#include "message/current_area.h"
#include "message/message_id.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "packets/kept_packet.h"
#include "packets/packet_files.h"
#include "packets/packet_runs.h"
#include "packets/qwk_reader.h"
#include "platform/file.h"
#include "platform/path_case.h"
#include "reader/reader_state.h"

namespace {

constexpr size_t kSmallFileMax = 1 << 20;
// Messages walked (and their texts read) before they are saved: the walk's
// memory stays small however many messages a packet holds.
constexpr size_t kWindow = 65536;
// Checked before each message is read, so a window can pass this by the text of one message.
constexpr size_t kWindowBytes = 16u << 20;

std::string on_disk(const std::string& path) { return platform::resolve_path_case(native_path(path)); }

void apply_conf_map(const std::vector<QwkConference>& map) {
  // Clears the numbers of an older map first, so a conference the new map lacks does not keep a
  // stale one.
  QWK->set_conf_numbers(-1);
  for (const QwkConference& c : map)
    if (c.number <= 0x7FFFFFFFu && QWK->find_conf_name(c.name.c_str())) QWK->conf_number(static_cast<int32_t>(c.number));
}

// What a control line may carry of a received value: no line end or other
// control character that could end the line or start another.
std::string clean(const char* value) {
  std::string s;
  // Read as unsigned so that bytes from 0x80 up, letters in many character sets, are not taken for
  // control characters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value ? value : ""); *p; ++p)
    if (*p >= ' ' && *p != 0x7F) s += static_cast<char>(*p);
  return s;
}

bool no_msgid(const std::string& id) { return strnicmpw("<NOMSGID_", id.c_str(), 9) == 0; }

// The ids of a References value, in the order they stand.
std::vector<std::string> ids_of(const std::string& value) {
  // Blanks and commas both separate, and runs of them give no empty ids: "<a@x>, <b@y>" gives two.
  std::vector<std::string> out;
  size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && (value[at] == ' ' || value[at] == ',')) ++at;
    size_t end = at;
    while (end < value.size() && value[end] != ' ' && value[end] != ',') ++end;
    if (end > at) out.push_back(value.substr(at, end - at));
    at = end;
  }
  return out;
}

// The control lines the Internet header lines of a message give, in the
// order they stand at the top of its text: MSGID, the REPLY of
// In-Reply-To, the REPLYs of References (the last first), REPLYTO and
// REPLYADDR of the gate.
std::string internet_control_lines(const ReaderMsg& m, const std::string& echoid) {
  std::string out;
  if (m.messageid) {
    const std::string id = clean(m.messageid);
    if (!id.empty() && !no_msgid(id)) out += MessageIdToMsgid(id.c_str(), echoid.c_str(), "MSGID") + "\r";
  }
  if (m.inreplyto) {
    const std::string id = clean(m.inreplyto);
    if (!id.empty() && !no_msgid(id)) out += MessageIdToMsgid(id.c_str(), echoid.c_str(), "REPLY") + "\r";
  }
  if (m.references) {
    const std::vector<std::string> ids = ids_of(clean(m.references));
    // References run from the oldest message to the direct parent, so walking backwards puts the
    // nearest first: "<a> <b> <c>" gives REPLY lines for c, b, a.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
      if (!no_msgid(*it)) out += MessageIdToMsgid(it->c_str(), echoid.c_str(), "REPLY") + "\r";
  }
  // A gate address with net 0 counts as no gate, and without one no reply address lines are made.
  if (m.from_header[0] && CFG && CFG->inet_gate.addr.net != 0) {
    char name[128], addr[128];
    ParseInternetAddr(m.from_header, name, sizeof name, addr, sizeof addr);
    const std::string gate = CFG->inet_gate.name.empty() ? "UUCP" : CFG->inet_gate.name;
    out += "\x01REPLYTO " + CFG->inet_gate.addr.make_string() + " " + clean(gate.c_str()) + "\r";
    out += "\x01REPLYADDR " + clean(addr) + "\r";
  }
  return out;
}

enum class Mode { normal, bad, skip };
struct Target {
  Mode mode = Mode::skip;
  uint32_t area_id = 0;
};

// Gives the index in the area list, not the area id, or -1 for an empty or unknown echo id and for
// a separator, which holds no messages.
int usable_area(const char* echoid) {
  if (!echoid || !*echoid) return -1;
  const int i = AREAS.find_echoid(echoid);
  if (i < 0 || (AREAS.area_at(static_cast<uint32_t>(i))->driver->msgbase_type & MT_SEPARATOR)) return -1;
  return i;
}

// Where the messages of a conference go: its configured area; else, also
// when its echo id names no area, the bad-echo area; else nowhere (they
// are kept).
Target decide(uint16_t conf) {
  Target t;
  // Searches the conferences of QWK's current BBS, which the caller must have selected.
  if (QWK->find_conf_number(conf)) {
    const int i = usable_area(QWK->conf_echo());
    if (i >= 0) return {Mode::normal, AREAS.area_id(static_cast<uint32_t>(i))};
  }
  const int bad = usable_area(QWK->bad_echo().c_str());
  if (bad >= 0) return {Mode::bad, AREAS.area_id(static_cast<uint32_t>(bad))};
  return t;
}

struct Pending {
  QwkEntry entry;
  QwkHeader header;
  Target target;
  std::string text;
  bool readable = false;  // false: too long for a base, or unreadable
};

class Importer {
 public:
  explicit Importer(std::string bbs_id) : bbs_id_(std::move(bbs_id)) {}

  // Saves the messages of a window, area by area, each area opened and
  // locked once; what is not saved joins unsaved().
  void save_window(std::vector<Pending>& window);
  int saved() const { return saved_; }
  std::vector<QwkEntry>& unsaved() { return unsaved_; }
  int too_long() const { return too_long_; }

 private:
  void save_area(uint32_t area_id, const std::vector<Pending*>& messages);
  bool save_one(Area& area, const Pending& p);

  std::string bbs_id_;
  ReaderMsg msg_;
  int saved_ = 0;
  int too_long_ = 0;
  std::vector<QwkEntry> unsaved_;
};

void Importer::save_window(std::vector<Pending>& window) {
  // The map sorts by area id; this list keeps the order in which the areas first appear in the
  // packet. Within an area the messages keep packet order too. The pointers are good because the
  // window does not change until the saves are done.
  std::vector<uint32_t> order;
  std::map<uint32_t, std::vector<Pending*>> by_area;
  for (Pending& p : window) {
    if (p.target.mode == Mode::skip) {
      unsaved_.push_back(p.entry);
      continue;
    }
    std::vector<Pending*>& list = by_area[p.target.area_id];
    if (list.empty()) order.push_back(p.target.area_id);
    list.push_back(&p);
  }
  for (uint32_t id : order) save_area(id, by_area[id]);
}

void Importer::save_area(uint32_t area_id, const std::vector<Pending*>& messages) {
  // Selecting the area sets AA, which the lines below work on. When the area cannot be selected or
  // opened, its whole share of the window is handed on as unsaved.
  if (AREAS.set_current_id(area_id) < 0 || !AA) {
    for (const Pending* p : messages) unsaved_.push_back(p->entry);
    return;
  }
  Area& area = *AA;
  reader_area_id = area_id;
  if (!AreaOpen(area)) {
    for (const Pending* p : messages) unsaved_.push_back(p->entry);
    return;
  }
  area.driver->lock();
  AreaResolveSettings(area, RESOLVE_PLAIN);
  for (const Pending* p : messages) {
    if (save_one(area, *p)) {
      ++saved_;
      // WriteTossLog picks the areas by this flag at the end of the run.
      area.flags |= AREA_FLAG_GOT_MAIL;
      SetStatusLinef("%s: %u", area.driver->echo_id().c_str(), static_cast<unsigned>(saved_));
    } else {
      unsaved_.push_back(p->entry);
    }
  }
  area.driver->unlock();
  AreaClose(area);
}

bool Importer::save_one(Area& area, const Pending& p) {
  // Counts as too long any text that ReadQwkText refused, unreadable ones included.
  if (!p.readable) {
    ++too_long_;
    return false;
  }
  ResetMsg(msg_);
  QwkHeaderToMsg(p.header, msg_);
  msg_.orig = msg_.orig_stored = msg_.dest = msg_.dest_stored = area.driver->aka;
  msg_.arrived = static_cast<uint32_t>(unix_now());
  std::string body;
  if (p.target.mode == Mode::bad) {
    char line[64];
    // Names the source of a message in the bad-echo area: conference 12 of a BBS "MYBBS" gives
    // "AREA:MYBBS_12".
    std::snprintf(line, sizeof line, "AREA:%s_%u\r", bbs_id_.c_str(), static_cast<unsigned>(p.header.conf));
    body = line;
  }
  body += p.text;
  msg_.text = kmsg_alloc_text(body.size() + 1);
  std::memcpy(msg_.text, body.data(), body.size());
  // The formatter reads the Internet header lines of the text into the
  // record; they become control lines in front of the text.
  msg_.attr.word[1] &= ~ATTR1_TOU;
  // Must run before the control lines are built, as they are made from the header values it stores
  // in the record.
  FormatLines(msg_, DisplayWidth() - 1, &area);
  const std::string controls = internet_control_lines(msg_, area.driver->echo_id());
  if (!controls.empty()) {
    // The new text is put together before the old one is freed, and the record then owns the new
    // buffer.
    char* text = kmsg_alloc_text(controls.size() + body.size() + 1);
    std::memcpy(text, controls.data(), controls.size());
    std::memcpy(text + controls.size(), body.data(), body.size());
    kmsg_free_text(msg_.text);
    msg_.text = text;
  }
  // A real recipient from the text replaces only an empty name or "ALL"; a name given in the
  // packet header stays.
  if (msg_.realto[0] && (!msg_.to_name[0] || CfgEqualNoCase(msg_.to_name, "ALL")))
    kmsg_copy_field(msg_.to_name, sizeof msg_.to_name, msg_.realto, std::strlen(msg_.realto));
  const int written = AreaSaveMsg(area, KMSG_NEW, msg_);
  FreeMsgLines(msg_);
  return written != 0;
}

}  // namespace

std::string QwkConfMapPath(const std::string& id) {
  if (!CFG) return std::string();
  return on_disk(add_path(CFG->home_dir.c_str(), (id + generated_name(".KST")).c_str()));
}

void ReadQwkConfMap() {
  if (!QWK || !*QWK->bbs_id()) return;
  // Done before the file is read, so a missing or oversized map leaves each conference unmapped
  // instead of with the numbers of an earlier read.
  QWK->set_conf_numbers(-1);
  std::string text;
  bool too_big = false;
  if (!read_small_file(QwkConfMapPath(QWK->bbs_id()), kSmallFileMax, text, &too_big)) return;
  apply_conf_map(ParseQwkConfMap(text));
}

int ImportQwkPacket() {
  if (!QWK || !CFG || QWK->import_path().empty()) return 0;
  const std::string dir = native_path(QWK->import_path());
  const std::string control_path = on_disk(dir + "CONTROL.DAT");
  const std::string messages_path = on_disk(dir + "MESSAGES.DAT");
  std::string control_text;
  bool too_big = false;
  // A missing CONTROL.DAT means there is no packet and ends the run quietly; only an oversized one
  // is reported.
  if (!read_small_file(control_path, kSmallFileMax, control_text, &too_big)) {
    if (too_big) ReportPacketProblem("QWK packet %s: CONTROL.DAT is too large; nothing imported", dir.c_str());
    return 0;
  }
  const QwkControl control = ParseQwkControl(control_text);
  if (!control.id_found) {
    ReportPacketProblem("QWK packet %s: line 5 of CONTROL.DAT names no BBS; nothing imported", dir.c_str());
    return 0;
  }
  // The id names a file in the home folder: a path or a long name would
  // name a file anywhere, so such a packet is not taken at all.
  if (!IsPlainBbsId(control.bbs_id)) {
    ReportPacketProblem("QWK packet %s: the BBS id \"%s\" is no plain name of up to 8 characters; nothing imported",
                        dir.c_str(), clean(control.bbs_id.c_str()).c_str());
    return 0;
  }
  const std::string& bbs_id = control.bbs_id;
  const std::string map = FormatQwkConfMap(control.conferences);
  // Stored before the messages are touched, so the map is there for an export even if MESSAGES.DAT
  // is missing. A failed write is reported but does not stop the import.
  if (!replace_file(QwkConfMapPath(bbs_id).c_str(), map.data(), map.size()))
    ReportPacketProblem("QWK conference map %s could not be written", QwkConfMapPath(bbs_id).c_str());
  QWK->find_bbs(bbs_id.c_str());
  // bbs_id() is empty when the packet's BBS is not configured; its messages can then still go to
  // the bad-echo area.
  if (*QWK->bbs_id()) apply_conf_map(control.conferences);
  current_area_id = reader_area_id = static_cast<uint32_t>(-1);

  kfile messages;
  if (messages.open(messages_path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) < 0) return 0;
  FileInput file(messages.handle());
  // The walk reads headers and texts one behind the other.
  BufferedInput in(file);
  QwkWalker walk(in);
  Importer importer(bbs_id);
  // Remembers the decision per conference for the whole packet, so the configuration is searched
  // once for each conference number.
  std::unordered_map<uint16_t, Target> targets;
  for (;;) {
    std::vector<Pending> window;
    size_t bytes = 0;
    Pending p;
    while (window.size() < kWindow && bytes < kWindowBytes && walk.next(p.entry, p.header)) {
      p.readable = ReadQwkText(in, p.entry, p.text);
      bytes += p.text.size();
      auto it = targets.find(p.entry.conf);
      if (it == targets.end()) {
        // decide() works on the current BBS, so it is selected again before each new lookup.
        QWK->find_bbs(bbs_id.c_str());
        it = targets.emplace(p.entry.conf, decide(p.entry.conf)).first;
      }
      p.target = it->second;
      // The message moves into the window with its text; the reset after it gives the next one a
      // fresh record.
      window.push_back(std::move(p));
      p = Pending{};
    }
    // An empty window means the walk has ended, at the end of the packet or at damage.
    if (window.empty()) break;
    importer.save_window(window);
  }

  std::vector<QwkEntry>& unsaved = importer.unsaved();
  if (!walk.cut_note().empty()) ReportPacketProblem("QWK packet %s: %s", messages_path.c_str(), walk.cut_note().c_str());
  if (walk.damage_at() >= 0)
    ReportPacketProblem("QWK packet %s: %s", messages_path.c_str(), walk.damage().c_str());
  bool remove = true;
  if (!unsaved.empty() || walk.damage_at() >= 0) {
    // The unsaved entries were gathered area by area; sorting by offset brings them back into
    // packet order.
    std::sort(unsaved.begin(), unsaved.end(), [](const QwkEntry& a, const QwkEntry& b) { return a.offset < b.offset; });
    std::vector<KeptPiece> pieces;
    // The kept packet needs the first block of the original in front, since messages start only
    // behind it. The minimum covers a file shorter than one block.
    pieces.push_back({std::string(), 0, std::min<int64_t>(kQwkBlock, in.size())});
    for (const QwkEntry& e : unsaved) pieces.push_back({std::string(), e.offset, e.length});
    // From the damage on, no message limits are known, so the rest is kept as one piece up to the
    // end.
    if (walk.damage_at() >= 0) pieces.push_back({std::string(), walk.damage_at(), in.size() - walk.damage_at()});
    KeptPacket kept(dir);
    // CONTROL.DAT is written from the text in memory, and only after the messages were kept.
    const bool ok = kept.write("MESSAGES.DAT", &in, pieces) &&
                    kept.write("CONTROL.DAT", nullptr, {{control_text, 0, 0}});
    if (ok) {
      ReportPacketProblem("QWK packet %s: %u messages were not imported (%d too long); they are kept in %s",
                          dir.c_str(), static_cast<unsigned>(unsaved.size()), importer.too_long(),
                          kept.folder().c_str());
    } else {
      ReportPacketProblem("QWK packet %s: %u messages were not imported and could not be kept; the packet stays",
                          dir.c_str(), static_cast<unsigned>(unsaved.size()));
      // Without a kept copy the original is the only place that still holds these messages, so it
      // must not be deleted.
      remove = false;
    }
  }
  // Closed before the delete, as some systems refuse to delete an open file. The inputs and the
  // walk read through this handle and must not be used after it.
  messages.close();
  if (remove) {
    force_delete(messages_path.c_str());
    force_delete(control_path.c_str());
  }
  // Runs even when nothing was saved, because areas may still carry the flag from a run whose log
  // could not be written.
  if (!WriteTossLog(QWK->tosslog())) ReportPacketProblem("QWK toss log %s could not be written", QWK->tosslog().c_str());
  if (importer.saved() > 0) RunReplyLinker(QWK->reply_linker());
  return importer.saved();
}
