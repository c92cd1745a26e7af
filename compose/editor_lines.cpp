// The editor's line primitives and its wrap engine.
#include <cstring>
#include <string>

#include "compose/internal_editor.h"
#include "foundation/util/mem_alloc.h"
#include "message/line_list.h"
#include "message/quote_rule.h"

using namespace line_type;

namespace {

int32_t text_len(const Line* l) { return l && l->txt ? static_cast<int32_t>(std::strlen(l->txt)) : 0; }

bool has_newline(const Line* l) { return l && l->txt && std::strchr(l->txt, '\n') != nullptr; }

void set_text(Line* l, const std::string& text) { SetLineText(l, text.c_str()); }

}  // namespace

// The limit covers the whole text, its '\n' included, since wrap compares it with text_len. A null
// line gets text_margin.
int32_t IEclass::margin_of(const Line* line) const {
  return (line && (line->type & LINE_QUOT)) ? quote_margin : text_margin;
}

// Works out the hidden, kludge and quote bits anew and leaves the other type bits alone. The quote
// test comes first, so a text that passes it is never marked hidden. Run this after a change of
// text, because margin_of goes by the quote bit.
void IEclass::setlinetype(Line* line) {
  if (!line) {
    rangecheck("__line == NULL", 0, 0, __FILE__, __LINE__, false);
    return;
  }
  if (!line->txt) {
    rangecheck("__line->text == NULL", 0, 0, __FILE__, __LINE__, false);
    return;
  }
  line->type &= ~(LINE_HIDD | LINE_KLUD | LINE_QUOT);
  if (IsQuote(line->txt))
    line->type |= LINE_QUOT;
  else if (line->txt[0] == '\x01')
    line->type |= LINE_HIDD;
}

// Takes the address of the pointer because the realloc may move the text. The three extra bytes
// hold the character, a possible blank and the terminator: "ab" with 'c' at 2 becomes "abc " in 5
// bytes. A position past the end is reported and changes nothing.
void IEclass::strinsert(char** text, char c, int32_t p) {
  const int32_t len = static_cast<int32_t>(std::strlen(*text));
  if (p > len) {
    rangecheck("__position > _length", p, len, __FILE__, __LINE__, true);
    return;
  }
  char* t = static_cast<char*>(mem_realloc(*text, static_cast<size_t>(len) + 3, __FILE__, __LINE__));
  std::memmove(t + p + 1, t + p, static_cast<size_t>(len - p) + 1);
  t[p] = c;
  // A character typed at the very end of a text gets a blank behind it: the
  // line keeps the blank that parts its last word from the next line's.
  if (p == len && c != ' ') {
    t[len + 1] = ' ';
    t[len + 2] = '\0';
  }
  *text = t;
}

void IEclass::strdelete(char* text, int32_t p) {
  const int32_t len = static_cast<int32_t>(std::strlen(text));
  if (p >= len) {
    rangecheck("__position >= _length", p, len, __FILE__, __LINE__, true);
    return;
  }
  // The count takes the terminator along: for "abc" at 1, two bytes move, the 'c' and the '\0'.
  std::memmove(text + p, text + p + 1, static_cast<size_t>(len - p));
}

// With a null `line` the new line stays unlinked and is the caller's to place. Its type starts at
// 0, so wrap runs setlinetype on it afterwards.
Line* IEclass::insertlinebelow(Line* line, const char* text) {
  Line* l = AddLineAt(nullptr, text ? text : "", 0);
  l->type = 0;
  if (line) InsertLine(l, line, 1);
  return l;
}

void IEclass::insertchar(char c) {
  const int32_t len = text_len(currline);
  if (insert_mode) {
    OwnLineText(currline);
    strinsert(&currline->txt, c, col);
  } else {
    if (col > len) {
      rangecheck("col > _currline_len", col, len, __FILE__, __LINE__, true);
      return;
    }
    // Overwriting spares the '\n': there, and at the end of the text, the character is inserted
    // instead, so a hard line end survives.
    if (col < len && currline->txt[col] != '\n')
      currline->txt[col] = c;
    else {
      OwnLineText(currline);
      strinsert(&currline->txt, c, col);
    }
  }
  // The type must be current before the wrap, which picks its margin by it, and col must already
  // stand behind the new character so that the wrap can carry the cursor along with it.
  setlinetype(currline);
  ++col;
  wrapins(&currline, &col, &row, true);
  if (col > maxcol) {
    if (currline->next) {
      currline = currline->next;
      col = mincol;
      ++thisrow;
      if (row >= maxrow) {
        scroll(minrow, maxrow, 1);
        row = maxrow;
        displine(currline, row);
      } else {
        ++row;
      }
    } else {
      col = maxcol;
    }
  }
  gotorowcol(col, row);
}

Line* IEclass::wrapins(Line** line, int32_t* c, int32_t* r, bool display) { return wrap(line, c, r, display); }
Line* IEclass::wrapdel(Line** line, int32_t* c, int32_t* r, bool display) { return wrap(line, c, r, display); }

// Splits each line longer than its margin and pushes the tail down, going on until a hard-ended
// line is followed by one that fits. The caller's line, column and row are updated to follow the
// cursor's text. Returns the last line inserted, or the cursor line when none was.
Line* IEclass::wrap(Line** pline, int32_t* pcol, int32_t* prow, bool display) {
  if (!pline) {
    rangecheck("__currline == NULL", 0, 0, __FILE__, __LINE__, false);
    return nullptr;
  }
  if (!*pline) {
    rangecheck("*__currline == NULL", 0, 0, __FILE__, __LINE__, false);
    return nullptr;
  }
  Line* const cursor_line = *pline;
  Line* created = cursor_line;
  Line* line = cursor_line;
  Line* last_worked = cursor_line;
  int32_t last_worked_row = *prow;
  int32_t running = *prow;
  int32_t col = *pcol;
  bool first = true;
  bool moved = false;
  bool into_soft = false;
  const auto visible = [&](int32_t r) { return display && r >= minrow && r <= maxrow; };

  while (line) {
    const int32_t margin = margin_of(line);
    const int32_t len = text_len(line);
    // With a margin of 1 the split could fall at 0, leaving the whole text as the tail and the
    // loop without progress.
    if (len > margin && margin > 1) {
      char prefix_buf[kMaxQuotePrefix + 1] = {};
      if (line->type & LINE_QUOT) GetQuotePrefix(line->txt, prefix_buf);
      std::string prefix = prefix_buf;
      // A prefix that leaves no room for text would be carried onto every
      // new line for ever: such a line wraps without it.
      if (static_cast<int32_t>(prefix.size()) >= margin - 1) prefix.clear();
      const int32_t plen = static_cast<int32_t>(prefix.size());
      const char* t = line->txt;
      int32_t split;
      if (t[margin - 1] == ' ') {
        split = margin;
      } else {
        int32_t ws = margin - 1;
        while (ws > 0 && t[ws - 1] != ' ') --ws;
        bool only_blanks = true;
        for (int32_t i = 0; i < ws; ++i)
          if (t[i] != ' ') only_blanks = false;
        // Normally the cut falls behind the last blank before the margin: "hello world\n" at
        // margin 10 gives split 6, so "hello " stays and "world\n" moves. Where the only blanks
        // are leading ones or the end of the quote prefix, cutting there would move no text out of
        // the way, so the word itself is cut at margin - 1.
        split = (ws == 0 || ws == plen || only_blanks) ? margin - 1 : ws;
      }
      const std::string tail = t + split;
      if (tail.find('\n') != std::string::npos) {
        Line* n = insertlinebelow(line, (prefix + tail).c_str());
        setlinetype(n);
        created = n;
        if (visible(running) && running < maxrow) {
          scroll(running + 1, maxrow, -1);
          if (text_len(n) <= maxcol + 1) displine(n, running + 1);
        }
      } else {
        // A soft tail flows into the next line, but not into a quote, and at the end of the text
        // there is nothing to flow into; both cases get an empty line first.
        if (!line->next || (line->next->type & LINE_QUOT)) {
          created = insertlinebelow(line, "");
          if (visible(running) && running < maxrow) scroll(running + 1, maxrow, -1);
        }
        Line* n = line->next;
        set_text(n, prefix + tail + n->txt);
        setlinetype(n);
        into_soft = true;
        if (visible(running + 1) && text_len(n) <= maxcol + 1) displine(n, running + 1);
      }
      std::string head(line->txt, static_cast<size_t>(split));
      // A split quote ends hard, with its trailing blanks dropped, while a plain line stays soft
      // and keeps the blank before the cut.
      if (plen > 0) {
        while (!head.empty() && head.back() == ' ') head.pop_back();
        head += '\n';
      }
      set_text(line, head);
      setlinetype(line);
      if (visible(running)) displine(line, running);
      // Only a cut in the cursor's own line can move the cursor. With split 6, column 8 becomes 2
      // on the next line, or 5 behind a prefix of 3 characters.
      if (first && col >= split) {
        moved = true;
        col = plen + col - split;
      }
    }
    last_worked = line;
    last_worked_row = running;
    if (has_newline(line)) {
      if (line->next && text_len(line->next) > margin_of(line->next)) {
        line = line->next;
        ++running;
        first = false;
        continue;
      }
      break;
    }
    line = line->next;
    ++running;
    first = false;
  }

  Line* result_line = cursor_line;
  int32_t row = *prow;
  if (visible(row)) displine(cursor_line, row);
  if (into_soft && visible(last_worked_row)) displine(last_worked, last_worked_row);
  if (moved && cursor_line->next) {
    result_line = cursor_line->next;
    // This changes even when nothing is displayed, so a caller wrapping lines outside the text has
    // to restore thisrow, as ImportedLines::fit does.
    ++thisrow;
    if (row >= maxrow) {
      if (display) {
        scroll(minrow, maxrow, 1);
        displine(result_line, maxrow);
      }
      row = maxrow;
    } else {
      ++row;
    }
  }
  *pline = result_line;
  *pcol = col;
  *prow = row;
  return created;
}

Line* IEclass::findfirstline() { return FirstLine(currline); }

int32_t IEclass::countrow(const Line* line) {
  int32_t n = 0;
  for (const Line* l = line ? line->prev : nullptr; l; l = l->prev) ++n;
  return n;
}

// Steps back from the cursor line by its distance from the top of the window, stopping early at
// the first line of the text.
Line* IEclass::findtopline() {
  Line* l = currline;
  for (int32_t i = row - minrow; i > 0 && l && l->prev; --i) l = l->prev;
  return l;
}

// A null argument means the cursor line. Only an empty text or a lone '\n' counts as blank; a line
// of spaces does not.
bool IEclass::isblankline(const Line* line) {
  const Line* l = line ? line : currline;
  if (!l || !l->txt) return true;
  return l->txt[0] == '\0' || std::strcmp(l->txt, "\n") == 0;
}
