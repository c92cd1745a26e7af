/*
 * Draws the small windows that inform the user or ask for a line of text. The information and
 * progress windows stay open between calls, with their handles in g_info and g_progress, while the
 * notice and input windows open and close within one call. Functions that change the active window
 * note it first and make it active again afterwards if it still exists. Most positions follow from
 * the screen size and info_row.
 */
#include "services/info_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/input_form.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "services/globals.h"
#include "services/prompts.h"

namespace {

// The width of the progress and input windows, border included less one.
constexpr int32_t kWideWindow = 63;
// The window of 63 cells has 61 inside its border; starting at column 1, 59 cells leave one blank
// on either side.
constexpr int32_t kBarCells = 59;

struct InfoWindow {
  int32_t handle = 0;
  // The text now on show; InfoWindowShow compares with it to skip a needless repaint.
  std::string text;
  int32_t width = -1;  // of the text it was opened for
} g_info;

struct ProgressWindow {
  int32_t handle = 0;
  // Only the pointer is kept, so the text must stay valid for as long as the title may be painted
  // again.
  const char* title = nullptr;
  int32_t title_position = 2;
  int32_t title_colour = 0;
} g_progress;

const int32_t* info_colours() { return &CFG->colours[COLOUR_INFO]; }

// Makes `handle` active when it is an open window; gives the one active
// before.
int32_t activate(int32_t handle) {
  const int32_t before = win_handle();
  if (handle && win_find(handle)) win_set_active(handle);
  return before;
}

void reactivate(int32_t before) {
  // The earlier window may have been closed in the meantime, so its handle is looked up before
  // use.
  if (before && win_find(before)) win_set_active(before);
}

// The left column of a window of 63 cells centred like the progress
// window.
int32_t wide_left() { return (kvid.screen_cols - kWideWindow) / 2 - 1; }

void close_window(int32_t& handle) {
  if (handle && win_find(handle)) {
    win_set_active(handle);
    win_close();
  }
  // Cleared even when the window was already gone, so that the next call opens a new one.
  handle = 0;
}

void open_info(int32_t length) {
  const int32_t* c = info_colours();
  const int32_t left = (kvid.screen_cols - length) / 2 - 1;
  // For a text of 20 on 80 columns the window runs from column 29 to 50: 22 cells, of which 20 lie
  // inside the border.
  g_info.handle = win_open(info_row, left, info_row + 2, length + (kvid.screen_cols - length) / 2,
                           c[SLOT_BORDER_TYPE], c[SLOT_BORDER], c[SLOT_WINDOW], -1, -1);
  g_info.width = g_info.handle ? length : -1;
  // Forgets the old text, so that the new window is painted even if the same words come again.
  g_info.text.clear();
  if (g_info.handle) ShowWindowShadow();
}

}  // namespace

void ShowNoticeWindow(const char* title, const std::vector<std::string>& lines) {
  if (!CFG || lines.empty()) return;
  const int32_t* c = info_colours();
  const int32_t room = std::max(1, kvid.screen_cols - 4);
  int32_t width = title ? static_cast<int32_t>(std::strlen(title)) + 2 : 0;
  // The two extra cells are a blank on each side of the text.
  for (const std::string& l : lines) width = std::max(width, static_cast<int32_t>(l.size()) + 2);
  width = std::min(width, room);
  // On 25 rows at most 22 lines fit, in a window of 24 rows that leaves the last row free; further
  // lines are not shown.
  const int32_t height = std::min(static_cast<int32_t>(lines.size()), std::max(1, kvid.screen_rows - 3));
  const int32_t top = std::max(0, (kvid.screen_rows - 1 - (height + 2)) / 2);
  const int32_t left = std::max(0, (kvid.screen_cols - (width + 2)) / 2);
  const int32_t before = win_handle();
  const int32_t handle = win_open(top, left, top + height + 1, left + width + 1, c[SLOT_BORDER_TYPE], c[SLOT_BORDER],
                                  c[SLOT_WINDOW], -1, -1);
  if (!handle) return;
  ShowWindowShadow();
  if (title) win_title(title, 2, c[SLOT_TITLE]);
  for (int32_t r = 0; r < height; ++r) {
    std::string l = " " + lines[static_cast<size_t>(r)];
    if (static_cast<int32_t>(l.size()) > width) l.resize(static_cast<size_t>(width));
    win_print_in(handle, r, 0, c[SLOT_WINDOW], l.c_str());
  }
  kbd_wait();
  // The window is looked up again because it may have been closed during the wait for a key.
  if (win_find(handle)) {
    win_set_active(handle);
    win_close();
  }
  reactivate(before);
}

int32_t InfoWindowHandle() { return g_info.handle; }
int32_t ProgressWindowHandle() { return g_progress.handle; }

void ShowWindowShadow() {
  if (!CFG || !CFG->shadows) return;
  const int32_t attr = CFG->colours[COLOUR_SHADOW];
  win_shadow(attr == -1 ? 8 : attr);
}

void InfoWindowShow(const char* text) {
  if (!CFG) return;
  const int32_t before = activate(g_info.handle);
  if (text) {
    std::string shown(text);
    // A text wider than the screen would give a window that cannot open:
    // it is cut to what fits inside the border.
    const size_t room = static_cast<size_t>(std::max(0, kvid.screen_cols - 2));
    if (shown.size() > room) shown.resize(room);
    const int32_t length = static_cast<int32_t>(shown.size());
    // The window is exactly as wide as its text, so another length needs a new window, while a
    // text of equal length is painted over the old one.
    if (g_info.handle && length != g_info.width) close_window(g_info.handle);
    if (!g_info.handle) open_info(length);
    if (g_info.handle && shown != g_info.text) {
      g_info.text = shown;
      win_print_in(g_info.handle, 0, 0, info_colours()[SLOT_WINDOW], shown.c_str());
    }
  } else if (g_info.handle) {
    g_info.text.clear();
    close_window(g_info.handle);
  }
  // If the information window itself was active before, there is no other window to return to.
  reactivate(before == g_info.handle ? 0 : before);
  kvid.flush();
}

void SetProgressTitle(const char* text, int32_t position, int32_t colour) {
  g_progress.title = text;
  g_progress.title_position = position;
  g_progress.title_colour = colour;
}

void PaintProgressTitle() {
  if (!g_progress.handle || !g_progress.title) return;
  const int32_t before = activate(g_progress.handle);
  win_title(g_progress.title, g_progress.title_position, g_progress.title_colour);
  reactivate(before);
}

void RefreshProgressTitle() {
  if (!g_progress.handle) return;
  const int32_t before = activate(g_progress.handle);
  // The progress window is already active, so PaintProgressTitle leaves it active and the shadow
  // falls on the right window.
  PaintProgressTitle();
  ShowWindowShadow();
  reactivate(before);
}

void ShowProgress(int32_t mode, int32_t bar_colour, int32_t position, int32_t total, const char* title) {
  if (!CFG) return;
  const int32_t before = activate(g_progress.handle);
  if (mode == PROGRESS_CLOSE) {
    close_window(g_progress.handle);
  } else {
    if (!g_progress.handle) {
      const int32_t* c = info_colours();
      const int32_t left = wide_left();
      g_progress.handle = win_open(info_row, left, info_row + 2, left + 62, c[SLOT_BORDER_TYPE], c[SLOT_BORDER],
                                   c[SLOT_WINDOW], -1, -1);
      if (g_progress.handle) {
        // The title argument counts only when the window opens; later calls just move the bar, and
        // a new title goes through SetProgressTitle and a repaint.
        SetProgressTitle(title, 2, c[SLOT_TITLE]);
        PaintProgressTitle();
        ShowWindowShadow();
      }
    }
    if (g_progress.handle) {
      win_set_active(g_progress.handle);
      scroll_bar(2, 1, 0, -kBarCells, 1, bar_colour, position, total);
    }
  }
  reactivate(before == g_progress.handle ? 0 : before);
  kvid.flush();
}

// Gives 1 only for an accepted text that is not blank; a window that does not open, a cancelled
// form and a text of spaces all give 0. The buffer needs room for max_length + 1 characters, and
// CFG must exist.
int32_t InputString(char* buffer, int32_t max_length, const char* title, int32_t help_category) {
  const int32_t* c = &CFG->colours[COLOUR_ASK];
  const int32_t before = win_handle();
  const int32_t left = wide_left();
  const int32_t handle = win_open(info_row, left, info_row + 2, left + 62, c[SLOT_BORDER_TYPE], c[SLOT_BORDER],
                                  c[SLOT_WINDOW], -1, -1);
  if (!handle) return 0;
  win_title(title, 2, c[SLOT_TITLE] == -1 ? 0x71 : c[SLOT_TITLE]);
  ShowWindowShadow();
  int32_t accepted;
  {
    // The block destroys the form and then its owner before the window is closed below.
    kwindow owner(handle);
    winput form(&owner);
    form.set_colors(c[SLOT_WINDOW], c[SLOT_WINDOW], c[SLOT_INPUT], static_cast<char>(176));
    form.add_field(1, 0, 1, kBarCells, buffer, max_length + 1, winput::CASE_NONE, input_field_mode);
    accepted = form.run(help_category);
  }
  win_set_active(handle);
  win_close();
  reactivate(before);
  if (!accepted) return 0;
  // Trailing spaces are cut in place: "ab  " becomes "ab" and gives 1.
  size_t n = std::strlen(buffer);
  while (n > 0 && buffer[n - 1] == ' ') buffer[--n] = '\0';
  return n > 0 ? 1 : 0;
}

int RetryLockedFileWindow(uint32_t attempt, int kind, const char* name) {
  // Attempt 0 shows nothing: it takes the retry message down and reports success.
  if (attempt == 0) {
    ShowInfoWindow(nullptr);
    return 1;
  }
  const std::string shown = RetryShownName(name, kvid.screen_cols);
  ShowInfoWindowf((*LANG)[LANG_RETRY_LOCKED], shown.c_str());
  SetStatusLinef((*LANG)[LANG_RETRY_STATUS], (*LANG)[kind ? LANG_RETRY_LOCK_WORD : LANG_RETRY_OPEN_WORD],
                 static_cast<unsigned long>(attempt));
  const kkey key = kbd_keyhit();
  if (key != 0) {
    // The key was only peeked at, so it is removed here; keys other than Esc are dropped and the
    // retries go on.
    kbd_getkey(0);
    if (key == 0x011B && AskReallyExit((*LANG)[LANG_RETRY_ASK_EXIT], (*LANG)[LANG_RETRY_EXPLAIN])) {
      ShowInfoWindow(nullptr);
      return 0;
    }
  }
  // Spaces the attempts one second apart, so that the caller does not hammer the locked file.
  sleep_ms(1000);
  return 1;
}

const char* CopyToTemp(const char* text) {
  // One buffer serves all calls: each call overwrites the text of the one before, and texts longer
  // than 127 characters are cut.
  static char temp[128];
  std::snprintf(temp, sizeof temp, "%s", text ? text : "");
  return temp;
}
