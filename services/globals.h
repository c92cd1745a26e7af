// The program's global objects and the state that start-up, the screens and
// the exit share: the configuration record and its companions (created by
// InitGlobals, destroyed at exit by DestroyGlobals), the exit code and the
// small settings start-up derives for the windows.
#pragma once

#include <cstdint>
#include <string>

#include "message/side_files.h"  // errorlevel, the exit code main returns

// The working record of the nodelist check: a count, its buffer and two
// paths. Zero-filled at start-up; the nodelist check fills it.
struct NodelistCheckRecord {
  int32_t count = 0;
  char* buffer = nullptr;  // tracked block, freed by DestroyGlobals
  char path1[260] = {};
  char path2[260] = {};
  // The DEVUVUZU.DEV stamp of the last check: the check runs again only
  // when that file changes.
  uint32_t list_stamp = 0;
};
extern NodelistCheckRecord* NODECHECK;

// The kind of the last fatal error (ErrorExit), 0 while none happened.
extern int32_t last_error_kind;

// Set while a message is being written: a fatal exit then tells the user
// where the editor's recovery file is.
extern int32_t posting_active;

// 1 once the reader's start-up scan has run: only then does the exit write
// the marks file.
extern int32_t startup_scanned;

// The row on which the centred information and input windows open:
// (rows - 1) / 2 + 6 during start-up (below the logo), (rows - 1) / 2 once
// the reader runs.
extern int32_t info_row;

// The mode of every one-line input field: 2 when the editor's input-mode
// flag is set (the first typed character replaces the text), else 1.
extern int32_t input_field_mode;

// Registers DestroyGlobals at exit, then creates CFG (every setting at its
// default), the nodelist-check record, AFILE (with its importers installed),
// EDIT, GRP (53 item types, 81-byte names), QWK and the language table, in
// that order. Called once by StartUp.
void InitGlobals();

// At-exit handler: destroys QWK and GRP, EDIT, AFILE, the nodelist-check
// record and CFG, in that order, each global null afterwards. Also safe to
// call when some of them were never made.
void DestroyGlobals();

// Writes the defaults of the configuration record that the start-up gives
// beyond those of the keyword compiler (ResetCfgDefaults): the list screens
// wrap around. `home` becomes the home directory.
void SetStartupDefaults(const std::string& home);
