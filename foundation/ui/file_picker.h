// The file picker: lets the user walk the directory tree in a pick-list
// window and choose one file that matches a mask.
//
// Each listing shows the sub-directories of the directory being listed
// (with a trailing '/') ahead of the files that match the mask; choosing a
// directory lists it, choosing a file ends the dialog with its full path.
// The picker keeps the directory it lists as a path of its own: it never
// changes the process's working directory.
//
// Names are shown through the terminal's character set: a name whose bytes
// are not valid UTF-8, or that holds characters the screen cannot show
// (control characters among them), is shown with '?' in their place, while
// the path returned holds the name's real bytes.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ui/menu_records.h"

// path has the form [drive:][directory/]mask, DOS-style or Linux (a
// backslash is a separator; the drive goes through the drive map); the
// mask matches names without regard to case. The geometry and attributes go
// to pick_string (col2 may be -1). With title_flag 1 the window's title is
// the directory being listed and the mask; callback, when set, is called
// whenever the window has been opened.
//
// Returns the chosen file's full path, valid until the next call, or null
// with kwin.error: 23 the directory cannot be listed, 24 the mask matches
// no file in the first listing, 1 Esc (or an empty listing left with
// Enter), 8 a name too long for the window, or the window layer's code.
// At most kwin.max_picker_entries entries are listed (directories first,
// in the order found). The path buffer is not changed.
const char* pick_file(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                      int32_t border_attr, int32_t window_attr, int32_t bar_attr,
                      int32_t title_flag, const char* path, win_handler callback);

// The text under which a name from the file system is shown: code page 437
// for every character the screen can show, '?' for each character it
// cannot and for each byte that is not part of valid UTF-8.
std::string picker_display_name(const std::string& name);
