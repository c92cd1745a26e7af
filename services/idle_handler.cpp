/*
 * Decides what happens while no key is pressed. Screens call HandleKeyIdle on each idle tick, and
 * it compares the time since kkbd.last_key_ms with the limits in CFG. The blanker takes over the
 * keyboard's idle callback: run_blanker blocks in a key read while blanker_step keeps the picture
 * moving, and the g_blank.on flag tells that step whether to draw or to tear down.
 */
#include "services/idle_handler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/dates.h"
#include "services/build_info.h"
#include "services/status_line.h"

int32_t area_list_shown = 0;

namespace {

void (*g_check_semaphores)() = nullptr;

// The time-out has stuffed its command for the idle stretch that began
// with this time of the last key.
bool g_timeout_fired = false;
int32_t g_timeout_key_ms = 0;

// The blanker.
struct Blanker {
  bool on = false;
  int32_t screen = 0;  // full-screen window
  int32_t box = 0;     // the moving box
  bool cursor_was_hidden = false;
  int32_t last_move_ms = 0;
} g_blank;

int32_t since_last_key(int32_t now) { return now - kkbd.last_key_ms; }

bool timeout_expired(int32_t now) {
  // The setting is in seconds and the clock in milliseconds: a time-out of 60 expires once 60000
  // ms have passed, and 0 turns it off.
  return CFG->timeout != 0 && since_last_key(now) >= CFG->timeout * 1000;
}

void blanker_step() {
  char line1[96], line2[160];
  char clock[41] = "";
  format_time(clock, sizeof clock, (*LANG)[LANG_TIME_FORMAT], unix_to_tm(unix_now(nullptr)));
  std::snprintf(line1, sizeof line1, " %s %s %s ", BUILD.long_name, VersionText.c_str(), clock);
  std::snprintf(line2, sizeof line2, " %s ", (*LANG)[LANG_SCREEN_BLANKER_TEXT]);
  // A text of blanks alone consists wholly of leading spaces, so both lengths agree and the box
  // shrinks from 4 rows to 3.
  const bool two = std::strspn(line2, " ") != std::strlen(line2);
  const int32_t box_rows = two ? 4 : 3;
  const int32_t len = static_cast<int32_t>(std::max(std::strlen(line1), two ? std::strlen(line2) : 0));
  const int32_t width = len + 2;
  int32_t row, col;
  BlankerPlace(kvid.screen_rows, kvid.screen_cols, box_rows, len, static_cast<uint32_t>(std::rand()),
               static_cast<uint32_t>(std::rand()), &row, &col);
  const int32_t now = kbd_now_ms();
  if (g_blank.on) {
    if (!g_blank.screen) {
      // Noted before the cursor is hidden, so that closing shows it again only if it was visible.
      g_blank.cursor_was_hidden = vid_cursor_hidden() != 0;
      vid_hide_cursor();
      g_blank.screen = win_open(0, 0, kvid.screen_rows - 1, kvid.screen_cols - 1, 5, 7, 7, -1, -1);
      if (CFG->blank_style != 0) {
        const int32_t* c = &CFG->colours[COLOUR_INFO];
        g_blank.box = win_open(row, col, row + box_rows - 1, col + width - 1, c[SLOT_BORDER_TYPE], c[SLOT_BORDER],
                               c[SLOT_WINDOW], -1, -1);
      }
      g_blank.last_move_ms = now;
    }
    if (g_blank.box) {
      // A new place is drawn at each step but used only when more than 5000 ms have passed since
      // the last move.
      if (now - g_blank.last_move_ms > 5000) {
        win_set_active(g_blank.box);
        win_move(row, col);
        g_blank.last_move_ms = now;
      }
      win_set_active(g_blank.box);
      const int32_t attr = CFG->colours[COLOUR_INFO + SLOT_WINDOW];
      win_print_centred(0, attr, line1);
      if (two) win_print_centred(1, attr, line2);
    }
    // HandleKeyIdle does not get control back while the blanker reads, so the time-out is tested
    // here too; the stuffed key ends that read.
    if (timeout_expired(now)) kbd_stuff(KKEY_IDLE_TICK);
    return;
  }
  if (g_blank.box) {
    win_set_active(g_blank.box);
    win_close();
  }
  if (g_blank.screen) {
    win_set_active(g_blank.screen);
    win_close();
  }
  g_blank.box = g_blank.screen = 0;
  if (!g_blank.cursor_was_hidden) vid_show_cursor();
}

void run_blanker() {
  g_blank.on = true;
  kbd_hotkeys_off = 1;
  blanker_step();
  kkbd.idle_callback = blanker_step;
  kbd_read(0);
  // Cleared before the last step, which then closes the windows instead of drawing.
  g_blank.on = false;
  kbd_hotkeys_off = 0;
  blanker_step();
  kkbd.idle_callback = PaintStatusLine;
}

}  // namespace

void SetSemaphoreCheck(void (*check)()) { g_check_semaphores = check; }

bool ScreenBlanked() { return g_blank.on; }

void BlankerPlace(int32_t rows, int32_t columns, int32_t box_rows, int32_t text_length, uint32_t r1,
                  uint32_t r2, int32_t* row, int32_t* col) {
  // The lower limit of 1 keeps the remainder below from dividing by zero. With 25 rows and a box
  // of 4 the range is 21, so r1 = 100 gives row 16; with 80 columns and a text of 40 it is 38, so
  // r2 = 100 gives column 24.
  const int64_t row_range = std::max<int64_t>(1, int64_t(rows) - box_rows);
  const int64_t col_range = std::max<int64_t>(1, int64_t(columns) - text_length - 2);
  *row = static_cast<int32_t>(r1 % row_range);
  *col = static_cast<int32_t>(r2 % col_range);
}

void HandleKeyIdle(kkey timeout_command) {
  if (!CFG) return;
  const int32_t now = kbd_now_ms();
  const bool timed_out = timeout_expired(now) || kbd_input_gone();
  // A changed key time means a new idle stretch, in which the command may be stuffed once more.
  if (!timed_out || kkbd.last_key_ms != g_timeout_key_ms) g_timeout_fired = false;
  if (timed_out) {
    if (!g_timeout_fired) {
      g_timeout_fired = true;
      g_timeout_key_ms = kkbd.last_key_ms;
      kbd_stuff(timeout_command);
    }
    return;
  }
  if (area_list_shown && CFG->semaphore_idle != 0 && !g_blank.on && g_check_semaphores &&
      since_last_key(now) >= CFG->semaphore_idle * 1000) {
    g_check_semaphores();
    // Makes the next poll wait a full interval; the time-out and the blanker count from this
    // moment as well.
    kbd_note_keytime();
    return;
  }
  if (CFG->blank_time != 0 && since_last_key(now) >= CFG->blank_time * 1000 && !kbd_input_gone()) run_blanker();
}
