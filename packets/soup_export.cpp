/*
 * Writes the waiting e-mail and news messages named in the SOUP export list into reply files, then
 * marks them sent and takes their lines off the list. ExportSoupPacket sorts the list lines into
 * the areas' reader_a lists, SoupExport::area appends each area's messages to a new version of the
 * reply file, and finish puts the files in place. Only after that are messages marked and their
 * lines added to the shared done set, so a failed file leaves both as they were. The list itself
 * is rewritten last, from that set.
 */
#include "packets/soup_export.h"

#include <map>
#include <memory>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/beside_file.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "packets/export_list.h"
#include "packets/packet_files.h"
#include "packets/packet_runs.h"
#include "packets/soup_reader.h"
#include "platform/file.h"
#include "platform/path_case.h"

using namespace line_type;

namespace {

constexpr int kLoadWidth = 76;
constexpr size_t kQpLine = 76;

bool waiting(const ReaderMsg& m) { return (m.attr.word[0] & ATTR_UNS) && !(m.attr.word[0] & ATTR_SNT); }

using LineKeys = std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<std::string, uint32_t>>>;

// A message written to a reply file that is not yet in place; finish() marks it sent once the file
// is.
struct Sent {
  uint32_t area_id;
  uint32_t msgno;
};

// One reply file: the new version being written beside the old one.
struct ReplyFile {
  explicit ReplyFile(const char* n) : name(n) {}
  const char* name;
  std::string path;
  BesideFile file;
  // Set at the first attempt to open, whether or not it succeeds, so that a failure is reported
  // once and not tried again for each area.
  bool opened = false;
  // Stays set once any step fails; commit() then refuses the file and the old one remains.
  bool failed = false;
  std::vector<Sent> sent;
};

class SoupExport {
 public:
  SoupExport(std::string dir, ExportListDone& done, const LineKeys& keys)
      : dir_(std::move(dir)), done_(done), keys_(keys) {}
  void area(Area& a);
  int finish();

 private:
  bool open_reply(ReplyFile& r);
  // Puts every list line that named this message into the done set. The same message may stand in
  // the list more than once, hence the vector of keys.
  void consume(uint32_t area_id, uint32_t msgno) {
    auto it = keys_.find({area_id, msgno});
    if (it != keys_.end())
      for (const auto& k : it->second) done_.insert(k);
  }
  bool commit(ReplyFile& r);
  bool update_replies(bool mail, bool news);

  std::string dir_;
  ExportListDone& done_;
  // Held by reference, as done_ is: both must outlive this object.
  const LineKeys& keys_;
  ReplyFile mail_{"KESTMAIL.MSG"};
  ReplyFile news_{"KESTNEWS.MSG"};
  ReaderMsg msg_;
};

bool SoupExport::open_reply(ReplyFile& r) {
  if (r.opened) return !r.failed;
  r.opened = true;
  r.path = platform::resolve_path_case(dir_ + r.name);
  bool ok = r.file.create(r.path.c_str());
  // The old replies are copied in first, so the commit, which replaces the whole file, keeps
  // messages of earlier exports that are still waiting for pickup.
  if (ok && platform::path_exists(r.path.c_str())) ok = copy_file_into(r.path, r.file.file());
  if (!ok) {
    r.failed = true;
    ReportPacketProblem("SOUP reply file %s could not be written; its messages stay waiting", r.path.c_str());
  }
  return ok;
}

void SoupExport::area(Area& a) {
  const uint32_t kind = a.driver->area_kind;
  const uint32_t id = a.driver->area_id;
  // The e-mail bit is tested first, so an area with both bits goes to the mail file.
  ReplyFile* reply = (kind & AREA_EMAIL) ? &mail_ : (kind & AREA_NEWS) ? &news_ : nullptr;
  if (!reply) {
    // Only e-mail and news go out: the line is of no use to a later export.
    for (uint32_t i = 1; i <= a.reader_a.count(); ++i) consume(id, a.reader_a.at(i));
    a.reader_a.resize(0);
    return;
  }
  // Nothing is consumed here, so the list lines stay for the next export.
  if (!open_reply(*reply)) {
    a.reader_a.resize(0);
    return;
  }
  const int index = AREAS.find_area_id(id);
  if (index < 0) return;
  AREAS.set_current(static_cast<uint32_t>(index));
  if (!AreaOpen(a)) return;
  a.driver->lock();
  AreaResolveSettings(a, RESOLVE_PLAIN);
  unsigned count = 0;
  for (uint32_t i = 1; i <= a.reader_a.count() && !reply->failed; ++i) {
    const uint32_t n = a.reader_a.at(i);
    // A message that cannot be loaded, is already sent or is no longer marked unsent has nothing
    // to export; its line is done without being written.
    if (!AreaLoadMsg(a, msg_, n, kLoadWidth, 0) || !waiting(msg_)) {
      consume(id, n);
      continue;
    }
    const std::string body = BuildSoupReplyMessage(msg_, ChooseExportXlat(msg_));
    std::string bytes(4, '\0');
    const uint32_t len = static_cast<uint32_t>(body.size());
    // The length goes out as four bytes, high byte first: 300 becomes 00 00 01 2C.
    bytes[0] = static_cast<char>(len >> 24);
    bytes[1] = static_cast<char>(len >> 16);
    bytes[2] = static_cast<char>(len >> 8);
    bytes[3] = static_cast<char>(len);
    bytes += body;
    // The length goes out with the message: no crash leaves a length that
    // does not fit what follows.
    if (reply->file.file().fwrite(bytes.data(), 1, bytes.size()) != bytes.size()) {
      reply->failed = true;
      ReportPacketProblem("SOUP reply file %s could not be written; its messages stay waiting", reply->path.c_str());
      break;
    }
    // Recorded only after the whole message was written; the list line is not consumed before
    // finish().
    reply->sent.push_back({id, n});
    SetStatusLinef("%s: %u", a.driver->echo_id().c_str(), ++count);
  }
  ResetMsg(msg_);
  a.driver->unlock();
  AreaClose(a);
  a.reader_a.resize(0);
}

bool SoupExport::commit(ReplyFile& r) {
  // Without new messages the file beside is a mere copy of the old one, so there is nothing to put
  // in place.
  if (!r.opened || r.failed || r.sent.empty()) return false;
  if (r.file.commit()) return true;
  ReportPacketProblem("SOUP reply file %s could not be written; its messages stay waiting", r.path.c_str());
  r.failed = true;
  return false;
}

bool SoupExport::update_replies(bool mail, bool news) {
  const std::string path = platform::resolve_path_case(dir_ + "REPLIES");
  std::string text;
  if (platform::path_exists(path.c_str())) {
    kfile f;
    // A REPLIES file that exists but cannot be read ends the update, since writing on would lose
    // its entries.
    if (!f.fopen(path.c_str(), "rb", packet_share()) || !f.read_rest(text)) return false;
  }
  const SoupReplies has = ParseSoupReplies(text);
  std::string add;
  // The first column is the reply file's name without ".MSG", so it has to change together with
  // mail_ and news_.
  if (mail && !has.mail) add += "KESTMAIL\tmail\tbn\n";
  if (news && !has.news) add += "KESTNEWS\tnews\tBn\n";
  if (add.empty()) return true;
  // An unended last line would otherwise run into the added one.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += add;
  return replace_file(path.c_str(), text.data(), text.size());
}

// Call once, after the last area(). Marking messages before the commit could lose them: they would
// count as sent with no reply file holding them.
int SoupExport::finish() {
  const bool mail = commit(mail_);
  const bool news = commit(news_);
  if ((mail || news) && !update_replies(mail, news))
    ReportPacketProblem("SOUP REPLIES in %s could not be written; the reply files are in place", dir_.c_str());
  int total = 0;
  for (ReplyFile* r : {&mail_, &news_}) {
    if (!(r == &mail_ ? mail : news)) continue;
    // Grouped by area so that each area is opened and locked once for all its messages.
    std::map<uint32_t, std::vector<uint32_t>> by_area;
    for (const Sent& s : r->sent) by_area[s.area_id].push_back(s.msgno);
    for (const auto& [id, numbers] : by_area) {
      if (AREAS.set_current_id(id) < 0 || !AA) continue;
      Area& area = *AA;
      if (!AreaOpen(area)) continue;
      area.driver->lock();
      for (uint32_t n : numbers) SaveStoredHeader(area, n, KMSG_KEEP, [](KMsg& k) { k.attr.word[0] |= ATTR_SNT; });
      area.driver->unlock();
      AreaClose(area);
    }
    // This also covers messages whose area could not be opened for marking: they are in the reply
    // file already, and a line left in the list would send them again.
    for (const Sent& s : r->sent) consume(s.area_id, s.msgno);
    total += static_cast<int>(r->sent.size());
  }
  return total;
}

}  // namespace

// Makes two passes over the lines: the first writes the RFC header lines, the second the body,
// with an empty line between them as mail and news require.
std::string BuildSoupReplyMessage(const ReaderMsg& msg, const ExportXlat& xlat) {
  std::string out;
  for (const Line* l = msg.line_list; l; l = l->next) {
    if (!(l->type & (LINE_HIDD | LINE_KLUD))) continue;
    // Other control lines are skipped along with their wrapped rows, which could otherwise pass
    // for continuations of the header before them. The loop stops on the last row, never on null,
    // because the outer loop still steps on from it.
    if (l->kludge != KLUD_RFC && l->kludge != 0) {
      while ((l->type & LINE_WRAP) && l->next) l = l->next;
      continue;
    }
    const char* t = l->txt ? l->txt : "";
    if (*t == '\x01') ++t;
    // A leading blank makes the row a folded continuation of the header line above it.
    if (l->kludge == 0) out += ' ';
    out += ExportXlatLine(t, xlat);
    out += '\n';
  }
  out += '\n';
  for (const Line* l = msg.line_list; l; l = l->next) {
    if (l->type & (LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD)) continue;
    std::string t = ExportXlatLine(l->txt, xlat);
    // Quoted-printable text may not end a line in white space (transports
    // drop it); where the display wrapped a line at a blank, the line end
    // parts the words as well.
    if (xlat.qp)
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    // The cut is at most 75 characters, so with the "=" no line exceeds 76: 100 plain characters
    // become 75 and "=", then 25.
    while (xlat.qp && t.size() > kQpLine) {
      // A soft line end never splits an "=XX" escape.
      const size_t cut = t[73] == '=' ? 73 : t[74] == '=' ? 74 : 75;
      out.append(t, 0, cut);
      out += "=\n";
      t.erase(0, cut);
    }
    out += t;
    out += '\n';
  }
  return out;
}

int ExportSoupPacket() {
  if (!CFG || CFG->soup_export_path.empty()) return 0;
  const std::string list = ExportListPath(ExportList::kSoup);
  std::string text;
  if (!ReadExportListFile(list, text)) {
    ReportPacketProblem("SOUP export list %s cannot be read; nothing exported", list.c_str());
    return 0;
  }
  ExportListDone done;
  LineKeys keys;
  for (const ExportListLine& l : ParseExportList(text)) {
    const int i = AREAS.find_echoid(l.echoid.c_str());
    Area* area = i < 0 ? nullptr : AREAS.area_at(static_cast<uint32_t>(i));
    // A line whose area is unknown or a separator can never be exported, so it is dropped from the
    // list.
    if (!area || (area->driver->msgbase_type & MT_SEPARATOR)) {
      done.insert({l.echoid, l.msgno});
      continue;
    }
    area->reader_a.add(l.msgno);
    // area() knows a message by area id and number, while the list is settled by echo id and
    // number; this map leads from one to the other.
    keys[{area->driver->area_id, l.msgno}].push_back({l.echoid, l.msgno});
  }
  SoupExport run(native_path(CFG->soup_export_path), done, keys);
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    Area* a = AREAS.area_at(i);
    if (a->reader_a.count()) run.area(*a);
  }
  const int total = run.finish();
  // When the rewrite fails the old lines stay, but messages marked sent are no longer waiting, so
  // the next export consumes their lines without writing them again.
  if (!SettleExportList(list, done)) ReportPacketProblem("SOUP export list %s could not be rewritten", list.c_str());
  return total;
}
