#include "reader/semaphores.h"

#include <set>
#include <string>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "reader/area_scan.h"
#include "reader/area_screen.h"
#include "reader/packet_entries.h"
#include "services/event_sounds.h"
#include "services/idle_handler.h"

namespace {


constexpr int32_t kNoticeMs = 10000;

// The packet semaphores this run has reported as not acted on.
std::set<int>& reported() {
  static std::set<int> r;
  return r;
}

const std::string& semaphore(int kind) { return CFG->semaphores[static_cast<size_t>(kind)]; }

bool present(int kind) {
  const std::string& name = semaphore(kind);
  return !name.empty() && file_exists(name.c_str()) && !is_directory(name.c_str());
}

// A packet request this run cannot carry out (its entry is not installed):
// the file stays for a program that can, and is named in the log once.
void leave_unacted(int kind, const char* what) {
  if (!reported().insert(kind).second) return;
  LOG.printf("+ %s semaphore %s found; offline packets are not handled by this build, the file is left in place",
             what, semaphore(kind).c_str());
}

// A packet request: the file goes (under the very name read) before the run,
// so a request made while it runs asks for another. True when it ran.
bool run_packet(int kind, const char* what, int (*entry)()) {
  if (!present(kind)) return false;
  if (!entry) {
    leave_unacted(kind, what);
    return false;
  }
  force_delete(semaphore(kind).c_str());
  entry();
  return true;
}

}  // namespace

void CheckSemaphores() {
  if (!CFG) return;
  int32_t changed = 0;
  int32_t total = 0, areas = 0;
  if (present(SEM_SCANALL)) {
    force_delete(semaphore(SEM_SCANALL).c_str());
    changed |= AreaListScan(AREAS, SCAN_ALL, 0, 0, &total, &areas, nullptr);
  }
  if (present(SEM_SCANTHIS)) changed |= AreaListScanFile(AREAS, semaphore(SEM_SCANTHIS), true, 0, &total, &areas);
  if (present(SEM_PMSCANALL)) {
    force_delete(semaphore(SEM_PMSCANALL).c_str());
    changed |= AreaListScan(AREAS, SCAN_ALL, 0, 1, &total, &areas, nullptr);
  }
  if (present(SEM_PMSCANTHIS)) changed |= AreaListScanFile(AREAS, semaphore(SEM_PMSCANTHIS), true, 1, &total, &areas);
  // The imports change counts: they count as a change whatever they found.
  const PacketEntries& packets = packet_entries();
  if (run_packet(SEM_QWKIMPORT, "QWKIMPORT", packets.import_qwk)) changed = 1;
  run_packet(SEM_QWKEXPORT, "QWKEXPORT", packets.export_qwk);
  if (run_packet(SEM_SOUPIMPORT, "SOUPIMPORT", packets.import_soup)) changed = 1;
  run_packet(SEM_SOUPEXPORT, "SOUPEXPORT", packets.export_soup);
  if (changed) {
    AREAS.sort(nullptr);
    RepaintAreaList();
  }
}

void InstallSemaphoreCheck() { SetSemaphoreCheck(CheckSemaphores); }

void ResetSemaphoreNotes() { reported().clear(); }

void TouchNetscan(int32_t tell) {
  if (!CFG) return;
  const std::string& name = semaphore(SEM_NETSCAN);
  if (name.empty()) return;
  kfile f;
  if (!f.fopen(name.c_str(), "wb", CFG->share_mode)) return;
  // An empty file: being there is all it says.
  f.close();
  if (!tell) return;
  ShowInfoWindowf(" %s ", name.c_str());
  PlayEventSound(kEventJobDone);
  kbd_wait_ms(kNoticeMs);
  ShowInfoWindow(nullptr);
}
