/*
 * Runs a form of text fields in a window: each key read goes through one dispatcher, which moves
 * between fields, edits the current one or ends the form. Editing works on a buffer inside each
 * field, and the caller's texts are written only when the form ends without Esc. Fields form a
 * linked list in the order they were added, which is also the order of Enter and Tab. Derived
 * forms can hook into entering, leaving, checking and unhandled keys. Throughout, text_pos equals
 * first_shown plus cursor_col, and whatever moves the cursor must keep it so.
 */
#include "foundation/ui/input_form.h"

#include <algorithm>
#include <cstring>

#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/strings.h"

namespace {

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kCtrlEnter = 0x1C0A, kTab = 0x0F09,
               kShiftTab = 0x0F00, kUp = 0x4800, kDown = 0x5000, kCtrlHome = 0x7700,
               kCtrlEnd = 0x7500, kLeft = 0x4B00, kRight = 0x4D00, kHome = 0x4700, kEnd = 0x4F00,
               kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kBkSp = 0x0E08, kDel = 0x5300,
               kIns = 0x5200, kCtrlR = 0x1312, kCtrlBkSp = 0x0E7F, kCtrlT = 0x1414,
               kCtrlU = 0x1615, kCtrlY = 0x1519;

// Takes an unsigned char because the ranges from 128 up would not match the negative values that
// such bytes have in a signed char.
bool is_word_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c >= 128 && c <= 155) || c == 157 || (c >= 159 && c <= 165) || c == 225;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Copies the caller's text into the edit buffer, never more than the field
// holds.
void load_text(winput::field* f) {
  const char* src = f->text ? f->text : "";
  // max_m1 is the longest text without its NUL, so a longer text of the caller's is cut and the
  // NUL below still fits.
  size_t n = strnlen(src, static_cast<size_t>(f->max_m1));
  std::memcpy(f->buffer.data(), src, n);
  f->buffer[n] = '\0';
  f->length = static_cast<int32_t>(n);
}

}  // namespace

winput::winput(kwindow* owner_window) : owner(owner_window) {}

winput::~winput() = default;

void winput::set_colors(uint32_t idle, uint32_t active, uint32_t edit, char fill) {
  idle_attr = idle;
  active_attr = active;
  edit_attr = edit;
  active_fill = edit_fill = fill;
}

winput::field* winput::add_field(int32_t id, int32_t row, int32_t col, int32_t width, char* text,
                                 int32_t max_length, int32_t case_mode, int32_t mode) {
  auto f = std::make_unique<field>();
  f->form = this;
  // A width of 0 gives -1, which makes draw_from return even for column 0.
  f->width_m1 = std::max(width, 0) - 1;
  f->attr = idle_attr;
  f->fill = idle_fill;
  // max_length counts the NUL: 9 gives a buffer of 9 bytes and at most 8 characters.
  f->max_m1 = std::max(max_length, 1) - 1;
  f->buffer.assign(static_cast<size_t>(f->max_m1) + 1, '\0');
  f->text = text;
  f->id = id;
  f->row = row;
  f->col = col;
  f->last_col = col + f->width() - 1;
  f->case_mode = case_mode;
  f->mode = mode;
  // An empty-mode field starts blank whatever the caller's text holds; Ctrl-R can still load that
  // text.
  if (mode != MODE_EMPTY) load_text(f.get());
  apply_case(f.get());
  // The pointer stays good after the move, since the list and the caller refer to the object that
  // owned_ keeps.
  field* raw = f.get();
  owned_.push_back(std::move(f));
  if (!first) {
    first = raw;
  } else {
    field* last = first;
    while (last->next) last = last->next;
    last->next = raw;
    raw->prev = last;
  }
  current = raw;
  return raw;
}

winput::field* winput::find_field(int32_t id) {
  for (field* f = first; f; f = f->next)
    if (f->id == id) return f;
  return nullptr;
}

winput::field* winput::first_enterable() {
  for (field* f = first; f; f = f->next)
    if (f->enterable()) return f;
  return nullptr;
}

winput::field* winput::last_enterable() {
  field* last = nullptr;
  for (field* f = first; f; f = f->next)
    if (f->enterable()) last = f;
  return last;
}

void winput::apply_case(field* f) {
  char* p = f->buffer.data();
  switch (f->case_mode) {
    case CASE_LOWER:
      for (; *p; ++p) *p = ascii_lower(*p);
      break;
    case CASE_UPPER:
      for (; *p; ++p) *p = ascii_upper(*p);
      break;
    case CASE_PROPER:
      strproper(p);
      break;
    default:
      break;
  }
}

// Redraws the field from its column k to its right edge, with the fill character behind the text.
void winput::draw_from(field* f, int32_t k) {
  if (!f || !f->enterable() || k > f->width_m1) return;
  if (owner && !owner->on_top()) win_set_active(owner->handle);
  // Held at the text's end: with first_shown 3, k 2 and length 4 it gives 4, the closing NUL, so
  // only fill is drawn.
  int32_t from = std::min(f->first_shown + k, f->length);
  win_print_width(f->row, f->col + k, static_cast<int32_t>(f->attr), f->buffer.data() + from,
                  f->width() - k, static_cast<uint8_t>(f->fill));
}

void winput::place_cursor(field* f) {
  if (!f || !f->enterable()) return;
  if (owner && !owner->on_top()) win_set_active(owner->handle);
  win_goto(f->row, f->col + f->cursor_col);
}

void winput::set_cursor_shape() {
  if (insert_mode)
    vid_line_cursor();
  else
    vid_block_cursor();
}

void winput::start_editing(field* f) {
  if (f->state == 1) return;
  f->state = 1;
  f->attr = edit_attr;
  f->fill = edit_fill;
  draw_from(f, 0);
}

void winput::home(field* f) {
  f->text_pos = f->first_shown = f->cursor_col = 0;
  draw_from(f, 0);
}

// Puts the cursor behind the text, or on the last character when the field is full, and scrolls so
// that it is visible. With max_m1 8, width_m1 4 and 8 characters, pos is 7, cursor_col 4 and
// first_shown 3.
void winput::end(field* f) {
  int32_t pos = f->length;
  if (f->length >= f->max_m1) pos = f->length - 1;
  pos = std::max(pos, 0);
  f->text_pos = pos;
  f->cursor_col = std::max(std::min(f->width_m1, pos), 0);
  f->first_shown = pos - f->cursor_col;
  draw_from(f, 0);
}

void winput::left(field* f) {
  if (f->text_pos <= 0) return;
  --f->text_pos;
  if (f->cursor_col == 0) {
    --f->first_shown;
    draw_from(f, 0);
  } else {
    --f->cursor_col;
  }
}

// Has no limit of its own: callers first check that text_pos is below length. At the right edge
// the text scrolls and the cursor column stays.
void winput::right(field* f) {
  ++f->text_pos;
  if (f->cursor_col >= f->width_m1) {
    ++f->first_shown;
    draw_from(f, 0);
  } else {
    ++f->cursor_col;
  }
}

void winput::type_char(field* f, char c) {
  // State 2 means the field was entered in replace mode and not yet edited, so the first character
  // typed replaces the whole text. This must come before start_editing, which sets the state to 1.
  if (f->state == 2) {
    f->buffer[0] = '\0';
    f->length = f->text_pos = f->first_shown = f->cursor_col = 0;
  }
  start_editing(f);
  if (f->case_mode == CASE_LOWER) c = ascii_lower(c);
  if (f->case_mode == CASE_UPPER) c = ascii_upper(c);
  char* b = f->buffer.data();
  // At the end of the text there is nothing to overwrite, so the character is added in either
  // mode. With "abc" and text_pos 1, typing X gives "aXbc" when inserting and "aXc" when
  // overwriting.
  if (insert_mode || f->text_pos >= f->length) {
    if (f->length >= f->max_m1) return;
    // The extra byte carries the NUL along.
    std::memmove(b + f->text_pos + 1, b + f->text_pos, static_cast<size_t>(f->length - f->text_pos) + 1);
    b[f->text_pos] = c;
    ++f->length;
  } else {
    b[f->text_pos] = c;
  }
  if (f->case_mode == CASE_PROPER) {
    strproper(b);
    // The whole field is drawn because the case of other characters may have changed too.
    draw_from(f, 0);
  } else {
    draw_from(f, f->cursor_col);
  }
  if (f->text_pos < f->length) right(f);
}

// Entering a field: what the base before_field does, also used by Ctrl-R.
void winput::enter(field* f) {
  if (!f) return;
  f->length = static_cast<int32_t>(std::strlen(f->buffer.data()));
  f->state = f->mode;
  if (f->mode == MODE_REPLACE) {
    // The colours are set before end() or home(), since those draw the field.
    f->attr = active_attr;
    f->fill = active_fill;
    end(f);
    f->state = 2;
  } else if (f->mode == MODE_EMPTY) {
    home(f);
    start_editing(f);
  } else {
    f->attr = idle_attr;
    f->fill = idle_fill;
    home(f);
  }
}

void winput::before_field() { enter(current); }

void winput::after_field() {
  field* f = current;
  if (!f) return;
  f->state = 0;
  f->attr = idle_attr;
  f->fill = idle_fill;
  draw_from(f, 0);
}

void winput::next_field() {
  after_field();
  field* f = current ? current->next : nullptr;
  while (f && !f->enterable()) f = f->next;
  // Tab wraps around to the first field, whereas Enter on the last field ends the form.
  current = f ? f : first_enterable();
  before_field();
}

// The base hook takes no key. A derived form returns non-zero when it has dealt with the key, or
// changes it through the pointer and returns 0 to have the new one typed.
int32_t winput::handle_key(kkey*) { return 0; }
int32_t winput::validate() { return 1; }

// For use after buffer was changed directly: counts the text again and redraws it with the cursor
// at the end.
void winput::field::update() {
  length = static_cast<int32_t>(std::strlen(buffer.data()));
  form->end(this);
}

// Keys in the first switch work even when there is no current field; the others need one. A key
// reaches handle_key only when neither switch knows it.
void winput::carry_out(kkey key) {
  field* f = current;
  switch (key) {
    case kEsc:
      after_field();
      done = cancelled = 1;
      return;
    case kEnter: {
      // A refusal leaves the form in the field it was in, still being edited.
      if (!validate()) return;
      // A validate hook may have moved the form on itself (a name resolved
      // fills the next field): Enter leaves the field it left it in.
      f = current;
      after_field();
      field* n = f ? f->next : nullptr;
      while (n && !n->enterable()) n = n->next;
      if (!n) {
        done = 1;
        return;
      }
      current = n;
      before_field();
      return;
    }
    case kCtrlEnter:
      after_field();
      done = 1;
      return;
    case kIns:
      insert_mode = !insert_mode;
      set_cursor_shape();
      return;
    case kCtrlBkSp:
    case kCtrlT:
    case kCtrlU:
    case kCtrlY:
      return;
    default:
      break;
  }
  if (!f) return;
  switch (key) {
    case kTab:
      next_field();
      return;
    case kShiftTab: {
      after_field();
      field* p = f->prev;
      while (p && !p->enterable()) p = p->prev;
      current = p ? p : last_enterable();
      before_field();
      return;
    }
    case kUp:
    case kDown: {
      // Moves only to a field on the very next row that covers the cursor's screen column: from
      // column 10 with cursor_col 3, it must include column 13. Otherwise nothing happens.
      int32_t want_row = f->row + (key == kUp ? -1 : 1);
      int32_t screen_col = f->col + f->cursor_col;
      for (field* o = first; o; o = o->next) {
        if (o->enterable() && o->row == want_row && o->col <= screen_col && screen_col <= o->last_col) {
          after_field();
          current = o;
          before_field();
          return;
        }
      }
      return;
    }
    case kCtrlHome:
      after_field();
      current = first_enterable();
      before_field();
      // Goes through the dispatcher again so that it acts on the new current field. Home also
      // starts editing, so the next character typed does not replace the text.
      carry_out(kHome);
      return;
    case kCtrlEnd:
      after_field();
      current = last_enterable();
      before_field();
      carry_out(kEnd);
      return;
    case kLeft:
      start_editing(f);
      left(f);
      return;
    case kRight:
      start_editing(f);
      if (f->text_pos < f->length) right(f);
      return;
    case kHome:
      start_editing(f);
      home(f);
      return;
    case kEnd:
      start_editing(f);
      end(f);
      return;
    case kCtrlLeft: {
      start_editing(f);
      const char* b = f->buffer.data();
      if (f->text_pos == 0) return;
      // In "one two" from the last 'o' (6), the moves go back over the word to the blank at 3, and
      // the final step right lands on 't' at 4. From 4 they cross the blank and stop at 0, with no
      // step right.
      left(f);
      if (!is_word_char(static_cast<unsigned char>(b[f->text_pos])))
        while (f->text_pos > 0 && !is_word_char(static_cast<unsigned char>(b[f->text_pos]))) left(f);
      while (f->text_pos > 0 && is_word_char(static_cast<unsigned char>(b[f->text_pos]))) left(f);
      // Stopped on the character before the word (or on a blank at the very
      // start): the word begins one further right.
      if (!is_word_char(static_cast<unsigned char>(b[f->text_pos])) && f->text_pos < f->length) right(f);
      return;
    }
    case kCtrlRight: {
      start_editing(f);
      const char* b = f->buffer.data();
      while (f->text_pos < f->length && is_word_char(static_cast<unsigned char>(b[f->text_pos]))) right(f);
      while (f->text_pos < f->length && !is_word_char(static_cast<unsigned char>(b[f->text_pos]))) right(f);
      return;
    }
    case kBkSp:
      start_editing(f);
      if (f->text_pos == 0) return;
      // Backspace is a step left followed by Del at the new position.
      left(f);
      [[fallthrough]];
    case kDel: {
      start_editing(f);
      if (f->text_pos >= f->length) return;
      char* b = f->buffer.data();
      // The count includes the NUL: for "abcd" with text_pos 1 it moves 'c', 'd' and the NUL.
      std::memmove(b + f->text_pos, b + f->text_pos + 1, static_cast<size_t>(f->length - f->text_pos));
      --f->length;
      draw_from(f, f->cursor_col);
      return;
    }
    case kCtrlR:
      load_text(f);
      apply_case(f);
      // Puts the field back in its state on entry, so in replace mode typing replaces the text
      // again. Calling enter directly keeps a derived before_field from running twice.
      enter(f);
      return;
    default:
      break;
  }
  kkey k = key;
  // The hook gets a copy, and what it leaves there decides below: a low byte of 0x20 or more is
  // typed, KKEY_NONE is dropped silently, and anything else beeps.
  if (handle_key(&k) != 0) return;
  // Only characters go into a field: a control character typed there
  // (Ctrl-X, Ctrl-A) would be stored as it stands and shown as a glyph.
  if ((k & 0xFF) >= 0x20)
    type_char(f, static_cast<char>(k & 0xFF));
  else if (k != KKEY_NONE)
    AppErrorBeep();
}

int32_t winput::run(int32_t help_category) {
  cursor_was_hidden = vid_cursor_hidden();
  for (field* f = first; f; f = f->next) draw_from(f, 0);
  field* start = initial_field_id ? find_field(initial_field_id) : nullptr;
  // An unknown id, or a field that cannot be entered, falls back to the first field that can.
  current = (start && start->enterable()) ? start : first_enterable();
  before_field();
  set_cursor_shape();
  bool pushed = help_push(help_category) == WERR_NONE;
  done = cancelled = 0;
  // Without an enterable field current is null, but Esc, Enter and Ctrl-Enter can still end the
  // loop.
  while (!done) {
    place_cursor(current);
    carry_out(kbd_read(0));
  }
  // Only when the push succeeded; otherwise this would take an entry that belongs to another
  // screen.
  if (pushed) help_pop();
  if (!cancelled) {
    for (field* f = first; f; f = f->next) {
      if (!f->text) continue;
      // Each caller's buffer must have room for the max_length given to add_field, as up to max_m1
      // characters and a NUL are written.
      size_t n = strnlen(f->buffer.data(), static_cast<size_t>(f->max_m1));
      std::memcpy(f->text, f->buffer.data(), n);
      f->text[n] = '\0';
    }
  }
  if (cursor_was_hidden) vid_hide_cursor();
  return cancelled ? 0 : 1;
}
