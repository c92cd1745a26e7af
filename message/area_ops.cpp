#include "message/area_ops.h"

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/paths.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/side_files.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"

namespace {

constexpr int32_t kFreqNoWazooMsg = 0x10;
constexpr int32_t kStatusWaitMs = 5000;

// Outbound requests are made for file requests written here: a copied or
// received one would put another system's names and passwords into our
// outbound.
bool composed_file_request(int mode, const KMsg& msg) {
  const uint32_t w = msg.attr.word[0];
  return (w & ATTR_FRQ) && (w & ATTR_LOC) && (w & ATTR_UNS) && !(mode & KMSG_COPY);
}

}  // namespace

std::string DriverReportText() {
  std::string out;
  for (const std::string& l : kmb_last_report()) {
    size_t at = 0;
    if (at < l.size() && (l[at] == '!' || l[at] == ':' || l[at] == '+')) ++at;
    while (at < l.size() && l[at] == ' ') ++at;
    if (at >= l.size()) continue;
    if (!out.empty()) out += '\n';
    out += l.substr(at);
  }
  return out;
}

bool AreaOpen(Area& area) {
  if (!SettingsOf(area)) AreaDefaultSettings(area);
  area.driver->msgno_list = &area.msgnos;
  area.driver->pm_list = &area.pm;
  const int32_t depth = area.driver->refcount;
  {
    KmbHeldOpenFailures held;
    kmb_clear_report();
    area.driver->open();
    if (held.failed() || area.driver->refcount == depth) {
      area.unusable = DriverReportText();
      if (area.unusable.empty()) area.unusable = "The message base could not be opened.";
      // Not open, so no close frees the record: it goes now, whoever made
      // it (the reader resolves an area's settings before it opens it).
      if (area.driver->refcount == 0) {
        delete SettingsOf(area);
        area.work = nullptr;
      }
      if (area.driver->refcount == depth) return false;
    } else {
      area.unusable.clear();
    }
  }
  area.flags |= AREA_FLAG_SCANNED;
  area.update_unread();
  return true;
}

void AreaClose(Area& area) {
  if (area.flags & AREA_FLAG_PERSONAL) {
    area.driver->lastread_index = area.msgnos.index_of(area.driver->lastread_msgno);
    area.flags &= static_cast<uint8_t>(~AREA_FLAG_PERSONAL);
  }
  area.pm.resize(0);
  area.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
  area.driver->close();
  area.update_unread();
  area.reader_b.resize(0);
  // A nested open keeps the area open: its settings stay until the last close.
  if (area.driver->refcount > 0) return;
  delete SettingsOf(area);
  area.work = nullptr;
}

int AreaSaveMsg(Area& area, int mode, KMsg& msg) {
  if (CFG && !CFG->outbound_path.empty() && composed_file_request(mode, msg)) {
    const bool written = WriteOutboundRequest(msg.subject, msg.dest_stored, msg.attr);
    if (CFG->freq_options & kFreqNoWazooMsg) return written ? 1 : 0;
    msg.attr.word[0] &= ~ATTR_FRQ;
  }
  int result;
  {
    // A base that cannot be opened for the save (a folder gone, a
    // read-only disk) refuses the save; the program goes on, and the
    // driver's report says why.
    KmbHeldOpenFailures held;
    result = area.driver->save_msg(mode, &msg);
    if (held.failed()) result = 0;
  }
  // A save that wrote nothing leaves no trace: no exit bit, no list line.
  if (!result) return 0;
  if ((mode & KMSG_COPY) && !(msg.attr.word[0] & ATTR_UNS)) return result;
  area.update_unread();
  if (msg.attr.word[0] & ATTR_LOC) NoteNewMail(area);
  if (msg.attr.word[0] & ATTR_UNS) {
    const uint32_t kind = area.driver->area_kind;
    const char* id = area.driver->echo_id().c_str();
    if (kind & AREA_QWK)
      AppendExportList(ExportList::kQwk, id, msg.msgno);
    else if (kind & (AREA_EMAIL | AREA_NEWS))
      AppendExportList(ExportList::kSoup, id, msg.msgno);
  }
  return result;
}

int AreaRenumber() {
  if (!AA) return 0;
  Area& area = *AA;
  const int result = area.driver->renumber();
  if (!result) {
    SetStatusLine(LangText(LANG_RENUMBER_NOT_POSSIBLE));
    kbd_wait_ms(kStatusWaitMs);
    return 0;
  }
  area.marks.resize(0);
  area.reader_a.resize(0);
  area.reader_b.resize(0);
  if ((area.driver->area_kind & AREA_NET) && CFG && !CFG->semaphores[SEM_NETSCAN].empty())
    touch_file(add_path(CFG->area_path.c_str(), CFG->semaphores[SEM_NETSCAN].c_str()).c_str());
  SetStatusLinef("%u %s", area.msgnos.count(), LangText(LANG_RENUMBER_DONE));
  kbd_wait_ms(kStatusWaitMs);
  return result;
}
