// The editor's command dispatch and the commands of moving, splitting and
// joining lines and of ending the editing.
#include <cstring>

#include "compose/internal_editor.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "message/line_list.h"
#include "message/quote_rule.h"
#include "message/reader_msg.h"
#include "services/prompts.h"

namespace {

int32_t text_len(const Line* l) { return l && l->txt ? static_cast<int32_t>(std::strlen(l->txt)) : 0; }

// The cursor stands on the newline of a hard line or past the text.
bool at_line_end(const IEclass& e) {
  const int32_t len = text_len(e.currline);
  return e.col >= len || e.currline->txt[e.col] == '\n';
}

bool is_word_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return (c >= 0x80 && c <= 0x9B) || c == 0x9D || (c >= 0x9F && c <= 0xA5) || c == 0xE1;
}

// After a vertical move: the cursor on the line end when the line is shorter.
void clamp_to_line(IEclass& e) {
  if (text_len(e.currline) < e.col + 1) EditGoEOL(e);
}

}  // namespace

void EditGoBegLine(IEclass& e) { e.col = e.mincol; }

void EditGoEOL(IEclass& e) {
  const int32_t len = text_len(e.currline);
  e.col = len > 0 ? len - 1 : 0;
  if (e.col > e.maxcol) e.col = e.maxcol;
}

void EditGoUp(IEclass& e) {
  if (e.row < e.minrow) e.rangecheck("row < minrow", e.row, e.minrow, __FILE__, __LINE__, true);
  if (e.row > e.maxrow) e.rangecheck("row > maxrow", e.row, e.maxrow, __FILE__, __LINE__, true);
  if (!e.currline->prev) return;
  e.currline = e.currline->prev;
  --e.thisrow;
  if (e.row <= e.minrow) {
    e.scroll(e.minrow, e.maxrow, -1);
    e.displine(e.currline, e.minrow);
  } else {
    --e.row;
  }
  clamp_to_line(e);
}

void EditGoDown(IEclass& e) {
  if (e.row < e.minrow) e.rangecheck("row < minrow", e.row, e.minrow, __FILE__, __LINE__, true);
  if (e.row > e.maxrow) e.rangecheck("row > maxrow", e.row, e.maxrow, __FILE__, __LINE__, true);
  if (!e.currline->next) return;
  e.currline = e.currline->next;
  ++e.thisrow;
  if (e.row >= e.maxrow) {
    e.scroll(e.minrow, e.maxrow, 1);
    e.displine(e.currline, e.maxrow);
  } else {
    ++e.row;
  }
  clamp_to_line(e);
}

void EditGoLeft(IEclass& e) {
  if (e.col < e.mincol) {
    e.rangecheck("col < mincol", e.col, e.mincol, __FILE__, __LINE__, true);
    return;
  }
  if (e.col == e.mincol) {
    if (!e.currline->prev) return;
    EditGoUp(e);
    EditGoEOL(e);
    return;
  }
  --e.col;
}

void EditGoRight(IEclass& e) {
  if (e.col > e.maxcol) {
    e.rangecheck("col > maxcol", e.col, e.maxcol, __FILE__, __LINE__, true);
    return;
  }
  if (e.col == e.maxcol || at_line_end(e)) {
    if (!e.currline->next) return;
    EditGoDown(e);
    e.col = e.mincol;
    return;
  }
  ++e.col;
}

void EditGoWordLeft(IEclass& e) {
  if (e.col == 0) {
    if (e.currline->prev) {
      EditGoUp(e);
      EditGoEOL(e);
    }
    return;
  }
  const unsigned char* t = reinterpret_cast<const unsigned char*>(e.currline->txt);
  int32_t c = e.col;
  if (c > text_len(e.currline)) c = text_len(e.currline);
  if (!is_word_char(t[c - 1]))
    while (c > 0 && !is_word_char(t[c - 1])) --c;
  while (c > 0 && is_word_char(t[c - 1])) --c;
  e.col = c;
}

void EditGoWordRight(IEclass& e) {
  if (at_line_end(e)) {
    if (e.currline->next) {
      EditGoDown(e);
      e.col = 0;
    }
    return;
  }
  const unsigned char* t = reinterpret_cast<const unsigned char*>(e.currline->txt);
  const int32_t len = text_len(e.currline);
  int32_t c = e.col;
  if (is_word_char(t[c])) {
    while (c < len && t[c] != '\n' && is_word_char(t[c])) ++c;
    while (c < len && t[c] != '\n' && !is_word_char(t[c])) ++c;
  } else {
    while (c < len && t[c] != '\n' && !is_word_char(t[c])) ++c;
  }
  if (c >= len) {
    if (e.currline->next) {
      EditGoDown(e);
      e.col = 0;
      return;
    }
    c = len > 0 ? len - 1 : 0;
  }
  e.col = c > e.maxcol ? e.maxcol : c;
}

void EditGoTopLine(IEclass& e) {
  while (e.row > e.minrow && e.currline->prev) {
    e.currline = e.currline->prev;
    --e.thisrow;
    --e.row;
  }
  e.row = e.minrow;
  e.col = e.mincol;
}

void EditGoBotLine(IEclass& e) {
  while (e.row < e.maxrow && e.currline->next) {
    e.currline = e.currline->next;
    ++e.thisrow;
    ++e.row;
  }
  e.col = e.mincol;
}

void EditGoTopMsg(IEclass& e) {
  e.currline = e.findfirstline();
  e.col = e.mincol;
  e.row = e.minrow;
  e.thisrow = 0;
  e.refresh(e.currline, e.minrow);
}

void EditGoBotMsg(IEclass& e) {
  while (e.currline->next) {
    e.currline = e.currline->next;
    ++e.thisrow;
  }
  e.row = e.thisrow < e.maxrow ? e.thisrow : e.maxrow;
  Line* top = e.currline;
  for (int32_t i = e.row; i > 0 && top->prev; --i) top = top->prev;
  e.refresh(top, e.minrow);
  clamp_to_line(e);
}

void EditGoPgUp(IEclass& e) {
  if (!e.currline->prev) {
    EditGoTopMsg(e);
    return;
  }
  Line* top = e.currline;
  int32_t up = 0;
  for (int32_t i = e.row - e.minrow; i > 0; --i) {
    if (!top->prev) {
      e.rangecheck("_count", i, 0, __FILE__, __LINE__, true);
      return;
    }
    top = top->prev;
    ++up;
  }
  if (top->prev) {
    Line* new_top = top;
    int32_t back = 0;
    while (back < e.maxrow && new_top->prev) {
      new_top = new_top->prev;
      ++back;
    }
    // The cursor keeps its row: it moves up as far as the window does.
    Line* l = new_top;
    for (int32_t i = e.row - e.minrow; i > 0 && l->next; --i) l = l->next;
    e.thisrow -= back;
    e.currline = l;
    e.refresh(new_top, e.minrow);
  } else {
    e.thisrow -= up;
    e.currline = top;
    e.row = e.minrow;
  }
  clamp_to_line(e);
}

void EditGoPgDn(IEclass& e) {
  if (!e.currline->next) {
    EditGoBotMsg(e);
    return;
  }
  Line* bottom = e.currline;
  int32_t r = e.row;
  while (r < e.maxrow && bottom->next) {
    bottom = bottom->next;
    ++r;
    ++e.thisrow;
  }
  if (bottom->next) {
    // The last row's line goes to the top, the cursor `row` lines below it.
    e.refresh(bottom, e.minrow);
    Line* l = bottom;
    int32_t moved = 0;
    while (moved < e.row - e.minrow && l->next) {
      l = l->next;
      ++moved;
    }
    e.thisrow += moved;
    e.currline = l;
    e.row = e.minrow + moved;
  } else {
    e.currline = bottom;
    e.row = r;
  }
  clamp_to_line(e);
}

void EditNewline(IEclass& e) {
  Line* line = e.currline;
  const int32_t len = text_len(line);
  if (e.col > len) e.col = len;
  char prefix[kMaxQuotePrefix + 1] = {};
  if (IsQuote(line->txt)) {
    const int32_t plen = static_cast<int32_t>(GetQuotePrefix(line->txt, prefix));
    if (e.col >= len || line->txt[e.col] == '\n' || e.col < plen) prefix[0] = '\0';
  }
  std::string tail = std::string(prefix) + (line->txt + e.col);
  std::string head(line->txt, static_cast<size_t>(e.col));
  head += '\n';
  SetLineText(line, head.c_str());
  Line* n = e.insertlinebelow(line, tail.c_str());
  e.setlinetype(line);
  e.setlinetype(n);
  e.displine(line, e.row);
  e.currline = n;
  e.col = 0;
  e.row = e.downoneline(e.row);
  if (e.row < e.maxrow) e.scroll(e.row, e.maxrow, -1);
  e.wrapdel(&e.currline, &e.col, &e.row, true);
}

void EditDelChar(IEclass& e) {
  Line* line = e.currline;
  const int32_t old_len = text_len(line);
  if (e.col < old_len) e.strdelete(line->txt, e.col);
  if (e.col + 1 >= old_len && line->next) {
    Line* next = line->next;
    const char* add = next->txt ? next->txt : "";
    const bool quote = IsQuote(add);
    if (quote && e.col != 0) {
      char prefix[kMaxQuotePrefix + 1];
      size_t span = 0;
      QuoteRule::Current().prefix(add, prefix, &span);
      add += span;
    }
    if (!(quote && e.col == 0))
      while (*add == ' ') ++add;
    std::string joined = std::string(line->txt) + add;
    SetLineText(line, joined.c_str());
    DeleteLine(next);
  }
  e.setlinetype(line);
  e.wrapdel(&e.currline, &e.col, &e.row, true);
  e.refresh(e.currline, e.row);
}

void EditDelLeft(IEclass& e) {
  if (e.col == e.mincol && !e.currline->prev) return;
  EditGoLeft(e);
  EditDelChar(e);
}

void EditSaveMsg(IEclass& e) { e.quit_code = EDIT_QUIT_SAVE; }

void EditExitMsg(IEclass& e) { e.quit_code = EDIT_QUIT_DROP; }

void EditAbort(IEclass& e) {
  e.cursoroff();
  KMnu menu;
  if (AskDropMsg(menu)) e.quit_code = EDIT_QUIT_DROP;
}

void EditAskExit(IEclass& e) {
  e.cursoroff();
  KMnu menu;
  kkbd.quit = AskQuit(menu);
  if (!kkbd.quit) return;
  KMnu drop;
  e.quit_code = AskDropMsg(drop) ? EDIT_QUIT_DROP : EDIT_QUIT_SAVE;
}

void EditQuitNow(IEclass& e) {
  if (!CFG || CFG->timeout_save) {
    e.quit_code = EDIT_QUIT_SAVE;
    e.keep_marker = 0;
  } else {
    e.quit_code = EDIT_QUIT_DROP;
    e.keep_marker = 1;
  }
  kkbd.quit = 1;
}

void EditSaveFile(IEclass& e) { Editsavefile(e, 0x400); }

int32_t Editdispatch(IEclass& e, uint32_t code) {
  switch (code) {
    case CMD_EDIT_ABORT: EditAbort(e); return 1;
    case CMD_EDIT_ASK_EXIT: EditAskExit(e); return 1;
    case CMD_EDIT_DEL_CHAR: EditDelChar(e); return 1;
    case CMD_EDIT_DEL_LEFT: EditDelLeft(e); return 1;
    case CMD_EDIT_EXIT_MSG: EditExitMsg(e); return 1;
    case CMD_EDIT_GO_BEG_LINE: EditGoBegLine(e); return 1;
    case CMD_EDIT_GO_BOT_LINE: EditGoBotLine(e); return 1;
    case CMD_EDIT_GO_BOT_MSG: EditGoBotMsg(e); return 1;
    case CMD_EDIT_GO_DOWN: EditGoDown(e); return 1;
    case CMD_EDIT_GO_EOL: EditGoEOL(e); return 1;
    case CMD_EDIT_GO_LEFT: EditGoLeft(e); return 1;
    case CMD_EDIT_GO_PGDN: EditGoPgDn(e); return 1;
    case CMD_EDIT_GO_PGUP: EditGoPgUp(e); return 1;
    case CMD_EDIT_GO_RIGHT: EditGoRight(e); return 1;
    case CMD_EDIT_GO_TOP_LINE: EditGoTopLine(e); return 1;
    case CMD_EDIT_GO_TOP_MSG: EditGoTopMsg(e); return 1;
    case CMD_EDIT_GO_UP: EditGoUp(e); return 1;
    case CMD_EDIT_GO_WORD_LEFT: EditGoWordLeft(e); return 1;
    case CMD_EDIT_GO_WORD_RIGHT: EditGoWordRight(e); return 1;
    case CMD_EDIT_NEWLINE: EditNewline(e); return 1;
    case CMD_EDIT_QUIT_NOW: EditQuitNow(e); return 1;
    case CMD_EDIT_SAVE_FILE: EditSaveFile(e); return 1;
    case CMD_EDIT_SAVE_MSG: EditSaveMsg(e); return 1;
    default: break;
  }
  // The editor's other commands come later; their keys are taken and do
  // nothing yet. The four codes without a command, and any code outside the
  // table, only play a macro bound to them.
  const bool in_table = (code >= CMD_EDIT_ABORT && code <= CMD_EDIT_UNDELETE && code != CMD_EDIT_SPARE1 &&
                         code != CMD_EDIT_SPARE2 && code != CMD_EDIT_SPARE3 && code != 0xFF13) ||
                        code == CMD_EDIT_ZAP_QUOTES || code == CMD_EDIT_NOOP;
  if (in_table) return 1;
  const kkey key = static_cast<kkey>(code);
  if (RunMacro(key, KC_EDITOR)) return 1;
  if ((key & 0xFF) && RunMacro(static_cast<kkey>(key & 0xFF), KC_EDITOR)) return 1;
  return 0;
}
