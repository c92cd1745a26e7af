/*
 * Takes the program down in dependency order: marks are written while the area list is filled,
 * drivers close before the list goes, and the terminal returns before error lines are printed. CFG
 * is emptied but not deleted, because later steps still read its paths, log name and display
 * settings. CapturedLinesText and ScanSemaphoresToTouch only work out their answers; Shutdown does
 * the printing and touching.
 */
#include "app/shutdown.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "app/startup_files.h"
#include "compose/internal_editor.h"
#include "config/area_list.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/qwk.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/func_track.h"
#include "foundation/util/grp.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "message/charset_xlat.h"
#include "message/side_files.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "platform/console_text.h"
#include "services/event_sounds.h"
#include "services/fatal_exit.h"
#include "services/globals.h"

namespace {

bool g_screen_taken = false;

// Clears the containers only. The semaphore names, area path, log file name and palette flag must
// survive, as Shutdown reads them after this call.
void release_configuration() {
  CFG->key_bindings.clear();
  CFG->key_macros.clear();
  CFG->aka.clear();
  CFG->events.clear();
  CFG->origins.clear();
  CFG->twit_names.clear();
  CFG->twit_subjects.clear();
  CFG->usernames.clear();
  CFG->xlat_tables.clear();
  CFG->xlat_escapes.clear();
  CFG->address_macros.clear();
  CFG->templates.clear();
  CFG->taglines.clear();
  FreeConfigDependencies();
  FreeXlatTables();
  EchoTossList.clear();
  ImportList.clear();
}

// Puts the screen back as start-up found it, as far as start-up changed it.
void give_screen_back() {
  win_close_all();
  help_define(nullptr, 0, 0, 0, 0, 0, nullptr);
  kbd_clear_stuffed();
  kbd_free_hotkeys();
  if (CFG->palette_set) kvid.set_palette(kvid.startup.palette);
  // The rows go back before the saved image, which was taken before the configured row count was
  // applied.
  if (kvid.current.rows != kvid.startup.rows) kvid.set_rows(kvid.startup.rows);
  RestoreStartupScreen();
  if (CFG->intense) kvid.set_intensity(kvid.startup.intensity);
  vid_set_cursor_type(kvid.startup.cursor_start, kvid.startup.cursor_end);
  vid_show_cursor();
  // A start-up row of 24 is blanked and the cursor left on row 23; from row 0 it stays on row 0.
  const int32_t row = kvid.startup.cursor_row;
  vid_goto(row, 0);
  vid_hrun(row, 0, kvid.startup.attr_under_cursor, ' ', kvid.screen_cols);
  vid_goto(row - 1 < 0 ? 0 : row - 1, 0);
}

}  // namespace

void NoteScreenTaken() { g_screen_taken = true; }
std::string CapturedLinesText(const KLog& log, const std::string& log_file) {
  const int32_t n = log.capture_index();
  if (n <= 0) return "";
  std::string out = "\n";
  // The count can pass the capacity, so both limits are needed: a count of 3 gives three lines, a
  // larger one than kCaptureLines gives that many and the note below.
  for (int i = 0; i < n && i < KLog::kCaptureLines; ++i) {
    out += log.capture_line(i);
    out += '\n';
  }
  if (n > KLog::kCaptureLines) out += "(See also " + log_file + ")\n";
  return out;
}

std::vector<std::string> ScanSemaphoresToTouch(int32_t exit_code, const NewMailCounts& mail) {
  std::vector<std::string> out;
  if (!CFG || exit_code == 33) return out;
  auto add = [&out](int kind) {
    const std::string& name = CFG->semaphores[static_cast<size_t>(kind)];
    // An unset name is skipped, since there is no file to touch for it.
    if (!name.empty()) out.push_back(add_path(CFG->area_path.c_str(), name.c_str()));
  };
  if (mail.netmail) add(SEM_NETSCAN);
  if (mail.echo) add(SEM_ECHOSCAN);
  return out;
}

void Shutdown() {
  NoteExitStarted();
  if (CFG) {
    // Must come before AREAS.reset. While startup_scanned is unset nothing is written, so a run
    // that ends early leaves the stored list alone.
    if (CFG->keep_marks && startup_scanned) AREAS.write_last_list();
    // Every kind, started or not: an exit of a kind never started does
    // nothing.
    XbbsExit();
    EzycomExit();
    FidoExit();
    KestExit();
    HudsExit();
    JamExit();
    PcbExit();
    SquishExit();
    WCatExit();
    AREAS.reset();
    Editfreebuffers();
    release_configuration();
    delete GRP;
    // Nulled because the exit hooks still run after this and must not find a pointer to a freed
    // object.
    GRP = nullptr;
    delete QWK;
    QWK = nullptr;
    for (const std::string& s : ScanSemaphoresToTouch(errorlevel, new_mail)) touch_file(s.c_str());
    // The screen steps only undo what start-up did to the screen; before
    // it took the screen they would only wipe the console text.
    if (g_screen_taken) give_screen_back();
  }
  // The terminal goes back before the lines are printed, or they would land
  // on the program's screen and vanish with it.
  RunExitHooks();
  const std::string lines = CapturedLinesText(LOG, CFG ? CFG->log_file : std::string("KTR2.LOG"));
  if (!lines.empty()) platform::write_console_text(lines.c_str());
  // Code 32, a stop before the screen is taken, stays silent; 33 and above sound the tune.
  if (errorlevel > 32) PlayTune(kTuneSos);
  // Undoes the SIG_IGN set by StartUp, so an interrupt can end the process during the rest of the
  // exit.
  std::signal(SIGINT, SIG_DFL);
}
