// Stand-ins for the reader commands whose parts of the program come later.
// Each changes nothing and lets the reader show the message again; the
// part that builds a command replaces its body here. The area picker is a
// plain list of the areas with their counts, in which Up and Down move the
// bar, Enter takes the area under it and the area list's quit keys (and
// its time-out) leave the program.
#include "reader/reader_commands.h"

#include <cstdio>
#include <string>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/key_bindings.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "reader/event_sounds.h"
#include "reader/globals.h"
#include "reader/idle_handler.h"
#include "reader/reader_msg.h"
#include "reader/reader_state.h"

void GotoMsgNo() { redisplay = 1; }
void ChangeMsgAttrs() { redisplay = 1; }
void DecMargin() { redisplay = 1; }
void IncMargin() { redisplay = 1; }
void ToggleHexDump() { redisplay = 1; }
void ToggleMark() { redisplay = 1; }
void ToggleBookmark() { redisplay = 1; }
void ToggleHidden() { redisplay = 1; }
void ToggleKludges() { redisplay = 1; }
void ToggleHiddenKludges() { redisplay = 1; }
void ToggleQuotes() { redisplay = 1; }
void ToggleRot13() { redisplay = 1; }
void ToggleScrollBar() { redisplay = 1; }
void ToggleRealMsgno() { redisplay = 1; }
void CycleTwitMode() { redisplay = 1; }
void Shell() { redisplay = 1; }
void TouchNetscan(int) {}
void TouchSemaphore() { redisplay = 1; }
int RunExternUtil(ReaderMsg&, int) { return 1; }
void UUDecodeMsg() { redisplay = 1; }
void MakeUserList() { redisplay = 1; }
void QuoteInArea() { redisplay = 1; }
void CommentInArea() { redisplay = 1; }
void ConfirmReceipt() {}
int ImportSoupPacket() { return 0; }
void FindHeaderText(ReaderMsg&, int32_t*, int32_t* repaint) { *repaint = 1; }
void FindHeader(ReaderMsg&, int32_t*, int32_t* repaint) { *repaint = 1; }
void MarkMsgsCmd() { redisplay = 1; }
void DelMsgsCmd() { redisplay = 1; }
void CopyMsgsCmd() { redisplay = 1; }
void TwitDeleteMsg(ReaderMsg&) {}
void ListerCmd() { redisplay = 1; }
void WriteMsgs(ReaderMsg&) { redisplay = 1; }
void WriteQuoteBuffer(ReaderMsg&) { redisplay = 1; }
void LookupNodeInfo(ReaderMsg&, const char*, int) {}
void FileRequest(ReaderMsg&) { redisplay = 1; }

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

namespace {

void paint_area_row(const kwindow& w, int32_t row, uint32_t index, int32_t attr, int32_t width) {
  char line[512];
  const Area* a = AREAS.area_at(index);
  const kmb_area* d = a->driver;
  const int desc = width > 38 ? width - 38 : 0;
  if (d->msgbase_type == MT_SEPARATOR) {
    std::snprintf(line, sizeof line, " %s", d->description().c_str());
  } else {
    const uint32_t total = d->refcount > 0 ? a->msgnos.count() : a->msgnos.second_count();
    const uint32_t unread = total > d->lastread_index ? total - d->lastread_index : 0;
    std::snprintf(line, sizeof line, " %-20.20s %-*.*s %6u %6u", d->echo_id().c_str(), desc, desc,
                  d->description().c_str(), total, unread);
  }
  std::string text = line;
  text.resize(static_cast<size_t>(width > 0 ? width : 0), ' ');
  w.print(row, 0, attr, text.c_str());
}

}  // namespace

int32_t PickArea(const char*, int32_t, uint32_t* area_id) {
  const int32_t* c = &CFG->colours[COLOUR_AREA];
  kwindow w;
  w.row1 = 0;
  w.col1 = 0;
  w.row2 = kvid.screen_rows - 2;
  w.col2 = kvid.screen_cols - 1;
  w.border_type = c[SLOT_BORDER_TYPE];
  w.border_attr = c[SLOT_BORDER];
  w.window_attr = c[SLOT_WINDOW];
  if (!w.open()) return -1;
  win_title(" Mail Areas ", 2, c[SLOT_TITLE]);
  const int32_t rows = w.interior_rows() - 1, width = w.interior_cols();
  char head[512];
  const int desc = width > 38 ? width - 38 : 0;
  std::snprintf(head, sizeof head, " %-20.20s %-*.*s %6s %6s", "Area", desc, desc, "Description", "Msgs", "Unread");
  w.print(0, 0, c[SLOT_TEXT], head);
  const uint32_t count = AREAS.count();
  int index = AREAS.find_area_id(current_area_id);
  if (index < 0) index = 0;
  int32_t result = -1;
  area_list_shown = 1;
  for (;;) {
    int first = rows > 0 && index >= rows ? index - rows + 1 : 0;
    for (int32_t r = 0; r < rows; ++r) {
      const uint32_t i = static_cast<uint32_t>(first + r);
      if (i >= count) break;
      paint_area_row(w, r + 1, i, static_cast<int>(i) == index ? c[SLOT_BAR] : c[SLOT_WINDOW], width);
    }
    SetStatusLine("");
    const kkey key = kbd_read(1);
    if (key == KKEY_IDLE_TICK) {
      HandleKeyIdle(CMD_AREALIST_QUIT_NOW);
      continue;
    }
    // The terminal is gone: the program ends as on a time-out.
    if (key == KKEY_NONE && kbd_input_gone()) {
      kkbd.quit = 1;
      break;
    }
    if (key < KKEY_COMMAND_FIRST && RunMacro(key, KC_AREA_LIST)) continue;
    const CmdCode code = key >= 0xFEE0 ? key : LookupKey(AreaListKeys, kbd_key_tolower(key));
    if (code == CMD_AREALIST_ASK_QUIT || code == CMD_AREALIST_QUIT_NOW) {
      kkbd.quit = 1;
      break;
    }
    if (code == CMD_AREALIST_SELECT) {
      result = static_cast<int32_t>(AREAS.area_id(static_cast<uint32_t>(index)));
      break;
    }
    if (key == 0x4800 && index > 0) {
      --index;
    } else if (key == 0x5000 && index + 1 < static_cast<int>(count)) {
      ++index;
    } else {
      ErrorBeep();
    }
  }
  area_list_shown = 0;
  if (result == -1 && area_id && count) *area_id = AREAS.area_id(static_cast<uint32_t>(index));
  w.close();
  return result;
}
