/*
 * Turns the messages named by the export list into one reply packet per BBS. The list is first
 * spread over the areas' reader_a lists, which the BBS runs share: a run empties the list of each
 * area it has exported, so a later conference or BBS does not take the same messages again. Each
 * run builds its packet in a scratch file, commits it, marks the messages sent, and only then
 * reports their lines as done. At the end the list file is rewritten without the done lines, so a
 * failed packet leaves its unsent messages listed.
 */
#include "packets/qwk_export.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/qwk.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/beside_file.h"
#include "foundation/util/dates.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "packets/export_list.h"
#include "packets/packet_files.h"
#include "packets/packet_runs.h"
#include "packets/qwk_import.h"
#include "packets/qwk_reader.h"
#include "platform/file.h"
#include "platform/path_case.h"

using namespace line_type;

namespace {

constexpr uint8_t kLineEnd = 0xE3;
constexpr uint8_t kActive = 0xE1;
constexpr int kLoadWidth = 80;

void put(std::string& block, size_t at, size_t width, const std::string& text) {
  // Both lengths are cut to the same value, so the block keeps its size and a short text leaves
  // the blanks behind it.
  block.replace(at, std::min(width, text.size()), text.substr(0, width));
}

std::string name_field(const char* name, bool mixcase) {
  std::string s(name ? name : "");
  if (s.size() > 25) s.resize(25);
  // Only the ASCII letters a to z are raised; other bytes stay as they are in any character set.
  if (!mixcase)
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool is_control_line(const Line* l) { return (l->type & (LINE_HIDD | LINE_KLUD)) != 0; }

// A message as loaded is unsent when the base says so and it was not
// exported since: a *.MSG echo area keeps "unsent" by its high-water mark.
bool waiting(const ReaderMsg& m) { return (m.attr.word[0] & ATTR_UNS) && !(m.attr.word[0] & ATTR_SNT); }

// The messages of an area that went into a packet, to be marked sent once
// the packet is in place.
struct Sent {
  uint32_t area_id;
  uint32_t msgno;
};

// Sets the sent bit of each message in its area, the area opened and
// locked once.
void mark_sent(const std::vector<Sent>& sent) {
  std::map<uint32_t, std::vector<uint32_t>> by_area;
  // Grouping by area keeps the messages of each area in export order.
  for (const Sent& s : sent) by_area[s.area_id].push_back(s.msgno);
  for (const auto& [id, numbers] : by_area) {
    if (AREAS.set_current_id(id) < 0 || !AA) continue;
    Area& area = *AA;
    if (!AreaOpen(area)) continue;
    area.driver->lock();
    for (uint32_t n : numbers)
      SaveStoredHeader(area, n, KMSG_KEEP, [](KMsg& k) { k.attr.word[0] |= ATTR_SNT; });
    area.driver->unlock();
    AreaClose(area);
  }
}

// The number of messages of a reply packet already there, or -1 when it is
// not a whole packet that more messages may follow.
int64_t messages_in(const std::string& path) {
  kfile f;
  if (f.open(path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) < 0) return -1;
  FileInput in(f.handle());
  // A packet is made of whole blocks, the first holding the BBS id; a file shorter than one block
  // or with a broken last block cannot be added to.
  if (in.size() < kQwkBlock || in.size() % kQwkBlock) return -1;
  QwkWalker walk(in);
  QwkEntry e;
  QwkHeader h;
  int64_t n = 0;
  while (walk.next(e, h)) {
    if (e.cut) return -1;
    ++n;
  }
  return walk.damage_at() >= 0 ? -1 : n;
}

// One conference of a BBS whose area has waiting messages.
struct Source {
  uint32_t area_index;
  uint16_t conf;
};

class BbsExport {
 public:
  BbsExport(ExportListDone& done, const std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<std::string, uint32_t>>>& keys)
      : done_(done), keys_(keys) {}
  // The packet of the current BBS of QWK: the number of messages exported.
  int run();

 private:
  bool export_area(Area& area, uint16_t conf, kfile& out);
  void consume(uint32_t area_id, uint32_t msgno) {
    // Settles each list line that named this message, in the spelling the list used, since several
    // lines may lead to the same area and number.
    auto it = keys_.find({area_id, msgno});
    if (it != keys_.end())
      for (const auto& k : it->second) done_.insert(k);
  }

  ExportListDone& done_;
  const std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<std::string, uint32_t>>>& keys_;
  std::vector<Sent> sent_;
  std::vector<Sent> passed_;  // gone or already sent
  uint32_t running_ = 0;
  QwkReplyShape shape_;
  ReaderMsg msg_;
};

bool BbsExport::export_area(Area& area, uint16_t conf, kfile& out) {
  const AreaSettings* s = SettingsOf(area);
  shape_.internet_area = (area.driver->area_kind & (AREA_EMAIL | AREA_NEWS)) != 0;
  shape_.plain_header = s && s->rfcplain;
  const uint32_t id = area.driver->area_id;
  // The positions in reader_a count from 1, and what they hold are message numbers.
  for (uint32_t i = 1; i <= area.reader_a.count(); ++i) {
    const uint32_t n = area.reader_a.at(i);
    if (!AreaLoadMsg(area, msg_, n, kLoadWidth, 0) || !waiting(msg_)) {
      passed_.push_back({id, n});
      continue;
    }
    const ExportXlat xlat = ChooseExportXlat(msg_);
    // The running number goes on behind the messages already in the packet: with 5 there, the
    // first new one gets 6. The header has two bytes for it, hence the cast.
    const std::string bytes = BuildQwkReplyMessage(msg_, conf, static_cast<uint16_t>(running_ + 1), shape_, xlat);
    if (out.fwrite(bytes.data(), 1, bytes.size()) != bytes.size()) return false;
    ++running_;
    sent_.push_back({id, n});
    SetStatusLinef("%s: %u", area.driver->echo_id().c_str(), static_cast<unsigned>(sent_.size()));
  }
  return true;
}

int BbsExport::run() {
  const std::string bbs = QWK->bbs_id();
  // Loads the conference numbers of the current BBS; conferences the map does not name keep -1 and
  // are passed over below.
  ReadQwkConfMap();
  shape_.options = (QWK->kludges() ? Qwk::kKludges : 0) | (QWK->mixcase() ? Qwk::kMixcase : 0) |
                   (QWK->receipt() ? Qwk::kReceipt : 0);
  std::vector<Source> sources;
  for (int c = QWK->first_conf(); c; c = QWK->next_conf()) {
    const int i = AREAS.find_echoid(QWK->conf_echo());
    const int32_t number = QWK->conf_number();
    // The number must fit the two bytes the message header has for it.
    if (i < 0 || !*QWK->conf_echo() || number < 0 || number > 0xFFFF) continue;
    if (AREAS.area_at(static_cast<uint32_t>(i))->reader_a.count() == 0) continue;
    sources.push_back({static_cast<uint32_t>(i), static_cast<uint16_t>(number)});
  }
  if (sources.empty()) return 0;

  // The path is resolved to the spelling on disk, so that a packet stored in another case is found
  // and added to.
  const std::string path = platform::resolve_path_case(native_path(QWK->reply_path()) + bbs + ".MSG");
  int64_t already = 0;
  if (platform::path_exists(path.c_str())) {
    already = messages_in(path);
    if (already < 0) {
      ReportPacketProblem("QWK reply packet %s is damaged; its BBS's messages stay waiting", path.c_str());
      return 0;
    }
  }
  BesideFile packet;
  if (!packet.create(path.c_str())) {
    ReportPacketProblem("QWK reply packet %s could not be written; its BBS's messages stay waiting", path.c_str());
    return 0;
  }
  bool ok = true;
  // The old packet is copied into the scratch file and the new messages follow it; the original is
  // untouched until the commit. Without one, the packet starts with a block of the BBS id padded
  // with blanks.
  if (already > 0) {
    ok = copy_file_into(path, packet.file());
  } else {
    std::string block0(kQwkBlock, ' ');
    put(block0, 0, bbs.size(), bbs);
    ok = packet.file().fwrite(block0.data(), 1, block0.size()) == block0.size();
  }
  // Must be set before the first area is exported, as the running numbers count on from it.
  running_ = static_cast<uint32_t>(already);
  for (const Source& src : sources) {
    if (!ok) break;
    Area& area = *AREAS.area_at(src.area_index);
    if (area.reader_a.count() == 0) continue;  // a second conference of the same area
    AREAS.set_current(src.area_index);
    if (!AreaOpen(area)) continue;
    area.driver->lock();
    AreaResolveSettings(area, RESOLVE_PLAIN);
    ok = export_area(area, src.conf, packet.file());
    area.driver->unlock();
    AreaClose(area);
    // Emptied only after success. An area that could not be opened keeps its list, so another
    // conference can still take the messages.
    if (ok) area.reader_a.resize(0);
  }
  ResetMsg(msg_);
  // Messages found gone or already sent are settled whatever becomes of the packet, since a later
  // export could not send them either.
  for (const Sent& p : passed_) consume(p.area_id, p.msgno);
  if (sent_.empty()) return 0;  // the scratch file goes; a packet there stays as it was
  if (!ok || !packet.commit()) {
    ReportPacketProblem("QWK reply packet %s could not be written; its BBS's messages stay waiting", path.c_str());
    return 0;
  }
  // Marking comes after the commit: marked earlier, messages would count as sent though a failed
  // commit had left them out of the packet.
  mark_sent(sent_);
  for (const Sent& s : sent_) consume(s.area_id, s.msgno);
  return static_cast<int>(sent_.size());
}

}  // namespace

std::string BuildQwkReplyMessage(const ReaderMsg& msg, uint16_t conf, uint16_t running, const QwkReplyShape& shape,
                                 const ExportXlat& xlat) {
  std::string text;
  auto line = [&](const char* t) {
    text += ExportXlatLine(t ? t : "", xlat);
    text += static_cast<char>(kLineEnd);
  };
  const bool kludges = (shape.options & Qwk::kKludges) != 0;
  // Control lines go out first and the text follows in a second walk of the same list, so a
  // control line standing inside the text moves to the top.
  for (const Line* l = msg.line_list; l; l = l->next) {
    if (!is_control_line(l)) continue;
    if (shape.internet_area) {
      if (l->kludge != 0 && l->kludge != KLUD_RFC) {
        while ((l->type & LINE_WRAP) && l->next) l = l->next;
        continue;
      }
    } else if (!kludges) {
      continue;
    }
    line(l->txt);
  }
  // An empty line closes the header part, as in an RFC message.
  if (shape.plain_header) text += static_cast<char>(kLineEnd);
  for (const Line* l = msg.line_list; l; l = l->next)
    if (!is_control_line(l)) line(l->txt);

  const size_t n = text.size();
  // Counts the header block and the text blocks, rounded up: no text gives 1, one byte up to a
  // full block gives 2, one byte more gives 3. The append then pads the last text block with
  // blanks.
  const size_t blocks = n == 0 ? 1 : (n - 1) / kQwkBlock + 2;
  text.append((blocks - 1) * kQwkBlock - n, ' ');

  std::string head(kQwkBlock, ' ');
  head[0] = (msg.attr.word[0] & ATTR_PVT) ? '*' : ' ';
  put(head, 1, 7, std::to_string(conf));
  const std::tm t = unix_to_tm(msg.written);
  char date[16], time[8];
  // Month, day, year: 5 March 2024 gives "03-05-24". The remainders keep each number to two
  // digits, so the fixed fields are never overrun.
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", (t.tm_mon + 1) % 100, t.tm_mday % 100, (t.tm_year + 1900) % 100);
  std::snprintf(time, sizeof time, "%02d:%02d", t.tm_hour % 100, t.tm_min % 100);
  put(head, 8, 8, date);
  put(head, 16, 5, time);
  const bool mixcase = (shape.options & Qwk::kMixcase) != 0;
  put(head, 21, 25, name_field(msg.to_name, mixcase));
  put(head, 46, 25, name_field(msg.from_name, mixcase));
  std::string subject = msg.subject;
  if ((shape.options & Qwk::kReceipt) && (msg.attr.word[0] & ATTR_RRQ)) {
    char rrr[32];
    // "RRR" and 22 characters, padded or cut, fill the 25 bytes of the subject field exactly.
    std::snprintf(rrr, sizeof rrr, "RRR%-22.22s", msg.subject);
    subject = rrr;
  }
  put(head, 71, 25, subject);
  put(head, 116, 6, std::to_string(blocks));
  head[122] = static_cast<char>(kActive);
  // The conference stands twice in the header, as digits from byte 1 and here in binary, low byte
  // first: 300 (0x012C) is stored as 0x2C, 0x01. The running number follows the same way.
  head[123] = static_cast<char>(conf & 0xFF);
  head[124] = static_cast<char>(conf >> 8);
  head[125] = static_cast<char>(running & 0xFF);
  head[126] = static_cast<char>(running >> 8);
  return head + text;
}

int ExportQwkPacket() {
  if (!QWK || !CFG || QWK->reply_path().empty()) return 0;
  const std::string list = ExportListPath(ExportList::kQwk);
  std::string text;
  if (!ReadExportListFile(list, text)) {
    ReportPacketProblem("QWK export list %s cannot be read; nothing exported", list.c_str());
    return 0;
  }
  ExportListDone done;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<std::string, uint32_t>>> keys;
  for (const ExportListLine& l : ParseExportList(text)) {
    const int i = AREAS.find_echoid(l.echoid.c_str());
    Area* area = i < 0 ? nullptr : AREAS.area_at(static_cast<uint32_t>(i));
    if (!area || !(area->driver->area_kind & AREA_QWK) || (area->driver->msgbase_type & MT_SEPARATOR)) {
      // A line that no QWK area can serve is done at once; kept, it would come back at each
      // export.
      done.insert({l.echoid, l.msgno});
      continue;
    }
    area->reader_a.add(l.msgno);
    keys[{area->driver->area_id, l.msgno}].push_back({l.echoid, l.msgno});
  }
  int total = 0;
  for (int b = QWK->first_bbs(); b; b = QWK->next_bbs()) {
    // A fresh object per BBS, so its sent and passed messages and its running number start empty,
    // while `done` gathers the results of them all.
    BbsExport bbs(done, keys);
    total += bbs.run();
  }
  // What was not exported stays in the list file; the next export reads it
  // again.
  for (uint32_t i = 0; i < AREAS.count(); ++i) AREAS.area_at(i)->reader_a.resize(0);
  if (!SettleExportList(list, done)) ReportPacketProblem("QWK export list %s could not be rewritten", list.c_str());
  return total;
}
