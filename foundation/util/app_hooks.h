// The services of the application shell that the foundation library and the
// message-base drivers call back into: the fatal error exit, the status
// line, the one-line information window and the retry prompt for a busy file.
//
// The lower layers must not depend on the screen, the keyboard or the
// language texts, so each service goes through a replaceable hook. The
// defaults work without a terminal (they show nothing and never wait for a
// key); the program installs its own hooks at start-up, and tests replace
// them to record what was asked. Everything runs on one thread.
#ifndef KTR_FOUNDATION_UTIL_APP_HOOKS_H_
#define KTR_FOUNDATION_UTIL_APP_HOOKS_H_

#include <cstdint>
#include <string>

#include "foundation/util/error_text.h"

// The hook table. Every member is a plain function pointer (no captured
// state) so that the table stays valid during the C library's exit
// processing; a null member is never called: the default takes its place.
struct AppHooks {
  // Does what ErrorExit does once its first-call guard has passed. The
  // default logs the editor's recovery tip, writes the function-track dump
  // and ends the process (see ErrorExit). A test hook may record the kind
  // and throw or return; when it returns, ErrorExit returns to its caller.
  void (*error_exit)(int kind) = nullptr;

  // Asked first by every ErrorExit: true holds the error over (ErrorExit
  // then returns to its caller, which gives its operation up, as under a
  // test's hook), false lets the exit go on. Default: none is held.
  bool (*hold_error)(int kind) = nullptr;

  // Plays the error event sound before a fatal exit. Default: silence.
  void (*play_error_sound)() = nullptr;

  // The error beep of a key that does nothing where it was typed (a
  // control character in an input field). Default: silence.
  void (*error_beep)() = nullptr;

  // Paints `text` (at most 127 characters) on the bottom status line at
  // once. Default: nothing to paint on.
  void (*set_status_line)(const char* text) = nullptr;

  // Shows `text` in the centred one-line information window; a null text
  // closes that window. Default: nothing is shown.
  void (*show_info_window)(const char* text) = nullptr;

  // Replaces the whole of RetryLockedFile (same arguments and result).
  // Default: the behaviour described at RetryLockedFile, built on the hooks
  // below.
  int (*retry_locked_file)(uint32_t attempt, int kind, const char* name) = nullptr;

  // Takes a waiting key from the keyboard without waiting: the 16-bit key
  // code (scan code << 8 | character), or -1 when no key waits.
  // Default: -1.
  int (*read_waiting_key)() = nullptr;

  // Asks a yes-or-no question with an explanation line; true means yes.
  // Default: no.
  bool (*ask_yes_no)(const char* question, const char* explanation) = nullptr;

  // The screen width in columns. Default: 80.
  int (*screen_columns)() = nullptr;

  // Sleeps `ms` milliseconds. Default: a real sleep.
  void (*sleep_ms)(uint32_t ms) = nullptr;
  // Shows the help page that warns of a Hudson text file near its size
  // limit, as if the help key had been pressed. Default: nothing.
  void (*show_hudson_size_help)() = nullptr;
  // Shows the help page on header and index files of unequal record counts
  // in a Hudson or Kestbase base. Default: nothing.
  void (*show_index_mismatch_help)() = nullptr;
};

// The installed hooks. Assign members to replace single services; assign a
// saved copy back (or a default-constructed AppHooks) to restore them.
AppHooks& app_hooks();

// The fatal error exit. `kind` is an err_kind (0 to 15). Returns at once
// when the hold_error hook holds the error. Acts only on its first call: a call made while an earlier one is still running (from an
// at-exit handler, or from a check inside the dump) returns at once.
// Records the kind (ErrorExitKind), then, by default:
//  - kind 0: runs the exit hooks, flushes the C streams and ends the process
//    at once with exit code 0, without the at-exit handlers;
//  - any other kind: plays the error sound, writes the editor's recovery tip
//    to LOG while a message is being edited, writes the function-track dump
//    and ends the process through the C library's exit (so the at-exit
//    handlers run and the terminal is given back) with exit code 33 for
//    kind 9 (Config) and 34 otherwise.
// Callers write their own report lines to the log first.
void ErrorExit(int kind);
inline void ErrorExit(err_kind kind) { ErrorExit(static_cast<int>(kind)); }

// The kind of the error exit in progress; 0 while none is (also after a test
// hook returned). The allocator's exit report reads it to skip its walk after
// an error exit.
int ErrorExitKind();

// The exit code ErrorExit ends the process with for `kind`: 0 for kind 0,
// 33 for kind 9 (Config), 34 for every other kind.
int ErrorExitCode(int kind);

// Names the editor's recovery file while a message is being edited, so a
// fatal exit can tell the user where to look; null (or an empty text) when
// no message is being edited. The text is copied.
void SetEditRecoveryFile(const char* name);

// Registers `hook` to give back what the program took from the process
// environment (the terminal's modes, cursor and screen). Hooks run, newest
// first and each at most once, on every way out: the C library's exit (a
// normal end or a fatal ErrorExit), ErrorExit kind 0, and any caller of
// RunExitHooks (for example a signal handler's path out). On the C library's
// exit they run from one at-exit handler registered by the first
// AddExitHook, so at-exit handlers registered after that run before them;
// a handler that must write to the console after the terminal is given back
// calls RunExitHooks itself first. Registering the same hook twice has no
// further effect. A hook must not call exit().
void AddExitHook(void (*hook)());

// Runs the hooks of AddExitHook that have not run yet, newest first.
void RunExitHooks();

// Called by a driver once per failed attempt of its open or lock loop, and
// with attempt 0 after a loop in which any attempt failed. `kind` is 0 when
// the file could not be opened and 1 when it could not be locked. Returns 1
// to retry, 0 when the user chose to exit (the driver then writes its fatal
// report). By default: attempt 0 closes the information window and returns
// 1; attempt 1 or more shows " Wait: %s is locked " in the information window
// (the name as RetryShownName gives it) and the status line
// "%s retry (%lu). Press ESC to exit Kestro." with "Open" or "Lock" and the
// attempt; when the waiting key is Esc and the user answers yes to
// " Really exit? ", closes the window and returns 0; otherwise sleeps 1000 ms
// and returns 1.
int RetryLockedFile(uint32_t attempt, int kind, const char* name);

// The file name as the retry window shows it on a screen `columns` wide: a
// name longer than columns - 25 characters becomes "[..]" followed by its
// first columns - 30 characters (none on a screen of 30 columns or less).
std::string RetryShownName(const char* name, int columns);

// Sounds the error beep through its hook (nothing by default).
void AppErrorBeep();

// Copies at most 127 characters of `text` into the status line and paints it.
void SetStatusLine(const char* text);

// SetStatusLine of the printf-style formatted text (cut at 127 characters).
void SetStatusLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows a progress text of the message renumbering on the status line.
void RenumberStatus(const char* text);

// Shows `text` in the centred one-line information window; null closes it.
void ShowInfoWindow(const char* text);

// The Hudson start entry's warning that the text file is longer than the
// configured limit; start-up goes on afterwards.
void ShowHudsonSizeHelp();
// The Hudson and Kestbase start entries' help page shown before their fatal
// report on header and index files of unequal record counts.
void ShowIndexMismatchHelp();

// ShowInfoWindow of the printf-style formatted text (at most 151 characters).
void ShowInfoWindowf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // KTR_FOUNDATION_UTIL_APP_HOOKS_H_
