#include "reader/reader_loop.h"

#include <cstdio>
#include <string>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "reader/event_sounds.h"
#include "reader/globals.h"
#include "reader/idle_handler.h"
#include "reader/status_line.h"

namespace {

constexpr uint16_t kEventExit = 24720;

void paint_area_list() {
  const int32_t* c = &CFG->colours[COLOUR_AREA];
  win_open(0, 0, kvid.screen_rows - 2, kvid.screen_cols - 1, c[SLOT_BORDER_TYPE], c[SLOT_BORDER], c[SLOT_WINDOW],
           -1, -1);
  win_title(" Mail Areas ", 2, c[SLOT_TITLE]);
  const int32_t rows = kvid.screen_rows - 3;
  const int32_t width = kvid.screen_cols - 2;
  char line[512];
  std::snprintf(line, sizeof line, " %-20.20s %-*.*s %6s %6s", "Area", width > 38 ? width - 38 : 0,
                width > 38 ? width - 38 : 0, "Description", "Msgs", "Unread");
  win_print(0, 0, c[SLOT_TEXT], line);
  int32_t row = 1;
  for (uint32_t i = 0; i < AREAS.count() && row < rows; ++i) {
    const Area* a = AREAS.area_at(i);
    const kmb_area* d = a->driver;
    if (d->msgbase_type == MT_SEPARATOR) {
      std::snprintf(line, sizeof line, " %s", d->description().c_str());
    } else {
      const uint32_t total = a->msgnos.second_count();
      const uint32_t unread = total > d->lastread_index ? total - d->lastread_index : 0;
      std::snprintf(line, sizeof line, " %-20.20s %-*.*s %6u %6u", d->echo_id().c_str(), width > 38 ? width - 38 : 0,
                    width > 38 ? width - 38 : 0, d->description().c_str(), total, unread);
    }
    win_print(row++, 0, c[SLOT_WINDOW], line);
  }
}

bool leaves(kkey key) {
  if (RunMacro(key, KC_AREA_LIST)) return false;
  const CmdCode cmd = LookupKey(AreaListKeys, key < KKEY_COMMAND_FIRST ? kbd_key_tolower(key) : key);
  const CmdCode code = key >= 0xFEE0 ? key : cmd;
  return code == CMD_AREALIST_ASK_QUIT || code == CMD_AREALIST_QUIT_NOW;
}

}  // namespace

void StartupScan() {
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    Area* a = AREAS.area_at(i);
    kmb_area* d = a->driver;
    if (d->msgbase_type == MT_SEPARATOR) continue;
    d->msgno_list = &a->msgnos;
    d->pm_list = &a->pm;
    d->scan_area();
    a->flags |= 0x10;
  }
  startup_scanned = 1;
}

void Reader() {
  StartupScan();
  info_row = (kvid.screen_rows - 1) / 2;
  paint_area_list();
  area_list_shown = 1;
  SetStatusLine("");
  for (;;) {
    const kkey key = kbd_read(1);
    if (key == KKEY_IDLE_TICK) {
      HandleKeyIdle(CMD_AREALIST_QUIT_NOW);
      continue;
    }
    // The terminal is gone: the program ends as on a time-out.
    if (key == KKEY_NONE && kbd_input_gone()) break;
    if (leaves(key)) break;
    ErrorBeep();
  }
  area_list_shown = 0;
  PlayEventSound(kEventExit);
}
