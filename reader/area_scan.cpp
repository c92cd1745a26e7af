#include "reader/area_scan.h"

#include <cstdio>
#include <cstring>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "foundation/util/tokens.h"
#include "foundation/util/wildcard.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "services/globals.h"
#include "services/options.h"
#include "services/status_line.h"

namespace {

constexpr int32_t kPmStartup = 1;
constexpr int32_t kPmListOnly = 4;
constexpr int kListLineChars = 512;
// A scan tests the keyboard for Esc at most this often: each test brings the
// terminal up to date, and the status line changes with every area.
constexpr int32_t kKeyTestMs = 100;
constexpr kkey kEsc = 0x011B;

bool is_separator(const Area& a) { return a.driver->msgbase_type == MT_SEPARATOR; }

// The scan bits of an area and what a scan of that kind and personal-mail
// flag makes of them. A personal-mail bit counts only in a personal-mail
// scan; a bit whose pattern list is empty is set in no area.
struct ScanTests {
  bool s1, s2, s3, pm_scan;
  ScanTests(uint8_t f, bool pm) {
    const bool p08 = pm && (f & 0x08), p10 = pm && (f & 0x10), p20 = pm && (f & 0x20);
    s1 = (f & 0x01) || p08;
    s2 = (f & 0x02) || p10;
    s3 = (f & 0x04) || p20 || (p10 && s1);
    pm_scan = p08 && !(p10 && !p20);
  }
};

// The status text of the area being scanned, painted without bringing the
// terminal up to date (the next key test does that).
void show_scanning(const Area& a) {
  const char* label = LangText(LANG_STATUS_SCANNING_AREA);
  if (*label) ++label;
  std::snprintf(status_text, sizeof status_text, "%s %s", label, a.driver->echo_id().c_str());
  PaintStatusLine();
}

// The keyboard between areas: true when Esc asks to stop. Other keys go to
// the end of the stuffed-key queue for whoever reads next.
bool esc_waiting(int32_t& last_test_ms, bool first) {
  const int32_t now = kbd_now_ms();
  if (!first && now - last_test_ms < kKeyTestMs) return false;
  last_test_ms = now;
  const kkey k = kbd_keyhit();
  if (!k) return false;
  if (k == KKEY_NONE && kbd_input_gone()) return false;
  kbd_getkey(0);
  if (k == kEsc) return true;
  kbd_stuff(k);
  return false;
}

void empty_lists(Area& a) {
  a.msgnos.resize(0);
  a.marks.resize(0);
  a.pm.resize(0);
}

void wide_open(uint32_t types) {
  if (types & MT_PCBOARD) PcbWideOpen();
  if (types & MT_KESTBASE) KestWideOpenAll();
  if (types & MT_HUDSON) HudsWideOpenAll();
  if (types & MT_XBBS) XbbsWideOpen();
}

void wide_close(uint32_t types) {
  if (types & MT_XBBS) XbbsWideClose();
  if (types & MT_HUDSON) HudsWideCloseAll();
  if (types & MT_KESTBASE) KestWideCloseAll();
  if (types & MT_PCBOARD) PcbWideClose();
}

// What a scan of many areas needs besides its kind.
struct ScanRequest {
  int32_t kind = SCAN_ALL;
  int32_t index = 0;
  bool pm = false;
  std::vector<std::string> patterns;  // kind 10
};

bool selected(const ScanRequest& r, const Area& a, uint32_t position, uint32_t group) {
  const kmb_area& d = *a.driver;
  const ScanTests t(d.def_flags, r.pm);
  switch (r.kind) {
    case SCAN_STARTUP: return t.s1 && !(t.s2 && !t.s3);
    case SCAN_ALL: return !t.s2 || t.s3;
    case SCAN_MARKED: return (a.flags & AREA_FLAG_HAS_UNREAD) != 0;
    case SCAN_CURRENT: return position == static_cast<uint32_t>(r.index);
    case SCAN_MATCHING: return strifind(AREAS.search_text.c_str(), d.echo_id().c_str()) != nullptr;
    case SCAN_UNSCANNED: return !(a.flags & (r.pm ? AREA_FLAG_PM_SCANNED : AREA_FLAG_SCANNED));
    case SCAN_LIST_FILE:
      for (const std::string& p : r.patterns)
        if (strwildmatch(d.echo_id().c_str(), p.c_str())) return true;
      return false;
    case SCAN_GROUP: return d.group == group;
    default: return false;
  }
}

int32_t run_scan(AreaList& list, const ScanRequest& r, int32_t* pm_total, int32_t* pm_areas) {
  int32_t changed = 0;
  const bool have_index = r.index >= 0 && static_cast<uint32_t>(r.index) < list.count();
  const uint32_t group = (r.kind == SCAN_GROUP && have_index) ? list.area_at(static_cast<uint32_t>(r.index))->driver->group : 0;
  ScanRequest req = r;
  if (have_index) {
    const uint32_t id = list.area_id(static_cast<uint32_t>(r.index));
    if (CFG && !CFG->area_scan_letters.empty()) {
      list.sort(CFG->area_scan_letters.c_str());
      changed = 1;
    }
    req.index = list.find_area_id(id);
  } else if (CFG && !CFG->area_scan_letters.empty()) {
    list.sort(CFG->area_scan_letters.c_str());
    changed = 1;
  }

  const uint32_t types = list.types_in_use;
  wide_open(types);
  int32_t last_test_ms = 0;
  for (uint32_t i = 0; i < list.count(); ++i) {
    if (esc_waiting(last_test_ms, i == 0)) break;
    list.set_current(i);
    Area& a = *list.area_at(i);
    if (is_separator(a) || !selected(req, a, i, group)) continue;
    const bool open = a.driver->refcount > 0;
    if (!open) empty_lists(a);
    changed = 1;
    show_scanning(a);
    if (!open && ScanTests(a.driver->def_flags, req.pm).pm_scan) {
      ScanAreaPM(a);
      if (a.pm.count()) {
        if (pm_total) *pm_total += static_cast<int32_t>(a.pm.count());
        if (pm_areas) ++*pm_areas;
      }
      if (CFG && (CFG->pm_options & kPmListOnly)) a.pm.reset();
    } else {
      ScanArea(a);
    }
  }
  wide_close(types);
  return changed;
}

}  // namespace

namespace {

// The driver's scan of an area, held over when its base cannot be opened:
// the area is then marked as unusable (its counts say so) and the scan
// goes on with the next area. False for such an area.
bool held_scan(Area& area, void (kmb_area::*scan)()) {
  KmbHeldOpenFailures held;
  kmb_clear_report();
  (area.driver->*scan)();
  if (!held.failed()) {
    area.unusable.clear();
    return true;
  }
  area.unusable = DriverReportText();
  if (area.unusable.empty()) area.unusable = "The message base could not be opened.";
  area.msgnos.resize(0);
  area.pm.resize(0);
  return false;
}

}  // namespace

void ScanArea(Area& area) {
  if (OPTIONS.trace) LOG.printf("- ScanArea: %s", area.driver->echo_id().c_str());
  kmb_area& d = *area.driver;
  d.msgno_list = &area.msgnos;
  d.pm_list = &area.pm;
  if (!held_scan(area, d.refcount > 0 ? &kmb_area::scan : &kmb_area::scan_area)) return;
  area.flags |= AREA_FLAG_SCANNED;
  area.update_unread();
}

void ScanAreaPM(Area& area) {
  if (OPTIONS.trace) LOG.printf("- ScanAreaPM: %s", area.driver->echo_id().c_str());
  kmb_area& d = *area.driver;
  d.msgno_list = &area.msgnos;
  d.pm_list = &area.pm;
  if (!held_scan(area, &kmb_area::scan_area_pm)) return;
  area.flags |= AREA_FLAG_SCANNED | AREA_FLAG_PM_SCANNED;
  area.update_unread();
}

std::vector<std::string> ReadScanListFile(const std::string& path) {
  std::vector<std::string> patterns;
  kfile f;
  if (!f.fopen(path.c_str(), "rt", CFG ? CFG->share_mode : 0x40)) return patterns;
  TextLineReader lines(f, kListLineChars);
  std::string line;
  while (lines.read(line) != 0) {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ',' || line[i] == ' ' || line[i] == '\t')) ++i;
      size_t j = i;
      while (j < line.size() && line[j] != ',' && line[j] != ' ' && line[j] != '\t') ++j;
      if (j > i) patterns.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return patterns;
}

int32_t AreaListScanFile(AreaList& list, const std::string& path, bool delete_after, int32_t pm,
                         int32_t* pm_total, int32_t* pm_areas) {
  ScanRequest r;
  r.kind = SCAN_LIST_FILE;
  r.index = -1;
  r.pm = pm != 0;
  kfile probe;
  const bool readable = probe.fopen(path.c_str(), "rt", CFG ? CFG->share_mode : 0x40) != nullptr;
  if (readable) probe.close();
  r.patterns = ReadScanListFile(path);
  // The file read is the file deleted, so a request is acted on once.
  if (readable && delete_after) force_delete(path.c_str());
  return run_scan(list, r, pm_total, pm_areas);
}

int32_t AreaListScan(AreaList& list, int32_t kind, int32_t index, int32_t pm, int32_t* pm_total,
                     int32_t* pm_areas, const char* command) {
  if (kind == SCAN_LIST_FILE) {
    std::string spec = command ? command : "";
    const int32_t pair = list.scan_bag.current();
    if (strisblank(spec.c_str()) && pair >= 0 && pair < list.scan_bag.count()) {
      const char* bag_spec = list.scan_bag.get(2 * pair + 1);
      spec = bag_spec ? bag_spec : "";
    }
    std::string buf = spec;
    char* rest = buf.data();
    char* name = nullptr;
    get_token(name, rest);
    const std::string file = name && *name ? CfgFullPath(name) : std::string();
    char* opt = nullptr;
    get_token(opt, rest);
    const bool del = opt && (opt[0] == '-' || opt[0] == '/') && CfgEqualNoCase(opt + 1, "delete");
    if (file.empty()) {
      ScanRequest r;
      r.kind = SCAN_LIST_FILE;
      r.index = -1;
      r.pm = pm != 0;
      return run_scan(list, r, pm_total, pm_areas);
    }
    return AreaListScanFile(list, file, del, pm, pm_total, pm_areas);
  }
  ScanRequest r;
  r.kind = kind;
  r.index = index;
  r.pm = pm != 0;
  return run_scan(list, r, pm_total, pm_areas);
}

void StartupScan() {
  const int32_t pm = CFG && (CFG->pm_options & kPmStartup) ? 1 : 0;
  // The scan walks the list in its own order; the reader steps through the
  // areas in the user's.
  if (AreaListScan(AREAS, SCAN_STARTUP, 0, pm, nullptr, nullptr, nullptr)) AREAS.sort(nullptr);
  startup_scanned = 1;
}
