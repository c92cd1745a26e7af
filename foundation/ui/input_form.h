// winput: the form class of the window library. A set of one-line text
// fields placed in a window, edited with a fixed key table, with hooks for
// a subclass to take keys, to refuse leaving a field and to react when a
// field is entered or left.
//
// Fields edit private copies of the caller's texts; the caller's buffers
// receive the result only when the form is accepted. A caller's buffer
// holds `max_length` bytes (max_length - 1 characters and the terminator):
// the field never holds more, an initial text longer than that is cut, and
// nothing is written past that size.
//
// The form draws into the window its owner holds (a kwindow); it makes that
// window active for output while it draws, without redrawing it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ui/kkey.h"
#include "foundation/ui/kwindow.h"

class winput {
 public:
  // Case conversions of a field.
  enum : int32_t { CASE_NONE = 0, CASE_LOWER = 1, CASE_UPPER = 2, CASE_PROPER = 3 };
  // Modes: 0 starts empty; 1 with the caller's text, cursor at its start;
  // 2 with the caller's text, cursor at its end, the first typed character
  // replacing the whole text.
  enum : int32_t { MODE_EMPTY = 0, MODE_KEEP = 1, MODE_REPLACE = 2 };

  // One field. Owned by its form.
  struct field {
    winput* form = nullptr;
    int32_t cursor_col = 0;   // cursor inside the field, 0 .. width - 1
    int32_t width_m1 = -1;    // width - 1; -1: a field of width 0, never drawn nor entered
    uint32_t attr = 7;        // current drawing attribute
    char fill = ' ';          // current fill character
    int32_t state = 0;        // 0 idle, 1 editing, 2 entered in mode 2 and not yet changed
    std::vector<char> buffer;  // max_length bytes, terminated
    int32_t first_shown = 0;  // text index in the field's first column
    int32_t length = 0;
    int32_t text_pos = 0;     // cursor index in the text (first_shown + cursor_col)
    int32_t max_m1 = 0;       // the field holds at most this many characters
    char* text = nullptr;     // the caller's buffer
    int32_t id = 0;
    int32_t row = 0, col = 0, last_col = 0;
    int32_t case_mode = 0;
    int32_t mode = 0;
    field* prev = nullptr;
    field* next = nullptr;

    int32_t width() const { return width_m1 + 1; }
    bool enterable() const { return width_m1 >= 0; }
    // After a subclass changed the edit buffer: recount the length, cursor
    // to the end of the text, redraw.
    void update();
  };

  // owner: the holder of the window the fields are drawn in; it must
  // outlive the form.
  explicit winput(kwindow* owner);
  virtual ~winput();
  winput(const winput&) = delete;
  winput& operator=(const winput&) = delete;

  // The fill becomes the active and the edit fill; the idle fill stays blank.
  void set_colors(uint32_t idle, uint32_t active, uint32_t edit, char fill);
  // Appends a field at (row, col) of the owner's interior, `width` cells
  // wide, editing `text` (a buffer of max_length bytes, at least 1). In modes
  // 1 and 2 the edit buffer starts as a copy of text cut to max_length - 1
  // characters, in mode 0 empty; the case conversion is applied at once.
  field* add_field(int32_t id, int32_t row, int32_t col, int32_t width, char* text,
                   int32_t max_length, int32_t case_mode, int32_t mode);
  // Runs the form: 1 when accepted (every edit buffer copied into its
  // caller's text), 0 when cancelled with Esc (the texts untouched).
  int32_t run(int32_t help_category);
  // The field with that id, from the first field; null.
  field* find_field(int32_t id);
  // The Tab action, for subclass key handlers.
  void next_field();

  // Hooks. handle_key returns 0 when it did not take the key (its character
  // is then typed); it may change the key before returning 0. validate
  // returns 1 when Enter may leave the current field.
  virtual int32_t handle_key(kkey* key);
  virtual int32_t validate();
  virtual void before_field();
  virtual void after_field();

  field* first = nullptr;
  field* current = nullptr;  // while fields are added: the last one added
  uint32_t idle_attr = 7, active_attr = 7, edit_attr = 7;
  char idle_fill = ' ', active_fill = ' ', edit_fill = ' ';
  int32_t insert_mode = 1;
  int32_t done = 0;
  int32_t cancelled = 0;
  int32_t initial_field_id = 0;  // 0: the first field
  int32_t cursor_was_hidden = 0;
  kwindow* owner = nullptr;

 protected:
  // Field operations for subclasses and the key table.
  void draw_from(field* f, int32_t k);
  void place_cursor(field* f);
  void start_editing(field* f);
  void home(field* f);
  void end(field* f);
  void left(field* f);
  void right(field* f);
  void type_char(field* f, char c);
  void apply_case(field* f);
  void enter(field* f);
  field* first_enterable();
  field* last_enterable();
  void set_cursor_shape();

 private:
  void carry_out(kkey key);
  std::vector<std::unique_ptr<field>> owned_;
};
