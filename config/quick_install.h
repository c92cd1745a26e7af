// Quick install: a starter main configuration for a user who has none,
// asked for with -INSTALL[=directory]. It runs in two halves around the
// normal compile: InstallDetect looks for the configuration files of other
// mail and BBS programs and writes one AREAFILE line for each program it
// finds; after ReadConfig has compiled that file (so the importers have
// defined the areas), InstallPrompt asks on the console for what is still
// missing and appends the answers as configuration lines.
//
// Both halves run on the plain console, before the screen is started:
// questions are printed to standard output and answers read as raw keys,
// with no alternate screen.
#pragma once

#include <string>

// Looks for the other programs. The main configuration file is CFG->cfg_file
// resolved against CFG->home_dir. An existing one is first renamed to a
// backup beside it: the configuration's own name with the extension ".bak"
// ("kestro.bak"), or, when that name is taken already in any case, the
// first free of ".b01" ... ".b99"; a backup is never deleted or
// overwritten. The name used is printed; when none is free, nothing is
// changed and nothing is detected. The new file is created exclusively (never
// through a symbolic link or over a file that appeared meanwhile).
//
// `install_dir` (null or empty: none) becomes AREAPATH (written as the
// file's first line) and the starting point of every search; environment
// variables of each program (DOS or Linux values) may replace it. Marker
// files are found without regard to case. A directory or variable value
// holding a control character is never written into the file (it is
// passed over with a printed line).
//
// CFG must exist with home_dir and cfg_file set.
void InstallDetect(const char* install_dir);

// Asks for the user name, the address, a netmail area and an AREAS.BBS file
// (the last two only when the compile defined no area), and the PCBoard path
// when PCBoard areas exist without it; appends the answers to the main
// configuration file and applies them at once (the netmail area is added to
// AREAS, the AREAS.BBS file is imported).
//
// An answer holding a control character is refused and asked again; a path
// with a blank is written in quotes where the line allows it (AREADEF) and
// refused where it does not (AREAFILE AreasBBS splits its words at blanks).
//
// Each answer is written through to the file before the next question.
//
// Returns 0 when done, -1 when the user gave up (Esc, Ctrl-C, an empty
// answer), when no answer can be read (no terminal) and when the
// configuration file cannot be opened for appending or a write, flush or
// close of it fails (a full disk; a line saying so is printed): the lines
// written so far stay in the file; start-up then prints
// "\n*** INSTALL NOT COMPLETED ***\n", deletes the configuration file and
// ends.
//
// CFG, AREAS and AFILE (importers installed) must exist; ReadConfig has run.
[[nodiscard]] int InstallPrompt();

// Prints "\n<prompt>\n> " and reads one answer of at most `max` characters
// into `buffer` (which must hold max + 1 bytes), key by key in raw mode:
// Enter ends it, Backspace (whichever byte the terminal sends for it, 0x7F
// or ^H) takes the last character back, Esc or Ctrl-C give up; keys that
// would type a control character are not taken. The terminal's modes are
// restored before it returns, on every way out.
//
// Returns 0 when the answer is not empty, 1 when it is empty, -1 on Esc or
// Ctrl-C and when standard input is no terminal or gives out (the buffer is
// empty then). Never waits for a terminal that is not there.
int InstallGetLine(const char* prompt, char* buffer, int max);
