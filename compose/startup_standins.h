// What posting takes from the program's start-up, standing in until the
// start-up lands on this branch: the program's identity texts, the flag of
// a message being written, running another program with its own argument
// vector, the shared idle handler, the event sounds and the yes-or-no
// prompt. The names and
// signatures are the start-up's own (reader/build_info.h, reader/globals.h,
// reader/shell_command.h, reader/idle_handler.h, reader/event_sounds.h,
// reader/prompts.h); this
// header and its source go when those arrive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui/kkey.h"

class KMnu;

// The constant build identity.
struct BuildInfo {
  const char* short_name;    // "KTR2"
  const char* long_name;     // "Kestro/2"
  const char* version;       // "3.00a5"
  const char* release_word;  // "Alpha5"
  const char* build_date;    // "Apr  8 1997"
  const char* build_time;    // "00:11:47"
  int32_t major;
  int32_t minor;
  int32_t build_number;
};
extern BuildInfo BUILD;

// The version text ("3.00.Alpha5"), the program title ("Kestro/2
// 3.00.Alpha5") and the product id ("KTR2 3.0.a5").
extern std::string VersionText;
extern std::string ProgramTitle;
extern std::string ProductId;

// Set while a message is being written.
extern int32_t posting_active;

// Runs a program with its own arguments, without any interpreter: the
// screen is handed back while it runs. 0 when it ran and ended with 0, -1
// when it could not be started; any other exit status is returned as is.
int RunShellCommand(const std::vector<std::string>& argv, const char* text, int32_t clear_attr,
                    int32_t cursor_flag, int32_t swap_flag, int32_t wait_mode);

// One idle tick of a screen whose time-out command is `timeout_command`:
// the command is stuffed once the configured time-out has passed since the
// last key.
void HandleKeyIdle(kkey timeout_command);

// Plays the sound bound to an event (silent for now): -1.
int PlayEventSound(uint16_t id);
// The error beep of the screens (silent for now).
void ErrorBeep();

// Prepares a prompt in the menu colours at (row, col).
void MenuSetup(KMnu& menu, int32_t row, int32_t col, const char* title, int32_t help_category);

// A Yes/No prompt: 1 for Yes, 0 for No and Esc.
int32_t YesNoMenu(KMnu& menu, int32_t row, int32_t col, const char* title, const char* yes_text,
                  const char* no_text, int32_t help_category, bool yes_default);
