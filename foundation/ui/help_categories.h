// The help state every screen touches: the help definition block and the
// stack of help categories.
//
// The current help category lives in kwin (it follows the active window);
// modal screens push their own category on a stack of 20 entries and pop it
// when they end. Help is defined while kwin.help_def points at help_block
// (help_define of help_window.h sets and clears it). Every operation
// answers 20 (help not defined) and changes nothing while help is not
// defined; codes are the win_error codes of kwin.h, also left in kwin.error.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ui/kkey.h"
#include "foundation/ui/menu_records.h"

struct help_definition {
  int32_t index_offset = 0;  // where the index begins in the help file
  int32_t compiler_word = 0;  // set by the help compiler, not used here
  int32_t xref_count = 0;     // cross-references of the page on screen
  int32_t stack[20] = {};
  std::string file_name;  // a copy of the name help_define was given
  int32_t stack_top = -1;           // -1: empty
  kkey hot_key = 0;
  int32_t window_attr = 0;
  int32_t text_attr = 0;
  int32_t xref_attr = 0;
  int32_t xref_selected_attr = 0;
  int32_t row1 = 3, col1 = 8, row2 = 21, col2 = 71;
  int32_t border_type = 0;
  int32_t title_flag = 1;  // the window gets the title "[ Help ]"
  win_handler open_callback = nullptr;
};

// The one help definition block.
extern help_definition help_block;

// Current category = category, also stored in the active window's record.
int32_t help_set(int32_t category);
// Pushes the current category, then help_set; 21 when the stack is full.
int32_t help_push(int32_t category);
// Pushes the current category; 21 when full.
int32_t help_push_current();
// Pushes a number; 21 when the stack already holds 20 entries.
int32_t help_push_number(int32_t category);
// Pops the top entry into the current category (the active window's record
// is not changed); 22 when empty.
int32_t help_pop();
// Drops the top entry; 22 when empty.
int32_t help_drop();
// Current category 0, stack empty.
int32_t help_clear();
