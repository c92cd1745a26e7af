/*
 * Shows the messages of the current area as a scrolling list and lets the user pick, mark or
 * bookmark one. `ListerCmd` calls `MsgBrowser`, which sets up a `Lister`, opens its window and
 * hands control to `browse_list`; the engine then calls back for painting, scrolling and keys.
 * Headers are loaded into a cache of the rows on screen, and lines are painted from it. Indexes
 * here count from 0, while `msgnos.at`, `index_of` and `lastread_index` count from 1, so
 * conversions by one run through all the code. The chosen position goes back to `ListerCmd`, which
 * makes it the reader's position.
 */
#include "reader/message_lister.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/list_browser.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "reader/area_commands.h"
#include "reader/message_commands.h"
#include "reader/message_marks.h"
#include "reader/msg_header_view.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "services/event_sounds.h"
#include "services/idle_handler.h"
#include "services/info_windows.h"
#include "services/prompts.h"

namespace {

constexpr int32_t kHelpLister = 3010;
constexpr char kBookmarkChar = 0x11;
constexpr char kMarkChar = 0x10;
// Extended key codes: the scan code is in the high byte and the character byte is zero.
// `key_handler` hands them back so that the engine does the moving.
constexpr kkey kHome = 0x4700, kEnd = 0x4F00, kDown = 0x5000, kUp = 0x4800;
constexpr int32_t kDateWidth = 10;

// True only while `browse_list` runs, so it is still false when the window fails to open.
bool g_running = false;

// One line's record.
struct LineRec {
  uint32_t msgno = 0;
  uint8_t flags = 0;  // 1 from the user, 2 to the user, 4 bookmark, 8 marked
  std::string from, to, subject;
  uint32_t dates[3] = {0, 0, 0};  // written, arrived, received
};

// The engine's own state comes first as the base, so callbacks that get a `list_browser*` can cast
// it back with `rec`. That cast holds only because `MsgBrowser` passes a `Lister` to the engine.
struct Lister : list_browser {
  Area* area = nullptr;
  ReaderMsg* msg = nullptr;
  AreaSettings* settings = nullptr;
  kwindow window;
  int32_t row1 = 1;
  uint32_t count = 0;
  // The bookmark as it was on entry, put back when the list is aborted or the program quits.
  uint32_t start_bookmark = 0;
  // 0 shows no date column; 1 to 3 pick `dates[date_mode - 1]`, so a value outside 0 to 3 would
  // read past the arrays.
  int32_t date_mode = 0;
  bool no_to = false;
  ListerWidths widths;
  std::string bottom_title;
  // The records of the rows on screen: rows[i] is line first_cached + i.
  std::vector<LineRec> rows;
  uint32_t first_cached = 0;
  bool cache_valid = false;
  // Reused for every line that is loaded; `fill` resets it on each way out, so no message stays in
  // it between lines.
  ReaderMsg scratch;
  bool aborted = false;
};

Lister& rec(list_browser* lb) { return *static_cast<Lister*>(lb); }

// Reads `CFG` unchecked: `MsgBrowser` refuses to start without it.
const int32_t* colours() { return &CFG->colours[COLOUR_PICKLIST]; }

bool real_numbers() { return CFG && CFG->real_msg_numbers; }

uint32_t shown_number(const Lister& l, uint32_t index) { return real_numbers() ? l.area->msgnos.at(index + 1) : index + 1; }

// Needs `count`, `date_mode` and `no_to` to be set first. With real numbers the last entry of the
// list sets the number column's width, otherwise the count does.
void set_widths(Lister& l) {
  const uint32_t widest = real_numbers() && l.count ? l.area->msgnos.at(l.count) : l.count;
  l.widths = ListerColumnWidths(kvid.screen_cols, l.date_mode != 0, l.no_to, widest);
}

// The equal lengths make this a match of the whole name, not of a prefix. An empty configured
// name, or one containing * or ?, matches nothing.
bool equal_no_case(const char* a, const char* b) {
  return a && b && *a && std::strlen(a) == std::strlen(b) && strnicmpw(a, b, std::strlen(a)) == 0 &&
         !std::strpbrk(a, "*?");
}

// Number, bookmark and mark are set before the load, so a message that does not load still gets a
// line with these and with empty texts and zero dates.
void fill(Lister& l, uint32_t index, LineRec& r) {
  r = LineRec{};
  Area& a = *l.area;
  r.msgno = a.msgnos.at(index + 1);
  if (r.msgno && a.bookmark == r.msgno) r.flags |= 4;
  if (r.msgno && a.marks.index_of(r.msgno)) r.flags |= 8;
  ReaderMsg& m = l.scratch;
  // With `listheaders` off the whole message is loaded instead of the header alone, which is why
  // `draw_page` puts up a wait box in that case.
  const bool loaded = l.settings && !l.settings->listheaders ? AreaLoadMsg(a, m, r.msgno, DisplayWidth(), 0)
                                                             : AreaLoadHdr(a, m, r.msgno) == 1;
  if (!loaded) {
    ResetMsg(m);
    return;
  }
  const char* from = m.realfrom[0] ? m.realfrom : m.from_name;
  const char* to = m.realto[0] ? m.realto : m.to_name;
  if (CFG) {
    for (const UserNameEntry& u : CFG->usernames) {
      if (equal_no_case(u.name.c_str(), from)) r.flags |= 1;
      if (equal_no_case(u.name.c_str(), to)) r.flags |= 2;
    }
    // A local message has its sender highlighted like the user's own when the configuration asks
    // for it, whatever name it carries.
    if ((m.attr.word[0] & ATTR_LOC) && CFG->highlight_local) r.flags |= 1;
  }
  r.from = from;
  r.to = to;
  r.subject.assign(m.subject, strnlen(m.subject, sizeof m.subject));
  r.dates[0] = m.written;
  r.dates[1] = m.arrived;
  r.dates[2] = m.received;
  ResetMsg(m);
}

// The record of a line: from the cache when it is on screen, else made.
const LineRec& record(Lister& l, uint32_t index, LineRec& spare) {
  if (l.cache_valid && index >= l.first_cached && index - l.first_cached < l.rows.size()) {
    return l.rows[index - l.first_cached];
  }
  fill(l, index, spare);
  return spare;
}

void paint_row(Lister& l, int32_t row, uint32_t index, bool bar) {
  LineRec spare;
  const LineRec& r = record(l, index, spare);
  const int32_t* c = colours();
  const int32_t line_attr = bar ? c[SLOT_BAR] : c[SLOT_WINDOW];
  const char marks[2] = {(r.flags & 4) ? kBookmarkChar : ' ', (r.flags & 8) ? kMarkChar : ' '};
  const std::string date = l.date_mode ? ListerDateText(r.dates[l.date_mode - 1]) : "";
  const std::string text = ListerLineText(l.widths, shown_number(l, index), marks, r.from.c_str(), r.to.c_str(),
                                          r.subject.c_str(), date.c_str());
  win_print(row, 0, line_attr, text.c_str());
  // The whole line is printed in one colour first, then marks and the user's names are printed
  // over it in the highlight colour. These columns must agree with `ListerLineText`: with a number
  // width of 5 and a From width of 22, the marks stand at 5 and 6, From at 7 and To at 30.
  const int32_t mark_col = l.widths.number;
  if (r.flags & 4) win_putc_at(row, mark_col, bar ? line_attr : c[SLOT_HIGHLIGHT], static_cast<uint8_t>(kBookmarkChar));
  if (r.flags & 8) win_putc_at(row, mark_col + 1, bar ? line_attr : c[SLOT_HIGHLIGHT], static_cast<uint8_t>(kMarkChar));
  const int32_t name_attr = bar ? line_attr : c[SLOT_HIGHLIGHT];
  if (r.flags & 1) win_print_width(row, mark_col + 2, name_attr, r.from.c_str(), l.widths.from, ' ');
  if ((r.flags & 2) && l.widths.to > 0)
    win_print_width(row, mark_col + 3 + l.widths.from, name_attr, r.to.c_str(), l.widths.to, ' ');
}

void draw_titles(Lister& l) {
  kwindow_active_scope active(l.window.handle);
  const int32_t* c = colours();
  const int32_t attr = c[SLOT_TITLE];
  win_set_border(l.window.border_type);
  // A number column wider than five moves the titles right by the excess. From then stands at
  // `number` + 3, one more than the column `paint_row` uses for the name inside the window.
  const int32_t k = l.widths.number - 5;
  win_border_text(LangText(real_numbers() ? LANG_LIST_COL_MSGNO : LANG_LIST_COL_MSG), 0, 3, attr);
  const int32_t from_col = 8 + k;
  win_border_text(LangText(LANG_LIST_COL_FROM), 0, from_col, attr);
  int32_t subj_col = from_col + l.widths.from + 1;
  if (l.widths.to > 0) {
    win_border_text(LangText(LANG_LIST_COL_TO), 0, subj_col, attr);
    subj_col += l.widths.to + 1;
  }
  win_border_text(LangText(LANG_LIST_COL_SUBJ), 0, subj_col, attr);
  if (l.date_mode) {
    static const LangId kDates[] = {LANG_LIST_DATE_WRITTEN, LANG_LIST_DATE_ARRIVED, LANG_LIST_DATE_RECEIVED};
    win_border_text(LangText(kDates[l.date_mode - 1]), 0, subj_col + l.widths.subject + 1, attr);
  }
}

void refill_cache(Lister& l) {
  // The subtraction is unsigned, so `current_row` must not exceed `current_index`; `place` sees to
  // that before a page is drawn. At the end of the list fewer lines than `last_row` + 1 may
  // remain.
  const uint32_t first = l.current_index - l.current_row;
  const uint32_t n = std::min<uint32_t>(l.last_row + 1, l.count - first);
  l.rows.assign(n, LineRec{});
  l.first_cached = first;
  for (uint32_t i = 0; i < n; ++i) fill(l, first + i, l.rows[i]);
  l.cache_valid = true;
}

void draw_page(list_browser* lb) {
  Lister& l = rec(lb);
  kwindow_active_scope active(l.window.handle);
  const bool whole = l.settings && !l.settings->listheaders;
  if (whole) ShowInfoWindow(LangText(LANG_WAIT_BOX));
  refill_cache(l);
  if (whole) ShowInfoWindow(nullptr);
  uint32_t row = 0;
  for (; row < l.rows.size(); ++row)
    paint_row(l, static_cast<int32_t>(row), l.first_cached + row, l.first_cached + row == l.current_index);
  // The row just below the last line becomes a rule in the border's top character, and the rows
  // under it are blanked, which also wipes lines left by a fuller page.
  const int32_t interior = l.window.interior_rows();
  const int32_t width = l.window.interior_cols();
  const uint8_t rule = static_cast<uint8_t>(vid_border_sets[std::clamp(l.window.border_type, 0, 7)][BS_TOP]);
  for (int32_t k = static_cast<int32_t>(row); k < interior; ++k)
    win_hrun(k, 0, k == static_cast<int32_t>(row) ? l.window.border_attr : l.window.window_attr,
             k == static_cast<int32_t>(row) ? rule : ' ', width);
}

void draw_line(list_browser* lb) {
  Lister& l = rec(lb);
  kwindow_active_scope active(l.window.handle);
  paint_row(l, static_cast<int32_t>(l.current_row), l.current_index, l.drawing_current == 1);
}

void scroll(list_browser* lb, int32_t direction) {
  Lister& l = rec(lb);
  kwindow_active_scope active(l.window.handle);
  const uint32_t rows = static_cast<uint32_t>(l.rows.size());
  win_scroll_box(0, 0, static_cast<int32_t>(rows) - 1, l.window.interior_cols() - 1, 1, direction);
  // The cached records move with the rows; one new record is made.
  if (l.cache_valid && rows > 0) {
    if (direction == 1) {
      std::rotate(l.rows.begin(), l.rows.begin() + 1, l.rows.end());
      ++l.first_cached;
      fill(l, l.first_cached + rows - 1, l.rows.back());
    } else {
      std::rotate(l.rows.rbegin(), l.rows.rbegin() + 1, l.rows.rend());
      --l.first_cached;
      fill(l, l.first_cached, l.rows.front());
    }
  }
  // The engine has moved the highlight onto the line that came into view.
  paint_row(l, direction == 1 ? static_cast<int32_t>(rows) - 1 : 0, l.current_index, false);
}

void after_move(list_browser* lb) {
  Lister& l = rec(lb);
  // This loads into the caller's record, so after browsing it can hold another message than the
  // one the reader was showing.
  if (l.settings && l.settings->listheader && l.msg) {
    // A message gone meanwhile shows an empty header.
    (void)AreaLoadMsg(*l.area, *l.msg, l.area->msgnos.at(l.current_index + 1), DisplayWidth(), 0);
    header_view.set_msg(l.area, l.msg);
    header_view.paint();
  }
  // Made active only after the header is painted, so that the title and scroll bar go to the list
  // window.
  kwindow_active_scope active(l.window.handle);
  if (CFG->lister_title) {
    LineRec spare;
    const LineRec& r = record(l, l.current_index, spare);
    l.bottom_title = " " + r.subject + " ";
    win_title(l.bottom_title.c_str(), 4 | 2, colours()[SLOT_TITLE]);
  }
  if (CFG->lister_scroll_bar)
    win_scroll_bar(2, static_cast<int32_t>(l.count), static_cast<int32_t>(l.last_index),
                   static_cast<int32_t>(l.current_index), 0);
  const uint32_t shown = l.current_index + 1;
  SetStatusLinef(LangText(LANG_STATUS_LISTER), shown, l.count, l.count - shown);
}

void place(Lister& l) {
  const int32_t row = ListerSelectionRow(CFG->list_bar_position, l.current_index, l.count, l.last_row + 1);
  if (row >= 0) l.current_row = static_cast<uint32_t>(row);
  if (l.current_row > l.current_index) l.current_row = l.current_index;
  l.cache_valid = false;
}

// The widths come first, because both the titles and the lines are laid out from them.
void redraw_all(Lister& l) {
  set_widths(l);
  draw_titles(l);
  draw_page(&l);
}

void move_to(Lister& l, uint32_t index) {
  if (index >= l.count) return;
  const uint32_t first = l.current_index - l.current_row;
  // Within the page only the old line is repainted, without its bar. The new line is left to the
  // caller: the bookmark command paints it through `repaint_marks_of`.
  if (index >= first && index <= first + l.last_row) {
    l.drawing_current = 0;
    draw_line(&l);
    l.current_row = index - first;
    l.current_index = index;
    return;
  }
  l.current_index = index;
  place(l);
  draw_page(&l);
}

// Called on abort and on quit. Selecting a message, or leaving with a reader key, keeps the
// bookmark as changed in the list.
void restore_bookmark(Lister& l) { l.area->bookmark = l.start_bookmark; }

// The scan code range 0x02 to 0x0B admits the digits of the top row only; a 7 from the keypad
// (0x4737) fails the test.
bool is_digit_key(kkey key) {
  return key < KKEY_COMMAND_FIRST && (key & 0xFF) >= '0' && (key & 0xFF) <= '9' && (key >> 8) >= 0x02 &&
         (key >> 8) <= 0x0B;
}

// The commands that `key_handler` carries out itself. A command handled there but not named here
// may be looked up again among the reader's keys and replaced.
bool lister_owns(CmdCode c) {
  switch (c) {
    case CMD_LISTER_ABORT:
    case CMD_LISTER_ASK_QUIT:
    case CMD_LISTER_SHELL:
    case CMD_LISTER_GO_BOOKMARK:
    case CMD_LISTER_GO_FIRST:
    case CMD_LISTER_GO_LAST:
    case CMD_LISTER_GO_DOWN:
    case CMD_LISTER_GO_UP:
    case CMD_LISTER_MARK_MENU:
    case CMD_LISTER_QUIT_NOW:
    case CMD_LISTER_SELECT:
    case CMD_LISTER_TOGGLE_BOOKMARK:
    case CMD_LISTER_TOGGLE_MARK:
    case CMD_READER_LISTER:
    case CMD_LISTER_TOGGLE_TO:
    case CMD_LISTER_NOOP:
    case CMD_LISTER_NEXT_DATE:
    case CMD_READER_GOTO_MSGNO:
      return true;
    default:
      return false;
  }
}

// Steps through none, written, arrived and received, going back to none where the base type is not
// given the next date. With MT_OPUS the modes run 0, 1, 2, 0; with MT_HUDSON 0, 1, 0.
int32_t next_date_mode(const Area& a, int32_t mode) {
  mode = (mode + 1) % 4;
  const uint32_t type = a.driver->msgbase_type;
  if (mode > 1 && (type & (MT_HUDSON | MT_KESTBASE | MT_PCBOARD))) mode = 0;
  if (mode == 3 && (type & (MT_EZYCOM | MT_OPUS | MT_FTS1))) mode = 0;
  return mode;
}

// Renews only the bookmark and mark bits of a cached line, without loading the message again. A
// line that is off screen needs nothing, since `fill` reads both when it comes into view.
void repaint_marks_of(Lister& l, uint32_t index) {
  if (l.cache_valid && index >= l.first_cached && index - l.first_cached < l.rows.size()) {
    LineRec& r = l.rows[index - l.first_cached];
    r.flags = static_cast<uint8_t>(r.flags & ~(4 | 8));
    if (r.msgno && l.area->bookmark == r.msgno) r.flags |= 4;
    if (r.msgno && l.area->marks.index_of(r.msgno)) r.flags |= 8;
    kwindow_active_scope active(l.window.handle);
    paint_row(l, static_cast<int32_t>(index - l.first_cached), index, index == l.current_index);
  }
}

// Returning 0 ends the browsing and 1 goes on. A key left in `*key` is one for the engine to act
// on; 0 means the key is used up.
int32_t key_handler(list_browser* lb, kkey* key) {
  Lister& l = rec(lb);
  const kkey k = *key;
  *key = 0;
  if (k == KKEY_IDLE_TICK) {
    HandleKeyIdle(CMD_LISTER_QUIT_NOW);
    return 1;
  }
  CmdCode c = KeyCommand(ListerKeys, k);
  if (!lister_owns(c) && !is_digit_key(c)) {
    if (c < 0xFEE0) {
      const CmdCode reader = LookupKey(ReaderKeys, c);
      if (reader) c = reader;
    }
  }
  // `GotoMsgNo` works on `lastread_index`, so the highlight's position is lent to it there, the
  // result is read back and the old value restored. The reader's real position changes only in
  // `ListerCmd`.
  if (is_digit_key(c) || c == CMD_READER_GOTO_MSGNO) {
    const uint32_t before = l.area->driver->lastread_index;
    l.area->driver->lastread_index = l.current_index + 1;
    reader_flags.last_cmd = c;
    GotoMsgNo();
    reader_flags.redisplay = 0;
    const uint32_t now = l.area->driver->lastread_index;
    l.area->driver->lastread_index = before;
    if (now >= 1 && now - 1 != l.current_index) {
      l.current_index = now - 1;
      place(l);
      draw_page(&l);
    }
    return 1;
  }
  switch (c) {
    case CMD_LISTER_ABORT:
      restore_bookmark(l);
      l.aborted = true;
      return 0;
    case CMD_LISTER_ASK_QUIT: {
      KMnu menu;
      if (AskQuit(menu)) {
        kkbd.quit = 1;
        restore_bookmark(l);
        l.aborted = true;
        return 0;
      }
      return 1;
    }
    case CMD_LISTER_SHELL: Shell(); return 1;
    case CMD_LISTER_GO_BOOKMARK: {
      const uint32_t pos = l.area->bookmark ? l.area->msgnos.index_of(l.area->bookmark) : 0;
      if (pos == 0) {
        ErrorBeep();
        return 1;
      }
      // The bookmark and the highlight change places: with the bookmark at position 40 and the
      // highlight at 10, the bookmark goes to 10 and the highlight to 40, and the same key leads
      // back. `was` is kept because `move_to` overwrites `current_index`.
      const uint32_t was = l.current_index;
      l.area->bookmark = l.area->msgnos.at(was + 1);
      move_to(l, pos - 1);
      repaint_marks_of(l, was);
      repaint_marks_of(l, pos - 1);
      return 1;
    }
    case CMD_LISTER_GO_FIRST: *key = kHome; return 1;
    case CMD_LISTER_GO_LAST: *key = kEnd; return 1;
    case CMD_LISTER_GO_DOWN: *key = kDown; return 1;
    case CMD_LISTER_GO_UP: *key = kUp; return 1;
    case CMD_LISTER_MARK_MENU: {
      // The marking menu also gets the highlight as its position for the length of the call. It
      // may change marks on many lines, so the whole page is read again afterwards.
      const uint32_t before = l.area->driver->lastread_index;
      l.area->driver->lastread_index = l.current_index + 1;
      ReaderMsg m;
      if (AreaLoadHdr(*l.area, m, l.area->msgnos.at(l.current_index + 1))) MarkMsgs(m);
      ResetMsg(m);
      l.area->driver->lastread_index = before;
      draw_page(&l);
      return 1;
    }
    case CMD_LISTER_QUIT_NOW:
      kkbd.quit = 1;
      restore_bookmark(l);
      l.aborted = true;
      return 0;
    case CMD_LISTER_SELECT: return 0;
    case CMD_LISTER_TOGGLE_BOOKMARK: {
      const uint32_t n = l.area->msgnos.at(l.current_index + 1);
      // The old bookmark's position must be found before the bookmark is overwritten, or its line
      // would keep the sign on screen.
      const uint32_t old = l.area->bookmark ? l.area->msgnos.index_of(l.area->bookmark) : 0;
      l.area->bookmark = l.area->bookmark == n ? 0 : n;
      if (old) repaint_marks_of(l, old - 1);
      repaint_marks_of(l, l.current_index);
      return 1;
    }
    case CMD_LISTER_TOGGLE_MARK: {
      const uint32_t n = l.area->msgnos.at(l.current_index + 1);
      // A failed delete means the message was not marked, so it is added. The highlight then steps
      // down, letting repeated presses mark a run of messages; on the last line it stays.
      if (!l.area->marks.del(n)) l.area->marks.add(n);
      repaint_marks_of(l, l.current_index);
      if (l.current_index < l.last_index) *key = kDown;
      return 1;
    }
    case CMD_READER_LISTER:
      place(l);
      draw_page(&l);
      return 1;
    case CMD_LISTER_TOGGLE_TO:
      l.no_to = !l.no_to;
      if (l.settings) l.settings->listnoto = l.no_to ? 1 : 0;
      redraw_all(l);
      return 1;
    case CMD_LISTER_NOOP: return 1;
    case CMD_LISTER_NEXT_DATE:
      l.date_mode = next_date_mode(*l.area, l.date_mode);
      if (l.settings) l.settings->listdate = l.date_mode;
      redraw_all(l);
      return 1;
    default: break;
  }
  // Macros are tried with the key as pressed, not with the command it was translated to.
  if (RunMacro(k, KC_LISTER)) return 1;
  // A reader key: the reader carries it out on the highlighted message.
  if (!kkbd.queue_head) kbd_stuff(static_cast<kkey>(c));
  // `aborted` stays false, so `MsgBrowser` returns the highlighted position and `ListerCmd` makes
  // it current.
  return 0;
}

void open_list(list_browser* lb) {
  // `place` comes before `draw_page`, since the highlight's row decides which line heads the page.
  Lister& l = rec(lb);
  draw_titles(l);
  place(l);
  draw_page(lb);
}

}  // namespace

// At 80 columns without a date a line takes 5 for the number, 2 for marks, 22 + 22 + 24 for the
// texts and 3 spaces, 78 in all; with the date the smaller columns and its 10 again make 78.
ListerWidths ListerColumnWidths(int32_t cols, bool date, bool no_to, uint32_t widest_number) {
  ListerWidths w;
  w.from = date ? 19 : 22;
  w.to = date ? 19 : 22;
  w.subject = date ? 20 : 24;
  w.date = date ? kDateWidth : 0;
  // Width beyond 80 is split in three and the subject takes the remainder: 132 columns give 52
  // extra, so the names grow by 17 each and the subject by 18.
  const int32_t extra = cols - 80;
  if (extra >= 0) {
    w.from += extra / 3;
    w.to += extra / 3;
    w.subject += extra - 2 * (extra / 3);
  } else {
    const int32_t less = -extra;
    w.from -= less / 3;
    w.to -= less / 3;
    w.subject -= less - 2 * (less / 3);
    // Whatever a narrow screen takes beyond the subject comes off the names.
    if (w.subject < 0) {
      w.from += w.subject;
      w.subject = 0;
    }
    if (w.from < 0) {
      w.to += w.from;
      w.from = 0;
    }
    w.to = std::max(w.to, 0);
  }
  if (no_to) {
    // The subject also takes the space that followed To, which `ListerLineText` leaves out when To
    // has no width: 24 + 22 + 1 = 47, and the line keeps its length.
    w.subject += w.to + 1;
    w.to = 0;
  }
  char digits[16];
  const int32_t need = std::snprintf(digits, sizeof digits, "%u", widest_number);
  // Digits beyond five are taken from the subject: 1234567 needs 7, so the subject loses 2
  // columns, though never going below 0.
  if (need > 5) {
    w.number = need;
    w.subject = std::max(w.subject - (need - 5), 0);
  }
  return w;
}

std::string ListerLineText(const ListerWidths& w, uint32_t number, const char marks[2], const char* from,
                           const char* to, const char* subject, const char* date) {
  // `resize` both pads and cuts, so every text fills exactly its column; a null text counts as
  // empty.
  auto field = [](const char* s, int32_t width) {
    std::string t = s ? s : "";
    t.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return t;
  };
  char num[16];
  std::snprintf(num, sizeof num, "%*u", w.number, number);
  std::string line = num;
  // The number is padded on the left but not cut by the format; cutting it here keeps the later
  // columns in place.
  line.resize(static_cast<size_t>(w.number), ' ');
  line += marks[0];
  line += marks[1];
  line += field(from, w.from) + " " + field(to, w.to);
  if (w.to > 0) line += " ";
  line += field(subject, w.subject) + " " + (date ? date : "");
  return line;
}

// Gives exactly `kDateWidth` characters, such as "05 Jan 24" and one space, so that repainting a
// line covers the former date. Zero stands for no date.
std::string ListerDateText(uint32_t seconds) {
  std::string t;
  if (seconds == 0) {
    t = LangText(LANG_DATE_NONE);
  } else {
    const std::tm tm = unix_to_tm(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %s %02d", tm.tm_mday,
                  LangText(static_cast<LangId>(LANG_MONTH_SHORT_JAN + std::clamp(tm.tm_mon, 0, 11))), tm.tm_year % 100);
    t = buf;
  }
  t.resize(kDateWidth, ' ');
  return t;
}

int32_t ListerSelectionRow(int32_t position, uint32_t index, uint32_t count, uint32_t rows) {
  if (rows == 0 || count == 0) return 0;
  // `r` is the last row, `s` the lines before the highlighted one and `d` the lines after it. They
  // are signed, so the differences below may go negative without wrapping.
  const int64_t r = int64_t(rows) - 1, s = index, d = int64_t(count) - 1 - s;
  int64_t row;
  switch (position) {
    case 2: row = d <= r ? r - d : 0; break;
    case 0:
    case 1:
    case -1: {
      // With 20 rows, 100 lines and position 0, `h` is 9: index 5 goes to row 5, index 50 to row
      // 9, and index 95 to row 19 - 4 = 15, so that the page ends with the last line.
      const int64_t h = position == 0 ? r / 2 : position == 1 ? r / 4 : (r / 4) * 3;
      if (h >= s)
        row = s;
      else if (h < d)
        row = h;
      else if (d == 0)
        row = r;
      else
        row = r - d;
      break;
    }
    case -2: row = r; break;
    default: return -1;
  }
  // The row is held to at most `s`, so the page never begins before the first line.
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(row, s), 0, r));
}

bool ListerRunning() { return g_running; }

// Returns the chosen position counted from 1, or 0 when the list was aborted, the area is empty or
// the window does not fit or open.
uint32_t MsgBrowser(ReaderMsg& msg) {
  FuncTrackScope track("MsgBrowser");
  if (!AA || AA->msgnos.count() == 0 || !CFG) return 0;
  Lister l;
  l.area = AA;
  l.msg = &msg;
  l.settings = SettingsOf(*AA);
  l.count = AA->msgnos.count();
  const bool with_header = l.settings && l.settings->listheader;
  l.row1 = with_header ? 6 : 1;
  const int32_t* c = colours();
  l.window.row1 = l.row1;
  l.window.col1 = 0;
  l.window.row2 = kvid.screen_rows - 2;
  l.window.col2 = kvid.screen_cols - 1;
  l.window.border_type = c[SLOT_BORDER_TYPE];
  l.window.border_attr = c[SLOT_BORDER];
  l.window.window_attr = c[SLOT_WINDOW];
  if (CFG->lister_scroll_bar) l.window.scroll_bar_attr = c[SLOT_SCROLL_BAR];
  if (l.window.row2 - l.window.row1 < 3 || !l.window.open()) return 0;
  const int32_t height = l.window.row2 - l.window.row1 + 1;
  // The two borders and the rule under the list take three rows: on a 25-row screen without the
  // header the window runs from 1 to 23, a height of 23, and shows up to 20 lines.
  const uint32_t shown = std::min<uint32_t>(static_cast<uint32_t>(std::max(height - 3, 1)), l.count);
  l.help_category = kHelpLister;
  l.first_index = 0;
  l.last_index = l.count - 1;
  l.last_row = shown - 1;
  const uint32_t pos = AA->msgnos.index_of(msg.msgno);
  // When the record's message is not in the list, the area's position is used, held to the count.
  // A position of 0 is not lowered, as the unsigned value would wrap.
  l.current_index = pos ? pos - 1 : std::min(AA->driver->lastread_index, l.count) - (AA->driver->lastread_index ? 1 : 0);
  l.current_row = 0;
  l.wrap_around = CFG->list_wrap;
  l.start_bookmark = AA->bookmark;
  int32_t mode = l.settings ? l.settings->listdate : 1;
  const uint32_t type = AA->driver->msgbase_type;
  // The stored setting may name a date this base type is not given; it falls back to the written
  // date, where `next_date_mode` goes to none. The clamp below covers values out of range.
  if (mode != 0 && mode != 1 && (type & (MT_HUDSON | MT_KESTBASE | MT_PCBOARD))) mode = 1;
  if (mode == 3 && (type & (MT_EZYCOM | MT_OPUS | MT_FTS1))) mode = 1;
  l.date_mode = std::clamp(mode, 0, 3);
  l.no_to = l.settings && l.settings->listnoto;
  set_widths(l);
  list_browser_ops ops;
  ops.open = open_list;
  ops.after_current_drawn = after_move;
  ops.draw_line = draw_line;
  ops.draw_page = draw_page;
  ops.scroll = scroll;
  ops.key = key_handler;
  g_running = true;
  const int32_t saved_prompt = goto_prompt_window;
  goto_prompt_window = with_header ? 0 : 1;
  browse_list(&l, &ops);
  goto_prompt_window = saved_prompt;
  g_running = false;
  l.window.close();
  ResetMsg(l.scratch);
  return l.aborted ? 0 : l.current_index + 1;
}

void ListerCmd() {
  reader_flags.redisplay = 1;
  if (!AA || !reader_msg || AA->msgnos.count() == 0) return;
  Area& area = *AA;
  const uint32_t before = area.driver->lastread_index;
  const uint32_t chosen = MsgBrowser(*reader_msg);
  // 0 means aborted or not opened, and the reader then stays where it was.
  area.driver->lastread_index = chosen ? chosen : before;
  // Marks may have been removed in the list, so a flag whose list is now empty has to go too.
  if (area.pm.count() == 0) area.flags &= static_cast<uint8_t>(~AREA_FLAG_PERSONAL);
  if (area.marks.count() == 0) area.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
  // The record may hold another message now: the reader loads its own.
  reader_flags.redisplay = 0;
  // Quitting inside the list only ends the browsing; the reader itself is left here, after the
  // position is stored.
  if (kkbd.quit) LeaveReader();
}
