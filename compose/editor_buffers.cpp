// The editor's delete buffer (deleted lines that can be brought back), the
// block anchor and the paste buffer. Both buffers outlive one editing and
// are freed when the program ends.
#include <cstring>

#include "compose/internal_editor.h"
#include "foundation/util/func_track.h"
#include "message/line_list.h"
#include "message/quote_rule.h"
#include "message/reader_msg.h"
#include "services/event_sounds.h"

using namespace line_type;

Line* delete_buffer = nullptr;
Line* paste_buffer = nullptr;

namespace {

int32_t text_len(const Line* l) { return l && l->txt ? static_cast<int32_t>(std::strlen(l->txt)) : 0; }

// Empty or white space only.
bool blank_text(const Line* l) {
  for (const char* p = l->txt ? l->txt : ""; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n') return false;
  return true;
}

// Takes `line` out of its list; its neighbours are linked to each other.
void unlink_line(Line* line) {
  if (line->prev) line->prev->next = line->next;
  if (line->next) line->next->prev = line->prev;
  line->prev = line->next = nullptr;
}

// A copy of `line` for the paste buffer or the text: its text, colour,
// type bits (`keep_block` decides about the anchor mark) and kludge.
Line* copy_of(const Line* line, bool keep_block) {
  Line* c = AddLineAt(nullptr, line->txt ? line->txt : "", 0);
  c->color = line->color;
  c->type = keep_block ? line->type : (line->type & ~LINE_BLOCK);
  c->kludge = line->kludge;
  return c;
}

// Frees a list of lines linked by `next` from `first` on.
void free_forward(Line* first) {
  if (!first) return;
  first->prev = nullptr;
  FreeLines(first);
}

// The row must not lie below the lines above the cursor line: the window
// shows the text from the line `row` lines above it.
void fit_row(IEclass& e) {
  int32_t above = 0;
  for (const Line* l = e.currline->prev; l && above < e.row - e.minrow; l = l->prev) ++above;
  if (e.row > e.minrow + above) e.row = e.minrow + above;
}

}  // namespace

// ---- the delete buffer -------------------------------------------------------

void Editdeleteline(IEclass& e, bool repeat) {
  FuncTrackScope track("Editdeleteline");
  for (;;) {
    Line* gone = e.currline;
    if (repeat && !((gone->type & LINE_QUOT) || IsQuote(gone->txt) || blank_text(gone))) break;
    const bool was_last = gone->next == nullptr;
    Line* next = gone->next;
    Line* prev = gone->prev;
    unlink_line(gone);
    if (!next) {
      // The text never runs out of lines: an empty one takes the place.
      next = e.insertlinebelow(nullptr, "");
      if (prev) InsertLine(next, prev, 1);
    }
    e.currline = next;
    if (e.msg && e.msg->line_list == gone) e.msg->line_list = next;
    // A deleted anchor is no anchor: brought back, it would make two.
    gone->type &= ~LINE_BLOCK;
    gone->prev = delete_buffer;
    if (delete_buffer) delete_buffer->next = gone;
    delete_buffer = gone;
    if (!repeat || was_last) break;
  }
  if (e.col + 1 > text_len(e.currline)) EditGoEOL(e);
  e.refresh(e.currline, e.row);
}

void EditDelLine(IEclass& e) {
  e.cursoroff();
  Editdeleteline(e, false);
}

void EditUnDelete(IEclass& e) {
  FuncTrackScope track("EditUnDelete");
  if (!delete_buffer) return;
  Line* back = delete_buffer;
  delete_buffer = back->prev;
  if (delete_buffer) delete_buffer->next = nullptr;
  back->prev = back->next = nullptr;
  InsertLine(back, e.currline, -1);
  if (e.msg && e.msg->line_list == e.currline) e.msg->line_list = back;
  e.currline = back;
  e.setlinetype(back);
  if (text_len(back) < e.col + 1) EditGoEOL(e);
  e.refresh(e.currline, e.row);
}

void ZapQuoteBelow(IEclass& e) {
  FuncTrackScope track("ZapQuoteBelow");
  Editdeleteline(e, true);
  EditNewline(e);
  EditGoUp(e);
}

void Edittrimdeletebuf(int32_t count) {
  if (count <= 0) {
    Editfreedeletebuf();
    return;
  }
  Line* keep = delete_buffer;
  for (int32_t i = 1; keep && i < count; ++i) keep = keep->prev;
  if (!keep || !keep->prev) return;
  Line* older = keep->prev;
  keep->prev = nullptr;
  older->next = nullptr;
  // The older lines run by `prev`: free them one by one.
  while (older) {
    Line* next_older = older->prev;
    older->prev = older->next = nullptr;
    DeleteLine(older);
    older = next_older;
  }
}

void Editfreedeletebuf() {
  while (delete_buffer) {
    Line* older = delete_buffer->prev;
    delete_buffer->prev = delete_buffer->next = nullptr;
    DeleteLine(delete_buffer);
    delete_buffer = older;
  }
}

void Editfreepastebuf() {
  free_forward(paste_buffer);
  paste_buffer = nullptr;
}

void Editfreebuffers() {
  Editfreedeletebuf();
  Editfreepastebuf();
}

void EditClearDeleteBuf(IEclass&) {
  Editfreedeletebuf();
  PlayEventSound(kEventJobDone);
}

void EditClearPasteBuf(IEclass&) {
  Editfreepastebuf();
  PlayEventSound(kEventJobDone);
}

// ---- the block ---------------------------------------------------------------

Line* Editfindanchor(IEclass& e) {
  for (Line* l = e.findfirstline(); l; l = l->next)
    if (l->type & LINE_BLOCK) return l;
  return nullptr;
}

bool Editfindblock(IEclass& e, Line** first, Line** last) {
  Line* anchor = Editfindanchor(e);
  if (!anchor) return false;
  // Whichever end comes first: walk both ways from the cursor at once, so
  // the cost is the block's length, not the text's.
  Line* up = e.currline;
  Line* down = e.currline;
  while (up != anchor && down != anchor) {
    if (up) up = up->prev;
    if (down) down = down->next;
    if (!up && !down) return false;
  }
  if (up == anchor) {
    *first = anchor;
    *last = e.currline;
  } else {
    *first = e.currline;
    *last = anchor;
  }
  return true;
}

void EditBlockAnchor(IEclass& e) {
  FuncTrackScope track("EditBlockAnchor");
  Line* anchor = Editfindanchor(e);
  if (anchor) {
    anchor->type &= ~LINE_BLOCK;
    if (anchor != e.currline) {
      e.currline->type |= LINE_BLOCK;
      e.refresh(e.findtopline(), e.minrow);
    }
    Editfreepastebuf();
  } else {
    e.currline->type |= LINE_BLOCK;
  }
  e.displine(e.currline, e.row);
}

void EditBlockCopy(IEclass& e) {
  FuncTrackScope track("EditBlockCopy");
  Line *first = nullptr, *last = nullptr;
  if (!Editfindblock(e, &first, &last)) return;
  Editfreepastebuf();
  Line* tail = nullptr;
  for (Line* l = first;; l = l->next) {
    Line* c = copy_of(l, true);
    if (tail)
      InsertLine(c, tail, 1);
    else
      paste_buffer = c;
    tail = c;
    if (l == last) break;
  }
}

void EditBlockCut(IEclass& e) {
  FuncTrackScope track("EditBlockCut");
  Line *first = nullptr, *last = nullptr;
  if (!Editfindblock(e, &first, &last)) return;
  int32_t count = 1;
  for (const Line* l = first; l != last; l = l->next) ++count;
  // The rows the block's ends stand on: the cursor is one of them.
  const int32_t first_row = e.currline == last ? e.row - (count - 1) : e.row;
  const int32_t last_row = first_row + count - 1;

  Line* before = first->prev;
  Line* after = last->next;
  if (before) before->next = after;
  if (after) after->prev = before;
  first->prev = nullptr;
  last->next = nullptr;
  Editfreepastebuf();
  paste_buffer = first;

  int32_t new_row;
  if (after) {
    e.currline = after;
    new_row = last_row + 1;
  } else if (before) {
    e.currline = before;
    new_row = first_row - 1;
  } else {
    e.currline = e.insertlinebelow(nullptr, "\n");
    new_row = e.minrow;
  }
  if (e.msg) e.msg->line_list = e.findfirstline();
  e.col = e.mincol;
  if (new_row >= e.minrow && new_row <= e.maxrow) {
    e.row = first_row < e.minrow ? e.minrow : first_row;
    fit_row(e);
    e.refresh(e.findtopline(), e.minrow);
  } else {
    e.row = e.minrow;
    e.refresh(e.currline, e.minrow);
  }
  e.thisrow = e.countrow(e.currline);
}

void EditBlockPaste(IEclass& e) {
  FuncTrackScope track("EditBlockPaste");
  if (!paste_buffer) return;
  Line* first_copy = nullptr;
  for (const Line* l = paste_buffer; l; l = l->next) {
    Line* c = copy_of(l, false);
    InsertLine(c, e.currline, -1);
    if (!first_copy) first_copy = c;
  }
  if (e.msg && e.msg->line_list == e.currline) e.msg->line_list = first_copy;
  e.currline = first_copy;
  e.col = e.mincol;
  e.refresh(e.findtopline(), e.minrow);
}
