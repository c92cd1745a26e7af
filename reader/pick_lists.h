// The configured pick lists of the reader and the header editor: the
// current area's tagline, origin, user name, template, own address and
// import character set, each chosen from its configured list. An entry
// that is "@" and a file name opens a second list of that file's lines.
// Every list shows its entries byte for byte; an empty list (or an "@"
// file without lines) shows its "No ... defined" text until a key or ten
// seconds and changes nothing. The lists' current indexes live for the
// run (SettingsChoice), never in the compiled configuration.
#pragma once

#include <cstdint>
#include <string>

struct ReaderMsg;

// 1 while the user picked a template for this posting (PickTemplate sets
// it, posting clears it at its end): the template is then not chosen by
// the destination.
extern int32_t picked_template;

// Choose the area's tagline, origin, user name, own address or import
// character set: PickTagline and PickOrigin give 1 only when something was
// chosen; the others give 1.
int PickTagline();
int PickOrigin();
int PickUserName();
int PickAka();
int PickXlatImport();
// The chosen template's index, or -1.
int PickTemplate();

// The lines of `file` (resolved against the home directory) in a pick list
// titled `title`: 1 with the chosen line in `result`, 0 on Esc. A file
// that does not open or holds no line shows `empty_text` instead. Lines
// are read to 255 characters each, and never more lines than were counted
// when the list was made.
int PickFileLine(const char* file, std::string& result, const char* title, const char* empty_text);
