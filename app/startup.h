// Start-up: from the command line to the first screen. StartUp gathers the
// options, creates the global objects, finds the main configuration file
// and has it loaded or compiled, opens the log, sets the screen up, checks
// that the set-up is usable, reads the small start-up files, fills the
// settings every message-base driver shares and starts the drivers of the
// formats in use (StartDrivers, services/driver_start.h).
//
// It stops the process at its stops: help asked for (exit code 0), no
// configuration file (exit code 0), quick install not completed (exit code
// 0), and the set-up checks (fatal error kind 9, exit code 33). Console
// text goes out through the code page mapping (platform/console_text.h);
// the terminal is taken only at the screen step, so the stops before it
// never touch it.
#pragma once

#include <cstdint>

// The whole start-up.
void StartUp(int argc, const char* const* argv);


// Writes back and frees the screen that start-up saved (nothing when none
// was saved).
void RestoreStartupScreen();

// The set-up checks: an area, a user name and a key binding must exist;
// each missing one writes its report to the log and ends the program with
// the fatal error of kind 9. Returns only when all are there (or when a
// test's error hook returns: then false).
bool CheckSetup();


// Writes `text` to the console (code page mapping). The sink of the
// configuration compiler's messages.
void ConsolePrint(const char* text);
