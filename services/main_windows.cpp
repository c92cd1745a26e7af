/*
 * Puts up the windows that frame the program and the logo that covers them during start-up.
 * OpenMainWindows makes the status line first and then the background over the remaining rows;
 * ShowLogo opens a window of its own, draws into it as the active window and ends by setting the
 * status text. The colours and border types come from CFG, which has to be loaded before either
 * runs, while ApplyScreenRowsSetting also accepts a null CFG.
 */
#include "services/main_windows.h"

#include <cstring>
#include <string>

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "services/build_info.h"
#include "services/info_windows.h"
#include "services/status_line.h"

int32_t logo_window = 0;

// Strokes: '|' and '-' double lines, corners r 7 L J, tees T (down), E
// (right) and 3 (left).
const char* const kLogoBanner[6] = {
    " | rJ  -T-  r-7  r-7",
    " |rJ    |   | |    |",
    " E3     |   E-J  r-J",
    " |L7    |   |L7  |  ",
    " | L7   |   | L  L--",
    "",
};

namespace {

uint8_t banner_glyph(char c, bool ascii) {
  if (c == ' ') return ' ';
  if (ascii) return '*';
  switch (c) {
    case '|': return 0xBA;
    case '-': return 0xCD;
    case 'r': return 0xC9;
    case '7': return 0xBB;
    case 'L': return 0xC8;
    case 'J': return 0xBC;
    case 'T': return 0xCB;
    case 'E': return 0xCC;
    case '3': return 0xB9;
    default: return static_cast<uint8_t>(c);
  }
}

// Writes `text` on `row` of the active window so that it ends at `last`.
void print_ending_at(int32_t row, int32_t last, int32_t attr, const std::string& text) {
  // The last character lands on column `last`: ten characters ending at 42 start at 33. A text too
  // long for that starts at column 0 and runs past `last`.
  const int32_t col = last + 1 - static_cast<int32_t>(text.size());
  win_print(row, col < 0 ? 0 : col, attr, text.c_str());
}

}  // namespace

void OpenMainWindows() {
  const int32_t* s = &CFG->colours[COLOUR_STATUS];
  int32_t type = s[SLOT_BORDER_TYPE];
  // The type is used as an index into vid_border_sets, so a value outside 0 to 7 falls back to set
  // 0.
  if (type < 0 || type > 7) type = 0;
  status_separator = static_cast<char>(vid_border_sets[type][BS_LEFT]);
  const int32_t rows = kvid.screen_rows, cols = kvid.screen_cols;
  status_window = win_open(rows - 1, 0, rows - 1, cols - 1, 5, s[SLOT_WINDOW], s[SLOT_WINDOW], -1, -1);
  status_text[0] = '\0';
  const int32_t bg = CFG->colours[COLOUR_DESKTOP + SLOT_WINDOW];
  // The fill character is state shared by all windows, so it is set for the background alone and
  // put back to a blank afterwards; windows opened later would otherwise be filled with the shade.
  kwin.fill_char = 177;
  win_open(0, 0, rows - 2, cols - 1, 5, bg, bg, -1, -1);
  kwin.fill_char = ' ';
}

void ShowLogo() {
  const int32_t* d = &CFG->colours[COLOUR_DESKTOP];
  const int32_t type = d[SLOT_BORDER_TYPE];
  const int32_t rows = kvid.screen_rows, cols = kvid.screen_cols;
  logo_window = win_open(1, 2, rows - 4, cols - 4, type, d[SLOT_BORDER], d[SLOT_TEXT], -1, -1);
  // Without a window of its own, the drawing below would land in whichever window is active.
  if (!logo_window) return;
  ShowWindowShadow();
  const int32_t text = d[SLOT_TEXT], title = d[SLOT_TITLE];
  const bool ascii = type == 7;
  for (int32_t r = 0; r < 6; ++r) {
    std::string line;
    for (const char* p = kLogoBanner[r]; *p; ++p) line += static_cast<char>(banner_glyph(*p, ascii));
    win_print(r, 0, text, line.c_str());
  }
  print_ending_at(4, 42, title, ProgramTitle);
  // The fifth character of the version picks the release line: "1.10b" gives the beta text. The
  // length test keeps a shorter version from being read past its end.
  const char letter = std::strlen(BUILD.version) > 4 ? BUILD.version[4] : '\0';
  const char* release = letter == 'a'   ? "THIS IS AN ALPHA RELEASE"
                        : letter == 'b' ? "THIS IS A BETA RELEASE"
                        : letter == 'g' ? "THIS IS A GAMMA RELEASE"
                                        : nullptr;
  if (release) print_ending_at(5, 42, title, release);
  win_print(1, 46, title, "   The Kestro Msg Editor   ");
  const win_rec* w = kwin.active;
  // The inner width leaves out both borders: on 80 columns the window spans 2 to 76, so a border
  // one cell wide leaves 73.
  const int32_t width = w->col2 - w->col1 + 1 - 2 * w->border_width;
  const int32_t set = type >= 0 && type <= 7 ? type : 0;
  win_hline(6, 0, width, set, d[SLOT_BORDER]);
  win_vline(0, 45, 7, set, d[SLOT_BORDER]);
  win_goto(10, 0);
  SetStatusLine((*LANG)[LANG_INITIALIZING]);
}

// Clearing the handle makes a second call do nothing.
void RemoveLogo() {
  if (logo_window) win_unlink(logo_window);
  logo_window = 0;
}

void ApplyScreenRowsSetting() {
  const int32_t rows = CFG ? CFG->screen_mode : 0;
  if (rows >= 1 && rows <= 255)
    kvid.set_rows(rows);
  else if (rows > 255)
    kvid.refresh_state();
}
