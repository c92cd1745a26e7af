/*
 * Composes the status line and paints it, and runs the F1 hot key's handler on request. A new
 * status text is stored in a shared global and goes straight through the painter, which formats
 * the clock, has the line built to the screen's width and prints it in the status window.
 */
#include "services/status_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/dates.h"
#include "services/build_info.h"
#include "services/event_sounds.h"

char status_text[128] = "";
char status_separator = ' ';
int32_t status_window = 0;

namespace {

// The status window that was painted last; with updates off only the
// first paint of a window paints.
int32_t g_painted_window = 0;

}  // namespace

void SetStatusLineText(const char* text) {
  std::snprintf(status_text, sizeof status_text, "%s", text ? text : "");
  PaintStatusLine();
  kvid.flush();
}

std::string StatusLineText(int32_t columns, const std::string& clock_time) {
  std::string clock;
  if (CFG->status_clock) clock = std::string(" ") + status_separator + " " + clock_time;
  std::string name;
  if (CFG->status_logo == 0) {
    name = std::string(BUILD.long_name) + static_cast<char>(own_msg_mark) + VersionText + status_separator + " ";
  } else if (CFG->status_logo != -1) {
    name = std::string((*LANG)[LANG_STATUS_HELP_HINT]) + " " + status_separator + " ";
  }
  // The 2 is the blank at each end. With 80 columns, no name and an 11-character clock text, 67
  // remain, and 1 + 67 + 11 + 1 fills the row.
  const int64_t room = std::max<int64_t>(0, int64_t(columns) - int64_t(name.size()) - int64_t(clock.size()) - 2);
  std::string text(status_text);
  text.resize(static_cast<size_t>(room), ' ');
  return " " + name + text + clock + " ";
}

void PaintStatusLine() {
  // Comes before the early returns, so it is called even when nothing is painted.
  PlayEventSound(kEventIdleSound);
  if (!CFG || !status_window) return;
  // With updates off, a later status text is stored but stays unseen until status_window changes.
  if (!CFG->status_update && g_painted_window == status_window) return;
  g_painted_window = status_window;
  std::string now;
  if (CFG->status_clock) {
    char t[41] = "";
    format_time(t, sizeof t, (*LANG)[LANG_TIME_FORMAT], unix_to_tm(unix_now(nullptr)));
    now = t;
  }
  const std::string line = StatusLineText(kvid.screen_cols, now);
  kmou.get_position();
  // The pointer is hidden only when it is on the row being overwritten.
  const bool hide = kmou.row == kvid.screen_rows - 1;
  if (hide) kmou.hide();
  win_print_in(status_window, 0, 0, CFG->colours[COLOUR_STATUS + SLOT_WINDOW], line.c_str());
  if (hide) kmou.show();
}

void ShowHelpKey() {
  for (kbd_hotkey* h = kkbd.hotkeys; h; h = h->next) {
    if (h->key == 0x3B00) {
      kbd_call_handler(h->handler);
      return;
    }
  }
}
