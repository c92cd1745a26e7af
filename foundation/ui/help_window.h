// The help window and the reader of the compiled help file.
//
// Once help is defined, one hot key opens the help window from anywhere
// the program waits for a key and shows the current help category (the
// category of the active window, or the newest non-zero one on the help
// stack of help_categories.h). A category is text in pages; carets mark
// cross-references ("see ^Editor^"), which become items of an inline menu
// on the page, so the user can jump to another category by name.
//
// The help file (written by the help compiler): a line beginning "*I",
// then 36-byte index records {uint16 number, 30-byte name with NUL, int32
// offset of the text}, the last with offset -1; then the category texts.
// Within a text a line beginning "*P" ends a page and one beginning "*E"
// (or the end of the file) the category; markers are compared without case
// and only at the start of a line, whatever its length. Lines are shown
// to their 79th character; a page holds at most 30 cross-references, and
// the later ones of a page stay plain text. A damaged file (no "*I", no
// closing record, an offset that does not lie inside the file) shows the
// not-found message, never more.
//
// Every operation except help_define with a name answers 20 while help is
// not defined; codes are the win_error codes of kwin.h, also left in
// kwin.error.
#pragma once

#include <cstdint>

#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkey.h"

// Defines help with a file name (a copy is kept): binds `hot_key` to
// help_key_handler (2 when that fails; a key bound by an earlier
// definition stays bound) and makes kwin.help_def point at help_block.
// With a null name removes the definition: empties the stack, clears the
// current category and unbinds the previous hot key (20 when help was not
// defined). In both cases the attributes and the callback are taken.
int32_t help_define(const char* file_name, kkey hot_key, int32_t window_attr, int32_t text_attr,
                    int32_t xref_attr, int32_t selected_attr, win_handler open_callback);

// The help window's box (absolute, border included), border type and title
// flag. 20.
int32_t help_window(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                    int32_t title_flag);

// The hot-key handler: opens the help window on the current category and
// runs it until the user leaves. A key other than Esc, PgUp and PgDn (or
// Enter on a cross-reference) closes help and is stuffed for the screen
// below.
void help_key_handler();

// While the handler runs (the help file open): position the file at the
// category with this name (compared without case) or number; 1 found, else
// the not-found message and 0.
int32_t help_find_name(const char* name);
int32_t help_find_number(int32_t number);

// Positions the file at the start of page n of the category whose text
// starts at `start`: the page reached (n itself when the category is long
// enough, its last page when not; 0 for n <= 0).
int32_t help_skip_pages(int64_t start, int32_t n);

// Shows the category at which the file stands, page by page, until the
// user leaves.
void help_show();

// "Help category not found:  " and the name in the active window, then
// waits for a key.
void help_not_found(const char* name);
