/*
 * Lets lower-level code reach the screen, keyboard and process exit through the function pointers
 * in one shared AppHooks. An unset display or sound hook is skipped, while the locked-file wait
 * and the error exit have defaults built on the other hooks. Exit hooks are kept in a separate
 * table that RunExitHooks works through, either directly or from an at-exit handler. The
 * application has to fill in app_hooks() before it expects visible output.
 */
#include "foundation/util/app_hooks.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/util/func_track.h"
#include "foundation/util/klog.h"
#include "platform/clock.h"

namespace {

AppHooks g_hooks;

bool g_error_exit_running = false;
int g_error_exit_kind = 0;
// A plain buffer: a fatal exit may come from an at-exit handler after the
// static objects are gone.
char g_recovery_file[512] = "";

constexpr int kMaxExitHooks = 16;
void (*g_exit_hooks[kMaxExitHooks])() = {};
bool g_exit_hook_done[kMaxExitHooks] = {};
int g_exit_hook_count = 0;
bool g_exit_hooks_registered = false;

void run_exit_hooks_at_exit() { RunExitHooks(); }

void default_error_exit(int kind) {
  if (kind == 0) {
    // Ends at once without the at-exit handlers, but the terminal is still
    // given back and what the log holds in its buffer is not lost.
    RunExitHooks();
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (g_hooks.play_error_sound) g_hooks.play_error_sound();
  if (g_recovery_file[0]) {
    LOG.printf("+ TIP: If you were writing a msg and want to recover it,");
    LOG.printf("+ try looking in the %s file.", g_recovery_file);
  }
  func_track_dump();
  // std::exit runs the at-exit handlers, and with them the exit hooks, so they need no direct call
  // here as they do for kind 0.
  std::exit(ErrorExitCode(kind));
}

int columns() {
  int c = g_hooks.screen_columns ? g_hooks.screen_columns() : 80;
  return c > 0 ? c : 80;
}

// Returns 1 to try again and 0 to give up. Attempt 0 retries at once without a message; later ones
// show the wait, poll for a key and pause for a second.
int default_retry_locked_file(uint32_t attempt, int kind, const char* name) {
  if (attempt == 0) {
    ShowInfoWindow(nullptr);
    return 1;
  }
  const std::string shown = RetryShownName(name, columns());
  ShowInfoWindowf(" Wait: %s is locked ", shown.c_str());
  SetStatusLinef("%s retry (%lu). Press ESC to exit Kestro.", kind == 1 ? "Lock" : "Open",
                 static_cast<unsigned long>(attempt));
  const int key = g_hooks.read_waiting_key ? g_hooks.read_waiting_key() : -1;
  // Only the low byte is compared, so higher bits in the key value don't matter. Without an
  // ask_yes_no hook ESC has no effect and the wait goes on.
  if (key != -1 && (key & 0xFF) == 27 && g_hooks.ask_yes_no &&
      g_hooks.ask_yes_no(" Really exit? ",
                         " At this point you must either wait or exit Kestro entirely - Sorry! ")) {
    ShowInfoWindow(nullptr);
    return 0;
  }
  if (g_hooks.sleep_ms) {
    g_hooks.sleep_ms(1000);
  } else {
    platform::clock_sleep_ms(1000);
  }
  return 1;
}

}  // namespace

AppHooks& app_hooks() { return g_hooks; }

std::string RetryShownName(const char* name, int columns) {
  std::string shown = name ? name : "";
  // At 80 columns a name over 55 characters becomes "[..]" plus its first 50. The size is cast to
  // int so that a negative limit on a narrow screen still compares correctly.
  if (static_cast<int>(shown.size()) > columns - 25) {
    const size_t keep = columns > 30 ? static_cast<size_t>(columns - 30) : 0;
    shown = "[..]" + shown.substr(0, keep);
  }
  return shown;
}

int ErrorExitCode(int kind) {
  if (kind == 0) return 0;
  return kind == 9 ? 33 : 34;
}

int ErrorExitKind() { return g_error_exit_kind; }

void ErrorExit(int kind) {
  // A hold_error hook that returns true cancels the exit, so callers must cope with ErrorExit
  // returning. The running flag turns a nested call from a hook into a no-op.
  if (g_hooks.hold_error && g_hooks.hold_error(kind)) return;
  if (g_error_exit_running) return;
  g_error_exit_running = true;
  g_error_exit_kind = kind;
  // Only a test hook gets here with the process still alive; the exit did
  // not happen, so none is in progress any more.
  struct Done {
    // std::exit doesn't unwind the stack, so this is skipped on a real exit and ErrorExitKind
    // still gives the kind to at-exit handlers.
    ~Done() {
      g_error_exit_running = false;
      g_error_exit_kind = 0;
    }
  } done;
  if (g_hooks.error_exit) {
    g_hooks.error_exit(kind);
  } else {
    default_error_exit(kind);
  }
}

void SetEditRecoveryFile(const char* name) {
  std::snprintf(g_recovery_file, sizeof g_recovery_file, "%s", name ? name : "");
}

void AddExitHook(void (*hook)()) {
  if (!hook) return;
  for (int i = 0; i < g_exit_hook_count; ++i) {
    // Adding a hook twice keeps its first place in the order, and one that has already run isn't
    // armed again.
    if (g_exit_hooks[i] == hook) return;
  }
  assert(g_exit_hook_count < kMaxExitHooks);
  if (g_exit_hook_count >= kMaxExitHooks) return;
  g_exit_hooks[g_exit_hook_count] = hook;
  g_exit_hook_done[g_exit_hook_count] = false;
  ++g_exit_hook_count;
  if (!g_exit_hooks_registered) {
    g_exit_hooks_registered = true;
    // Registered once, with the first hook. At-exit handlers run in reverse order, so those
    // registered later run before these hooks.
    std::atexit(run_exit_hooks_at_exit);
  }
}

void RunExitHooks() {
  // Last added runs first. Each is marked done before its call, so a hook that leads back here
  // isn't run twice.
  for (int i = g_exit_hook_count - 1; i >= 0; --i) {
    if (g_exit_hook_done[i]) continue;
    g_exit_hook_done[i] = true;
    g_exit_hooks[i]();
  }
}

int RetryLockedFile(uint32_t attempt, int kind, const char* name) {
  if (g_hooks.retry_locked_file) return g_hooks.retry_locked_file(attempt, kind, name);
  return default_retry_locked_file(attempt, kind, name);
}

void SetStatusLine(const char* text) {
  char line[128];
  // Null becomes an empty line and longer text is cut to 127 characters. The hook gets a local
  // buffer, valid only during the call.
  std::snprintf(line, sizeof line, "%s", text ? text : "");
  if (g_hooks.set_status_line) g_hooks.set_status_line(line);
}

void SetStatusLinef(const char* format, ...) {
  char line[128];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  SetStatusLine(line);
}

void RenumberStatus(const char* text) { SetStatusLine(text); }

void AppErrorBeep() {
  if (g_hooks.error_beep) g_hooks.error_beep();
}

void ShowInfoWindow(const char* text) {
  // Null is passed on as it is, so the hook must accept it; the locked-file wait sends it.
  if (g_hooks.show_info_window) g_hooks.show_info_window(text);
}

void ShowHudsonSizeHelp() {
  if (g_hooks.show_hudson_size_help) g_hooks.show_hudson_size_help();
}

void ShowIndexMismatchHelp() {
  if (g_hooks.show_index_mismatch_help) g_hooks.show_index_mismatch_help();
}

void ShowInfoWindowf(const char* format, ...) {
  char text[152];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  ShowInfoWindow(text);
}
