// The command-line options and keystroke stacking. Options come from the
// environment variable KTRCMD and from the command line; each sets a
// variable of OPTIONS, which start-up reads before the configuration record
// exists and copies into it where an option overrides a setting. Every
// argument that is no option is typed-ahead input: start-up stacks it into
// the keyboard queue once the screen is ready (StackKeystrokes), with the
// same syntax as the configured start-up keystrokes.
#pragma once

#include <cstdint>
#include <string>

struct StartOptions {
  std::string config_path;    // -C: at most 259 characters; "" searches
  int32_t old_keywords = 1;   // -D: 0 refuses the old keyword names
  std::string start_echoid;   // -E: at most 80 characters
  int32_t force = 0;          // -F 1, -FF 2, -INSTALL 1
  int32_t help = 0;           // -? or -H
  int32_t install = 0;        // -INSTALL
  std::string install_path;   // -INSTALL=path, with a '/' added
  int32_t import_soup = 0;    // -IMPORTSOUP
  int32_t mute = 0;           // -M
  int32_t no_share = 0;       // -N: share mode 0 for this run
  int32_t quiet = 1;          // -Q 1, -V 0
  int32_t very_verbose = 0;   // -VV
  std::string sort_spec;      // -S: at most 19 characters
  int32_t timeout = -1;       // -T: seconds; -1 when not given
  int32_t write_areas = 0;    // -W
  int32_t trace = 0;          // -X
  int32_t heavy = 0;          // -Y
  int32_t ring_size = -1;     // -Z: -1 keeps the tracker's 25
  std::string keystrokes;     // non-option arguments, each followed by a blank; at most 79
};

// The options of this run.
extern StartOptions OPTIONS;

// One token of KTRCMD or one argument. A token that begins with '-', or
// with '/' where that is an option and not a path (a word that holds no
// further '/' and names no existing file or directory), is an option: the
// word up to the first character below '!' or '=' picks it by its first
// letter (any case), and its value is the text after '=' or else the word
// without its first letter. Letters that name no option, and unknown "I"
// words, are ignored. Any other token is appended to OPTIONS.keystrokes
// with a blank after it (cut at 79 characters).
void ParseOption(const char* token);

// Steps 2 of start-up: the KTRCMD value (at most 255 characters) cut into
// tokens at every character below '!', each handed to ParseOption; then,
// unless the program was started as another mailer's internal editor (a
// program path holding "DBEDIT.EXE" and some argument holding "INTERNAL",
// both in any case), every argument from the second on (at most 255
// characters each). `ktrcmd` may be null.
void ParseCommandLine(const char* ktrcmd, int argc, const char* const* argv);

// The usage text that -? and -H print, lines ending in '\n'.
std::string UsageText(const std::string& version_text);

// Stacks the keys of a keystroke text into the keyboard queue (kbd_stuff),
// character by character: blanks and tabs are skipped; "!" empties the
// keyboard buffer and the stuffed-key queue; a run in double or single
// quotes gives its characters (to the same quote or the end); a decimal
// number gives that 16-bit code unchanged (so a command code can be
// stacked); "@n" gives scan code n (its low byte) with character 0, and "@"
// with no number before the next character the scan code of that character
// ("@a" is Alt-A); "^" or "~" and a character give that character
// upper-cased less 64 ("^@" gives nothing); any other character gives its
// key (StuffChar). After a number and after "@" the rest up to the next
// blank is passed over.
void StackKeystrokes(const char* text);

// Appends the key of a character to the keyboard queue: its scan code in
// the high byte and the character in the low byte.
void StuffChar(uint8_t c);
