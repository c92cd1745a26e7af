/*
 * Runs the full-screen editing of a message body, from opening the window to handing the changed
 * line list back. RunInternalEditor builds the editor object and publishes it in current_editor,
 * and EditStart then loops: check triggers, show the cursor, wait for a key, and insert a
 * character or dispatch a command until quit_code is set. The display methods draw through the
 * active window, so each makes the editor's window active first, and setcolor must run before
 * dispstring because it sets the colour used there. The text is also written to a recovery file at
 * intervals, on a failed range check and on an end signal.
 */
#include "compose/internal_editor.h"

#include <cstring>
#include <string>

#include "config/colours.h"
#include "config/command_codes.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/lang_text.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "services/event_sounds.h"
#include "platform/signals.h"
#include "services/idle_handler.h"

using namespace line_type;

const char kUnfinishedMarker[] = "+$!$+ Kestro Internal Editor: Unfinished Message!";

IEclass* current_editor = nullptr;

namespace {

constexpr kkey kEsc = 0x011B;
constexpr kkey kIdleTick = 0x0200;
constexpr int32_t kHelpEditor = 5000;


// Values from here up are editor commands, and those below are plain keys. The key loop uses this
// limit to decide what may be typed as text and what may beep.
constexpr uint32_t kFirstCommand = 0xFEE0;

int32_t colour(int slot) { return CFG ? CFG->colours[static_cast<size_t>(COLOUR_BODY + slot)] : 7; }

// Zero counts from the right edge as well: on 80 columns, 0 gives 80, -5 gives 75 and 76 stays 76.
int32_t screen_relative(int32_t value) {
  if (value > 0) return value;
  return kvid.screen_cols + value;
}

// The display margin: the configured one, counted from the screen width
// when it is not above 0.
int32_t display_margin() { return screen_relative(CFG ? CFG->display_margin_now : 0); }

// Folds only A to Z, so accented letters must match exactly. Both texts must have at least n
// bytes, because no end mark is looked for.
bool same_no_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}


}  // namespace

IEclass::IEclass(int32_t left_col, int32_t right_col, int32_t top_row, int32_t bottom_row, int32_t border)
    : left(left_col), top(top_row), right(right_col), bottom(bottom_row), border_type(border) {
  const int32_t frame = border != 5 ? 2 : 0;
  // maxcol and maxrow are the last usable indexes, not counts. Columns 0 to 79 without a frame
  // (border 5) give maxcol 79, which is 80 cells; a frame takes two from each direction.
  maxcol = right - left - frame;
  maxrow = bottom - top - frame;
  if (maxcol < 0) maxcol = 0;
  if (maxrow < 0) maxrow = 0;
  winopen();
}

IEclass::~IEclass() {
  if (win_handle) win_unlink(win_handle);
}

void IEclass::winopen() {
  const int32_t saved = kwin.no_draw;
  // Drawing is switched off while the window opens, so the screen keeps its contents until the
  // first refresh. The earlier setting is put back, not simply cleared.
  kwin.no_draw = 1;
  win_handle = win_open(top, left, bottom, right, border_type, colour(SLOT_BORDER), colour(SLOT_WINDOW),
                        colour(SLOT_SCROLL_BAR), -1);
  kwin.no_draw = saved;
}

static void make_active(int32_t handle) {
  if (handle && (!kwin.active || kwin.active->handle != handle)) win_activate(handle);
}

void IEclass::setcolor(const Line* line) {
  int32_t attr = colour(SLOT_WINDOW);
  const uint32_t t = line ? line->type : 0;
  // The order of the tests sets the priority: a quoted line that holds the block mark shows in the
  // block colour, and a control line is tested before a tagline or quote.
  if (t & LINE_BLOCK)
    attr = colour(SLOT_BLOCK);
  else if (t & (LINE_HIDD | LINE_KLUD))
    attr = colour(SLOT_KLUDGE);
  else if (t & LINE_TAGL)
    attr = colour(SLOT_TAGLINE);
  else if (t & LINE_TEAR)
    attr = colour(SLOT_TEARLINE);
  else if (t & LINE_ORIG)
    attr = colour(SLOT_ORIGIN);
  else if (t & LINE_QUOT)
    attr = colour(SLOT_QUOTE);
  make_active(win_handle);
  if (kwin.active) kwin.active->text_attr = attr;
}

void IEclass::gotorowcol(int32_t c, int32_t r) {
  if (c > maxcol) rangecheck("__col > maxcol", c, maxcol, __FILE__, __LINE__, true);
  if (r > maxrow) rangecheck("__row > maxrow", r, maxrow, __FILE__, __LINE__, true);
  make_active(win_handle);
  win_goto(r, c);
  // The position is remembered because clreol falls back to it when called with -1.
  scrcol = c;
  scrrow = r;
}

void IEclass::dispstring(const char* text, int32_t r) {
  if (!text) {
    rangecheck("__string == NULL", 0, 0, __FILE__, __LINE__, false);
    return;
  }
  if (r > maxrow) {
    rangecheck("__row > maxrow", r, maxrow, __FILE__, __LINE__, true);
    return;
  }
  const int32_t len = static_cast<int32_t>(std::strlen(text));
  // A full row holds maxcol + 1 characters, and a closing '\n' counts as one of them because it is
  // shown as a cell too.
  if (len > maxcol + 1) {
    rangecheck("_length > (maxcol+1)", len, maxcol + 1, __FILE__, __LINE__, true);
    return;
  }
  // The row starts out as blanks over its whole width, so a short line also wipes the rest of a
  // longer one drawn there before.
  std::string row_text(static_cast<size_t>(maxcol + 1), ' ');
  const char lineend = EDIT ? EDIT->lineend_char : ' ';
  const char blank = EDIT ? EDIT->blank_char : ' ';
  for (int32_t i = 0; i < len; ++i) {
    const char c = text[i];
    // Line ends and blanks are swapped only in this copy for the screen; the message text is not
    // touched.
    row_text[static_cast<size_t>(i)] = c == '\n' ? lineend : (c == ' ' ? blank : c);
  }
  make_active(win_handle);
  win_print(r, mincol, kwin.active ? kwin.active->text_attr : colour(SLOT_WINDOW), row_text.c_str());
}

void IEclass::displine(Line* line, int32_t r) {
  if (!line || !line->txt) {
    rangecheck("__line == NULL", 0, 0, __FILE__, __LINE__, false);
    return;
  }
  setcolor(line);
  dispstring(line->txt, r);
}

void IEclass::clreol(int32_t c, int32_t r) {
  if (c < 0) c = scrcol;
  if (r < 0) r = scrrow;
  // Unlike the drawing methods, this one ignores a position outside the text area and raises no
  // range check.
  if (c > maxcol || r > maxrow) return;
  make_active(win_handle);
  // Both ends count: from column 10 with maxcol 79, 70 cells are cleared.
  win_hrun(r, c, colour(SLOT_WINDOW), ' ', maxcol - c + 1);
}

void IEclass::refresh(Line* line, int32_t r) {
  // The cursor stays hidden afterwards; the key loop turns it on again before it waits for a key.
  cursoroff();
  for (; r <= maxrow; ++r) {
    if (line) {
      displine(line, r);
      line = line->next;
    } else {
      clreol(mincol, r);
    }
  }
}

void IEclass::scroll(int32_t r1, int32_t r2, int dir) {
  if (r1 > r2) return;
  make_active(win_handle);
  win_scroll_box(r1, mincol, r2, maxcol, 1, dir > 0 ? 1 : 0);
}

int32_t IEclass::downoneline(int32_t r) {
  if (r > maxrow) rangecheck("__row > maxrow", r, maxrow, __FILE__, __LINE__, true);
  // The line number grows even when the screen scrolls and the row stays at maxrow, since the
  // cursor still moves down one line of text.
  ++thisrow;
  if (r >= maxrow)
    scroll(minrow, maxrow, 1);
  else
    ++r;
  gotorowcol(mincol, r);
  return r;
}

void IEclass::dispins() {
  const int32_t* c = CFG ? &CFG->colours[COLOUR_HEADER] : nullptr;
  const int32_t header_attr = c ? c[SLOT_WINDOW] : 0x71;
  // The mark sits in the row just above the text area, near the right edge. In overwrite mode five
  // border cells are drawn over that place to remove it.
  const int32_t col_at = kvid.screen_cols - 6;
  if (insert_mode) {
    int32_t attr = c ? c[SLOT_HIGHLIGHT] : header_attr;
    // A colour of -1 means none is set, so the header's window colour is used.
    if (attr == -1) attr = header_attr;
    vid_print(top - 1, col_at, attr, LangText(LANG_EDIT_INSERT_MARK));
  } else {
    int32_t attr = c ? c[SLOT_BORDER] : header_attr;
    if (attr == -1) attr = header_attr;
    const int32_t set = c ? c[SLOT_BORDER_TYPE] : 0;
    vid_hrun(top - 1, col_at, attr, vid_border_sets[(set >= 0 && set < 8) ? set : 0][BS_TOP], 5);
  }
}

void IEclass::cursoroff() { vid_hide_cursor(); }

void IEclass::cursoron() {
  if (insert_mode)
    vid_line_cursor();
  else
    vid_block_cursor();
  vid_show_cursor();
}

void IEclass::rangecheck(const char* check, int32_t value, int32_t limit, const char* file, int32_t line,
                         bool values) {
  const bool tracking = func_track_enabled();
  func_track_set_enabled(false);
  // The text is saved before anything is shown, so it is on disk whatever the user answers.
  // Function tracking is off during the save and then returns to its former state.
  Editsavefile(*this, 0x400);
  func_track_set_enabled(tracking);
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  if (values)
    ShowInfoWindowf(" Range check: (%s) <%i,%i> [%s,%u] ", check, value, limit, base, static_cast<unsigned>(line));
  else
    ShowInfoWindowf(" Range check: (%s) [%s,%u] ", check, base, static_cast<unsigned>(line));
  SetStatusLine(LangText(LANG_CHECK_FAILED_HINT));
  kbd_flush();
  const kkey key = kbd_read(0);
  ShowInfoWindow(nullptr);
  // Any key but Esc returns to the caller, so code after a range check must cope with the value
  // that failed.
  if (key != kEsc) return;
  LOG.printf("! %s", error_exit_text(static_cast<int>(err_kind::test), file, static_cast<unsigned>(line)).c_str());
  LOG.printf("! An internal editor range check failed.");
  if (values)
    LOG.printf(": Details: (%s) <%i,%i>.", check, value, limit);
  else
    LOG.printf(": Details: (%s).", check);
  LOG.printf(": Details: r%u,c%u,mr%u,mc%u,i%u,dm%u,qm%u,eqm%u.", row, col, maxrow, maxcol, insert_mode,
             display_margin(), CFG ? CFG->quote_margin_now : 0, EDIT ? EDIT->quote_margin : 0);
  LOG.printf("+ Advice: Report to the Author.");
  ErrorExit(err_kind::test);
}

void IEclass::checktriggers() {
  const char* text = currline && currline->txt ? currline->txt : "";
  const int32_t len = static_cast<int32_t>(std::strlen(text));
  // The cursor may stand beyond the end of the text, so the place to compare is limited to the
  // text length.
  const int32_t at = col < len ? col : len;
  // Completions run only right after a typed character; moving the cursor next to a trigger does
  // not expand it.
  if (chartyped && EDIT && (!CFG || CFG->edit_triggers_on)) {
    const KEditTrigger& t = EDIT->completion_triggers;
    for (int32_t i = 0; i < t.count(); ++i) {
      // Entries come in pairs, the trigger at 2i and its replacement at 2i + 1. With "teh" and
      // "the", three characters left of the cursor are deleted and three inserted. Completions
      // must match in case, comment triggers need not.
      const char* trigger = t.get(2 * i);
      const int32_t n = static_cast<int32_t>(std::strlen(trigger));
      if (n == 0 || at < n || std::strncmp(text + at - n, trigger, static_cast<size_t>(n)) != 0) continue;
      const std::string replacement = t.get(2 * i + 1);
      for (int32_t k = 0; k < n; ++k) EditDelLeft(*this);
      for (char c : replacement) insertchar(c);
      // One replacement per pass: its result is not searched again here, so a replacement that
      // contains its own trigger cannot loop.
      break;
    }
  }
  const char* comment = "";
  if (EDIT) {
    // The text is fetched again because a completion may have changed the line, its buffer and the
    // cursor column.
    text = currline && currline->txt ? currline->txt : "";
    const int32_t l2 = static_cast<int32_t>(std::strlen(text));
    const int32_t at2 = col < l2 ? col : l2;
    const KEditTrigger& t = EDIT->comment_triggers;
    for (int32_t i = 0; i < t.count(); ++i) {
      const char* trigger = t.get(2 * i);
      const int32_t n = static_cast<int32_t>(std::strlen(trigger));
      if (n == 0 || at2 < n || !same_no_case(text + at2 - n, trigger, static_cast<size_t>(n))) continue;
      comment = t.get(2 * i + 1);
      break;
    }
  }
  SetStatusLinef(LangText(LANG_EDIT_STATUS), thisrow + 1, col + 1, comment);
  if (comment[0]) PlayEventSound(kEventEditComment);
}

int32_t RunInternalEditor(int32_t msgmode, int32_t* line_number, ReaderMsg& msg) {
  FuncTrackScope track("RunInternalEditor");
  // On an 80 by 25 screen with a margin of 80, this gives columns 0 to 79 and rows 6 to 23, so
  // maxrow is 17.
  IEclass editor(0, display_margin() - 1, 6, kvid.screen_rows - 2, 5);
  current_editor = &editor;
  const int32_t result = EditStart(editor, msgmode, line_number, msg);
  // The editor lives on this function's stack, so the pointer is cleared before it goes; the
  // signal handler does nothing on null.
  current_editor = nullptr;
  return result;
}

namespace {

// The cell under the cursor written again, so that a change there shows
// without the line being drawn again.
void repaint_cursor_cell(IEclass& e) {
  const char* text = e.currline && e.currline->txt ? e.currline->txt : "";
  const int32_t len = static_cast<int32_t>(std::strlen(text));
  char c = e.col < len ? text[e.col] : ' ';
  // The line end is replaced first, so a line-end character set to a blank still turns into the
  // configured blank in the next step.
  if (c == '\n') c = EDIT ? EDIT->lineend_char : ' ';
  if (c == ' ') c = EDIT ? EDIT->blank_char : ' ';
  const int32_t r = e.top + e.row;
  const int32_t cc = e.left + e.col;
  int32_t attr;
  uint8_t ch;
  // The colour is read back from the screen and reused, so only the character in the cell changes.
  vid_get_char_attr(r, cc, attr, ch);
  vid_putc(r, cc, attr, static_cast<uint8_t>(c));
}

// A shutdown or a closed terminal while the editor is open: the text goes
// into the recovery file with the unfinished-message marker before the
// program ends, so the next start offers it.
void keep_text_on_end_signal(int sig) {
  if (!current_editor) return;
  Editsavefile(*current_editor, 0x400);
  LOG.printf("! Ended by signal %d while a message was being written; its text is kept in %s.", sig,
             RecoveryFile());
}

bool recovery_offered(IEclass& e) {
  if (!HoldsUnfinishedMessage(RecoveryFile())) return false;
  ShowInfoWindow(LangText(LANG_UNFINISHED_FOUND));
  SetStatusLine(LangText(LANG_UNFINISHED_ASK));
  PlayEventSound(kEventAttention);
  const kkey key = kbd_read(0);
  ShowInfoWindow(nullptr);
  if (key == kEsc) {
    // Not loaded now, but not lost either: the next save would write over it.
    const char* aside = KeepUnfinishedAside(RecoveryFile());
    if (aside[0]) LOG.printf("  Unfinished message kept as %s", aside);
    return false;
  }
  EditLoadFile(e);
  return true;
}

}  // namespace

int32_t EditStart(IEclass& e, int32_t msgmode, int32_t* line_number, ReaderMsg& msg) {
  FuncTrackScope track("EditStart");
  e.thisrow = 0;
  e.keep_marker = 0;
  e.col = e.mincol;
  e.row = e.minrow;
  e.msg = &msg;
  e.msgmode = msgmode;
  e.currline = msg.line_list;
  e.text_margin = display_margin();
  e.quote_margin = EDIT ? screen_relative(EDIT->quote_margin) : e.text_margin;
  // A quote margin wider than the text margin or below 2 falls back to the text margin: with a
  // text margin of 80, 75 stays and 90 becomes 80.
  if (e.quote_margin > e.text_margin || e.quote_margin < 2) e.quote_margin = e.text_margin;
  const bool help_pushed = help_push(kHelpEditor) == WERR_NONE;
  SetEditRecoveryFile(RecoveryFile());
  const platform::EndSignalHook end_hook_before = platform::set_end_signal_hook(keep_text_on_end_signal);

  // An empty message gets one hard line, so the cursor has a line to stand on from the start.
  if (!msg.line_list) {
    msg.line_list = AddLineAt(nullptr, "\n", 0);
    msg.line_list->type = 0;
    e.currline = msg.line_list;
  }
  int32_t start = line_number ? *line_number : 0;
  // The starting line belonged to the text just replaced, so a recovered text opens at its top.
  if (recovery_offered(e)) start = 0;

  // The walk stops at the last line, so a start beyond the end of the text is harmless.
  for (int32_t n = 0; n < start && e.currline->next; ++n) {
    e.currline = e.currline->next;
    ++e.row;
  }
  // Taken before the row is adjusted below, while row still equals the distance from the first
  // line.
  e.thisrow = e.row;
  e.quit_code = EDIT_QUIT_NONE;
  // With maxrow 17, a start of up to 17 shows the text from its first line. From 18 on, drawing
  // begins one line above the cursor line, which then stands on row 1.
  if (start < e.maxrow + 1) {
    e.refresh(msg.line_list, e.minrow);
  } else {
    e.refresh(e.currline->prev ? e.currline->prev : e.currline, e.minrow);
    e.row = e.currline->prev ? 1 : 0;
  }
  e.gotorowcol(e.mincol, e.minrow);
  e.dispins();
  int64_t last_save = unix_now();

  while (e.quit_code == EDIT_QUIT_NONE) {
    e.checktriggers();
    e.gotorowcol(e.col, e.row);
    repaint_cursor_cell(e);
    e.cursoron();
    kkey key;
    for (;;) {
      // The wait also returns on idle ticks, so the timed save happens even when nobody types. An
      // interval of 0 or less turns it off.
      key = kbd_read(1);
      const int32_t interval = EDIT ? EDIT->save_interval : 0;
      if (interval > 0 && unix_now() - last_save >= interval) {
        Editsavefile(e, 0x400);
        last_save = unix_now();
        e.gotorowcol(e.col, e.row);
      }
      if (key != kIdleTick) break;
      HandleKeyIdle(CMD_EDIT_QUIT_NOW);
    }
    uint32_t code = LookupKey(EditorKeys, key);
    bool macro = false;
    if (!code) {
      // A macro is searched first under the bare character and then under the full key: 0x1E61 is
      // tried as 0x61, then as 0x1E61.
      const kkey look = (key & 0xFF) ? static_cast<kkey>(key & 0xFF) : key;
      macro = FindMacro(look, KC_EDITOR) || FindMacro(key, KC_EDITOR);
    }
    e.setcolor(e.currline);
    repaint_cursor_cell(e);
    const uint32_t what = code ? code : key;
    // A control character is no text: typed into a line, ^A would start a
    // control line and ^C or ^X would be stored as they are. An unbound
    // key that is no character beeps.
    if (what < kFirstCommand && (key & 0xFF) >= 0x20 && !macro) {
      e.chartyped = 1;
      e.insertchar(static_cast<char>(key & 0xFF));
      // Typed text skips the recount below, so insertchar has to keep thisrow right itself.
      continue;
    }
    e.chartyped = 0;
    // A command may have moved across lines in ways it does not count
    // (a cut, a paste, a load): the line number is counted again.
    const int32_t acted = Editdispatch(e, what);
    // The recount walks the list and is done only after a command that was carried out. An unknown
    // plain key beeps, an unknown command code does not.
    if (acted && e.currline)
      e.thisrow = e.countrow(e.currline);
    else if (!acted && what < kFirstCommand)
      ErrorBeep();
  }

  e.cursoroff();
  // Editing may have put another line at the head of the list, so the message gets the first line
  // as found now.
  msg.line_list = e.findfirstline();
  // With keep_marker set, the file keeps the unfinished mark and the next start offers the text
  // again. The signal hook is still in place during this save and is put back only afterwards.
  Editsavefile(e, e.keep_marker ? 0x400 : EDIT_QUIT_SAVE);
  platform::set_end_signal_hook(end_hook_before);
  // Popped only if the push succeeded, otherwise another screen's help entry would be removed.
  if (help_pushed) help_pop();
  Edittrimdeletebuf(EDIT ? EDIT->undelete_size : 50);
  SetEditRecoveryFile(nullptr);
  if (line_number) *line_number = e.thisrow + 1;
  return e.quit_code;
}
