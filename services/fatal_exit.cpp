/*
 * Ends the program on a fatal error, or only records the exit code when the process is already
 * ending. NoteExitStarted sets g_exit_started, which stays set, and AppErrorExit tests it before
 * each call of exit.
 */
#include "services/fatal_exit.h"

#include <cstdlib>
#include <string>

#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/func_track.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "services/event_sounds.h"
#include "services/globals.h"

namespace {

bool g_exit_started = false;

std::string recovery_file() {
  // DestroyGlobals sets both pointers to null, so an error raised late in the exit gets an empty
  // name here.
  if (!EDIT || !CFG) return "";
  const char* name = EDIT->texts.get(EDIT->msg_file);
  return add_path(CFG->home_dir.c_str(), name ? name : "");
}

}  // namespace

void NoteExitStarted() { g_exit_started = true; }
bool ExitStarted() { return g_exit_started; }

void AppErrorExit(int kind) {
  last_error_kind = kind;
  if (kind == 0) {
    errorlevel = 0;
    if (g_exit_started) return;
    std::exit(0);
  }
  PlayEventSound(kEventFatalError);
  if (posting_active) {
    LOG.printf("+ TIP: If you were writing a msg and want to recover it,");
    LOG.printf("+ try looking in the %s file.", recovery_file().c_str());
  }
  func_track_dump();
  errorlevel = ErrorExitCode(kind);
  // Calling exit again from inside the exit would be undefined; the caller
  // reached at exit goes on with what it can.
  if (g_exit_started) return;
  std::exit(errorlevel);
}
