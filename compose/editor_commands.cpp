// The editor's command dispatch and its commands of moving, editing,
// joining and ending; the buffers and the files have their own sources
// (editor_buffers.cpp, editor_import.cpp, editor_file.cpp).
#include <algorithm>
#include <cstring>
#include <string>

#include "compose/header_editor.h"
#include "compose/internal_editor.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/quote_rule.h"
#include "message/reader_msg.h"
#include "reader/msg_header_view.h"
#include "reader/nodelist_lookup.h"
#include "services/event_sounds.h"
#include "services/prompts.h"
#include "services/shell_command.h"

using namespace line_type;

namespace {

// A missing line or missing text counts as length 0. The newline of a hard line is counted:
// "abc\n" gives 4, with the newline at column 3.
int32_t text_len(const Line* l) { return l && l->txt ? static_cast<int32_t>(std::strlen(l->txt)) : 0; }

// The cursor stands on the newline of a hard line or past the text.
bool at_line_end(const IEclass& e) {
  const int32_t len = text_len(e.currline);
  // A line without text has length 0, so the length test settles it before txt is read.
  return e.col >= len || e.currline->txt[e.col] == '\n';
}

// Tells a hard line, which ends a paragraph line with '\n', from a soft one that was wrapped and
// goes on in the next line.
bool has_newline(const Line* l) { return l && l->txt && std::strchr(l->txt, '\n') != nullptr; }

// Letters, digits and some bytes from 0x80 up count; blanks, punctuation and the newline do not,
// so word loops stop at them. The parameter is unsigned because a negative char would miss the
// upper ranges; callers cast first.
bool is_word_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return (c >= 0x80 && c <= 0x9B) || c == 0x9D || (c >= 0x9F && c <= 0xA5) || c == 0xE1;
}

// After a vertical move: the cursor on the line end when the line is shorter.
void clamp_to_line(IEclass& e) {
  // A column the line still has is kept: on "abc\n" column 3 stays, while column 9 moves back to
  // 3.
  if (text_len(e.currline) < e.col + 1) EditGoEOL(e);
}

}  // namespace

void EditGoBegLine(IEclass& e) { e.col = e.mincol; }

// The end is the last character, not the place behind it: the newline of a hard line, the closing
// blank of a soft one. "abc\n" gives column 3, an empty line column 0.
void EditGoEOL(IEclass& e) {
  const int32_t len = text_len(e.currline);
  e.col = len > 0 ? len - 1 : 0;
  if (e.col > e.maxcol) e.col = e.maxcol;
}

// currline, thisrow and row have to move together: thisrow counts lines in the text, row counts
// rows in the window. On the first line nothing changes. The column is kept unless the new line is
// too short for it.
void EditGoUp(IEclass& e) {
  if (e.row < e.minrow) e.rangecheck("row < minrow", e.row, e.minrow, __FILE__, __LINE__, true);
  if (e.row > e.maxrow) e.rangecheck("row > maxrow", e.row, e.maxrow, __FILE__, __LINE__, true);
  if (!e.currline->prev) return;
  e.currline = e.currline->prev;
  --e.thisrow;
  // On the top row the cursor row stays and the window moves instead: the text scrolls by one and
  // the new line is drawn into the freed row.
  if (e.row <= e.minrow) {
    e.scroll(e.minrow, e.maxrow, -1);
    e.displine(e.currline, e.minrow);
  } else {
    --e.row;
  }
  clamp_to_line(e);
}

// Mirror of EditGoUp: thisrow goes up by one on each move, row only while it is above maxrow; on
// the last row the text scrolls and the new line is drawn there.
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
  // From the first column the cursor goes on at the end of the line above. EditGoUp keeps the
  // column, so EditGoEOL has to follow it. On the first line nothing moves.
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
  // The newline is the last place on a hard line; from there, or from maxcol, the step goes to the
  // start of the next line. A soft line has no newline, so the cursor can first stand just behind
  // its last character. At the end of the last line it stays.
  if (e.col == e.maxcol || at_line_end(e)) {
    if (!e.currline->next) return;
    EditGoDown(e);
    e.col = e.mincol;
    return;
  }
  ++e.col;
}

// Goes back over blanks and punctuation, then over the word before them, to its first letter. In
// "foo, bar" column 7 leads to 5, and 5 leads to 0. From column 0 it only moves to the end of the
// line above.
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

// From inside a word it passes the rest of the word and what separates it from the next; from a
// separator it passes only the separators. In "foo, bar" column 0 leads to 5, and so does 3.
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
  // The loops stop on a newline, so only a line without one is run through to its length. The
  // cursor then goes to the start of the next line or, on the last line, to the last character.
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

// Only the cursor moves within the window, so nothing is redrawn; thisrow is counted down with row
// to keep the two in step.
void EditGoTopLine(IEclass& e) {
  while (e.row > e.minrow && e.currline->prev) {
    e.currline = e.currline->prev;
    --e.thisrow;
    --e.row;
  }
  e.row = e.minrow;
  e.col = e.mincol;
}

// When the text ends above maxrow, the cursor stops on the last line and row stays at that line's
// row.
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
  // thisrow counts from 0 at the first line of the text; the other moves only add to it or take
  // from it, so it is set afresh here.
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

// Walks from the cursor to the line on the top row, then up to maxrow lines further back for the
// new top. With maxrow 20 and enough lines above, the old top line is seen again on row 20.
void EditGoPgUp(IEclass& e) {
  if (!e.currline->prev) {
    EditGoTopMsg(e);
    return;
  }
  Line* top = e.currline;
  int32_t up = 0;
  for (int32_t i = e.row - e.minrow; i > 0; --i) {
    if (!top->prev) {
      // There must be a line for each row above the cursor. When the list ends too early, the move
      // is given up before currline, row or thisrow has changed.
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
    // The window already starts at the first line: only the cursor goes there, past the lines
    // counted in up, and no redraw is needed.
    e.thisrow -= up;
    e.currline = top;
    e.row = e.minrow;
  }
  clamp_to_line(e);
}

// thisrow is counted in two parts: down to the last row, then from the new top to the cursor. With
// maxrow 20, row 5 and thisrow 35 it goes to 50, which becomes the top line, and then to 55, again
// on row 5.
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
    // Near the end of the text there may be fewer lines below the new top than the cursor had
    // above it; the row then follows the lines really passed.
    e.row = e.minrow + moved;
  } else {
    // The last line is already in the window, so the cursor just goes down to it and nothing is
    // redrawn.
    e.currline = bottom;
    e.row = r;
  }
  clamp_to_line(e);
}

// Splits the line at the cursor: the head gets a newline, the rest becomes a new line below.
// Inside a quote the rest gets the quote prefix again: with the prefix "> ", "> one two\n" split
// at column 6 gives "> one \n" and "> two\n".
void EditNewline(IEclass& e) {
  Line* line = e.currline;
  const int32_t len = text_len(line);
  // The column may lie behind the text; both pieces are cut at it, so it must not go past the
  // terminating zero.
  if (e.col > len) e.col = len;
  char prefix[kMaxQuotePrefix + 1] = {};
  if (IsQuote(line->txt)) {
    const int32_t plen = static_cast<int32_t>(GetQuotePrefix(line->txt, prefix));
    // No prefix is repeated when nothing follows the cursor, so Enter at the end of a quote opens
    // a plain line, nor when the cursor stands within the prefix itself, as the rest then still
    // carries part of it.
    if (e.col >= len || line->txt[e.col] == '\n' || e.col < plen) prefix[0] = '\0';
  }
  // Both pieces are copied out before SetLineText replaces the text they are read from.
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
  // The rows from the new line on move down by one to make room for it; on the last row there is
  // nothing below to move.
  if (e.row < e.maxrow) e.scroll(e.row, e.maxrow, -1);
  // The repeated prefix can make the new line longer than the part it was cut from, so it goes
  // through the wrap, which gets the cursor by address and may move it.
  e.wrapdel(&e.currline, &e.col, &e.row, true);
}

// Removes the character at the cursor and, when that was the last one of the line, joins the next
// line to it. On "abc\n" column 3 takes the newline away and the next line's text follows "abc".
void EditDelChar(IEclass& e) {
  Line* line = e.currline;
  const int32_t old_len = text_len(line);
  if (e.col < old_len) e.strdelete(line->txt, e.col);
  // Tested with the length before the deletion. A column behind the text deletes nothing but still
  // joins; EditReflow relies on this for soft lines.
  if (e.col + 1 >= old_len && line->next) {
    Line* next = line->next;
    const char* add = next->txt ? next->txt : "";
    const bool quote = IsQuote(add);
    // A quote joined to text loses its prefix, which would otherwise stand in the middle of the
    // line. At column 0 the next line becomes the whole line, so there it keeps its prefix and
    // blanks.
    if (quote && e.col != 0) {
      char prefix[kMaxQuotePrefix + 1];
      size_t span = 0;
      QuoteRule::Current().prefix(add, prefix, &span);
      add += span;
    }
    if (!(quote && e.col == 0))
      while (*add == ' ') ++add;
    // add points into the next line's text, so the joined copy has to be made before that line is
    // deleted. No blank is put between the two: "one" and "two" give "onetwo".
    std::string joined = std::string(line->txt) + add;
    SetLineText(line, joined.c_str());
    DeleteLine(next);
  }
  e.setlinetype(line);
  e.wrapdel(&e.currline, &e.col, &e.row, true);
  // A join takes a line out of the window, so everything from the cursor row down is drawn again.
  e.refresh(e.currline, e.row);
}

void EditDelLeft(IEclass& e) {
  // At the very start of the text EditGoLeft would not move, and EditDelChar would then remove the
  // character under the cursor instead of one to its left.
  if (e.col == e.mincol && !e.currline->prev) return;
  EditGoLeft(e);
  EditDelChar(e);
}

// What stands left of the cursor decides: a run of blanks goes alone, a word goes with the blanks
// before it, any other character goes singly. "foo bar" at column 7 becomes "foo". At column 0 the
// line is joined to the one above.
void EditDelLtWord(IEclass& e) {
  FuncTrackScope track("EditDelLtWord");
  if (e.col == 0) {
    EditDelLeft(e);
    return;
  }
  char* t = e.currline->txt;
  const int32_t len = text_len(e.currline);
  const int32_t at = std::min(e.col, len);
  if (at == 0) {
    EditDelLeft(e);
    return;
  }
  const unsigned char left = static_cast<unsigned char>(t[at - 1]);
  int32_t from = at;
  if (left == ' ') {
    while (from > 0 && t[from - 1] == ' ') --from;
  } else if (!is_word_char(left)) {
    EditDelLeft(e);
    return;
  } else {
    while (from > 0 && is_word_char(static_cast<unsigned char>(t[from - 1]))) --from;
    while (from > 0 && t[from - 1] == ' ') --from;
  }
  // The extra byte carries the terminating zero along. The text only gets shorter, so it can be
  // moved within its own buffer.
  std::memmove(t + from, t + at, static_cast<size_t>(len - at) + 1);
  e.col = from;
  e.setlinetype(e.currline);
  e.wrapdel(&e.currline, &e.col, &e.row, true);
  e.displine(e.currline, e.row);
}

// A word goes with the blanks behind it: "foo bar\n" at column 0 becomes "bar\n". Blanks go as a
// run, any other character singly. The newline is neither blank nor word character, so the loops
// stop before it and the line end is kept.
void EditDelRtWord(IEclass& e) {
  FuncTrackScope track("EditDelRtWord");
  char* t = e.currline->txt;
  const int32_t len = text_len(e.currline);
  const int32_t at = e.col;
  // On the last character, the newline or past the text: the next line
  // joins, as Del does there.
  if (at + 1 >= len || t[at + 1] == '\n' || t[at] == '\n') {
    EditDelChar(e);
    return;
  }
  const unsigned char c = static_cast<unsigned char>(t[at]);
  int32_t end = at;
  if (c == ' ') {
    while (end < len && t[end] == ' ') ++end;
  } else if (!is_word_char(c)) {
    EditDelChar(e);
    return;
  } else {
    while (end < len && is_word_char(static_cast<unsigned char>(t[end]))) ++end;
    while (end < len && t[end] == ' ') ++end;
  }
  std::memmove(t + at, t + end, static_cast<size_t>(len - end) + 1);
  e.setlinetype(e.currline);
  e.wrapdel(&e.currline, &e.col, &e.row, true);
  e.displine(e.currline, e.row);
}

void EditDeleteEOL(IEclass& e) {
  FuncTrackScope track("EditDeleteEOL");
  Line* line = e.currline;
  const int32_t len = text_len(line);
  const int32_t at = std::min(e.col, len);
  std::string head(line->txt, static_cast<size_t>(at));
  // A hard line stays hard, so the next line does not run into it: "abc def\n" cut at column 3
  // gives "abc\n". When the cursor stood behind the newline, the head already has it and gets no
  // second one.
  if (has_newline(line) && (head.empty() || head.back() != '\n')) head += '\n';
  SetLineText(line, head.c_str());
  e.setlinetype(line);
  e.displine(line, e.row);
}

void EditCopyAboveChar(IEclass& e) {
  FuncTrackScope track("EditCopyAboveChar");
  char c = ' ';
  const Line* above = e.currline->prev;
  // On the first line, or where the line above has ended, a blank is inserted in place of a
  // character.
  if (above && above->txt && e.col < text_len(above) && above->txt[e.col] != '\n') c = above->txt[e.col];
  e.insertchar(c);
}

void EditDupLine(IEclass& e) {
  FuncTrackScope track("EditDupLine");
  Line* copy = e.insertlinebelow(e.currline, e.currline->txt);
  copy->color = e.currline->color;
  // One anchor only: the copy never carries the block mark.
  copy->type = e.currline->type & ~LINE_BLOCK;
  copy->kludge = e.currline->kludge;
  // The copy is drawn before the cursor moves, because EditGoDown draws a line only when it has to
  // scroll.
  e.refresh(e.currline, e.row);
  EditGoDown(e);
}

void EditTab(IEclass& e) {
  FuncTrackScope track("EditTab");
  // At least 1, since the column is divided by it below; without a configuration the width is 4.
  const int32_t width = std::max<int32_t>(1, CFG ? CFG->tab_width : 4);
  // One step; false when it left the cursor where it was (the end of the
  // last line, the right edge), where going on would never reach a stop.
  const auto step = [&e]() {
    const Line* line = e.currline;
    const int32_t col = e.col;
    if (e.insert_mode) {
      e.insertchar(' ');
    } else {
      // Overwrite mode only walks over existing text. It stops on the newline, where EditGoRight
      // would go to the next line.
      if (e.col < text_len(e.currline) && e.currline->txt[e.col] == '\n') return false;
      EditGoRight(e);
    }
    // A wrap may carry the cursor to another line at the same column, so a changed line counts as
    // progress too.
    return e.currline != line || e.col != col;
  };
  // On a stop one step is taken first, or the loop would end at once. With width 4, column 4 goes
  // to 8 and column 6 also goes to 8.
  if (e.col % width == 0 && !step()) return;
  while (e.col % width != 0)
    if (!step()) return;
}

namespace {

// how above 0 gives upper case, below 0 lower case, and 0 turns the case round. The byte is
// changed in place and the cursor stays; on the newline or behind the text nothing happens.
void change_case(IEclass& e, int how) {
  char* t = e.currline->txt;
  if (e.col >= text_len(e.currline) || t[e.col] == '\n') return;
  const unsigned char c = static_cast<unsigned char>(t[e.col]);
  unsigned char to = c;
  if (how > 0)
    to = toupper_nat(c);
  else if (how < 0)
    to = tolower_nat(c);
  else
    to = isupper_nat(c) ? tolower_nat(c) : toupper_nat(c);
  t[e.col] = static_cast<char>(to);
}

}  // namespace

void EditToUpper(IEclass& e) { change_case(e, 1); }
void EditToLower(IEclass& e) { change_case(e, -1); }
void EditToggleCase(IEclass& e) { change_case(e, 0); }

void EditToggleInsert(IEclass& e) {
  e.insert_mode = e.insert_mode ? 0 : 1;
  e.dispins();
}

namespace {

// Lines the reflow never joins, to or from.
constexpr uint32_t kNeverJoined = LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD | LINE_TAGL;

// The quote prefix of a line as the reflow compares it: "" for a line that
// is no quote.
std::string prefix_of(const char* text) {
  char prefix[kMaxQuotePrefix + 1] = {};
  if (text && IsQuote(text)) GetQuotePrefix(text, prefix);
  return prefix;
}

// Lengths are compared first, so prefixes that differ only by a blank do not match, while "ab> "
// and "AB> " do.
bool same_prefix_no_case(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower_nat(static_cast<unsigned char>(a[i])) != tolower_nat(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Looks only at the next line: it must have text, be of a joinable type and carry the same prefix.
// A null prefix stands for plain text, so a quote and the reply under it are not mixed. The type
// of the current line is for the caller to check.
bool Editcanjoin(IEclass& e, const char* prefix) {
  const Line* next = e.currline ? e.currline->next : nullptr;
  if (!next || !next->txt || e.isblankline(next)) return false;
  if (next->type & kNeverJoined) return false;
  return same_prefix_no_case(prefix_of(next->txt), prefix ? prefix : "");
}

// Passes blank lines, then draws the following lines into the current one until Editcanjoin
// refuses. The cursor ends a line below, so repeating the command works through the text paragraph
// by paragraph.
void EditReflow(IEclass& e) {
  FuncTrackScope track("EditReflow");
  while (e.isblankline(e.currline) && e.currline->next) EditGoDown(e);

  Line* line = e.currline;
  // A tearline, origin, control line or tagline is no paragraph: left as
  // it is, nothing is joined to it (its leading blank stays too).
  if (line->type & kNeverJoined) {
    e.displine(line, e.row);
    EditGoDown(e);
    return;
  }
  char prefix[kMaxQuotePrefix + 1] = {};
  size_t span = 0;
  if (IsQuote(line->txt)) QuoteRule::Current().prefix(line->txt, prefix, &span);
  {
    const char* rest = line->txt + span;
    while (*rest == ' ') ++rest;
    // The prefix is kept as it stands in the text and only the blanks behind it go; in a line that
    // is no quote span is 0, and "  one\n" becomes "one\n".
    const std::string tidy = std::string(line->txt, span) + rest;
    if (tidy != line->txt) {
      SetLineText(line, tidy.c_str());
      e.setlinetype(line);
      // The text has just become shorter, so the column is brought back onto it; the inner max
      // keeps it at 0 for an empty line.
      e.col = std::min(e.col, std::max(0, text_len(line) - 1));
      e.displine(line, e.row);
    }
  }

  // The wrap inside EditDelChar may move the cursor to another line, so currline is read anew each
  // time, while the prefix stays that of the paragraph's first line.
  while (Editcanjoin(e, prefix)) {
    Line* at = e.currline;
    if (has_newline(at)) {
      // The line end becomes one blank between the two texts.
      EditGoEOL(e);
      const char* t = e.currline->txt;
      // EditDelChar adds no blank when it joins, so one is put before the newline first: "one\n"
      // and "two" become "one two". A blank already there is not doubled.
      if (e.col == 0 || t[e.col - 1] != ' ') e.insertchar(' ');
      EditDelChar(e);
    } else {
      // A soft line goes on in the next one as it stands: a line that ends
      // in its blank keeps it, and a word the wrap cut (a long URL) grows
      // together again.
      e.col = text_len(at);
      EditDelChar(e);
    }
  }
  e.displine(e.currline, e.row);
  EditGoDown(e);
}

void EditSaveMsg(IEclass& e) { e.quit_code = EDIT_QUIT_SAVE; }

void EditExitMsg(IEclass& e) { e.quit_code = EDIT_QUIT_DROP; }

void EditAbort(IEclass& e) {
  e.cursoroff();
  KMnu menu;
  // When the user declines, quit_code stays as it was and editing goes on.
  if (AskDropMsg(menu)) e.quit_code = EDIT_QUIT_DROP;
}

// Two questions: the first decides whether to leave at all, and a no ends the command with
// quit_code untouched. The second chooses between dropping and saving, so declining to drop means
// the message is saved.
void EditAskExit(IEclass& e) {
  e.cursoroff();
  KMnu menu;
  kkbd.quit = AskQuit(menu);
  if (!kkbd.quit) return;
  KMnu drop;
  e.quit_code = AskDropMsg(drop) ? EDIT_QUIT_DROP : EDIT_QUIT_SAVE;
}

// Leaves without asking. The configuration chooses between saving and dropping, and without one
// the message is saved; keep_marker is set to 1 only on a drop.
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

// 0x400 is the mode in which Editsavefile puts the unfinished-message marker before the text.
void EditSaveFile(IEclass& e) { Editsavefile(e, 0x400); }

void EditHeader(IEclass& e) {
  FuncTrackScope track("EditHeader");
  // The form is drawn over the header window; the text stays on the screen.
  if (e.win_handle) win_unlink(e.win_handle);
  // Cleared so that the old handle is not used again once its window is unlinked; winopen below
  // sets the window up anew.
  e.win_handle = 0;
  // The header view is shared, so it is pointed at this message first if it still holds another.
  if (e.msg && header_view.msg != e.msg) header_view.set_msg(AA, e.msg);
  EditMsgHeader(e.msgmode, header_view);
  e.winopen();
  // Drawing starts from the line at the top of the window, not from the cursor's line, so the
  // scroll position is kept.
  e.refresh(e.findtopline(), e.minrow);
  e.dispins();
}

void EditDosShell(IEclass& e) {
  FuncTrackScope track("EditDosShell");
  e.cursoroff();
  RunShellCommand("", LangText(LANG_SHELL_BANNER), 7, 1, 1, 0);
  e.refresh(e.findtopline(), e.minrow);
  e.dispins();
}

void EditLookupCursor(IEclass& e) {
  if (!e.msg) return;
  // With the cursor behind the text the lookup gets an empty string, as the pointer then stands on
  // the terminating zero.
  const int32_t at = std::min(e.col, text_len(e.currline));
  LookupNodeInfo(*e.msg, e.currline->txt + at, 2);
}

void EditLookupDest(IEclass& e) {
  if (e.msg) LookupNodeInfo(*e.msg, "", 0);
}

void EditLookupOrig(IEclass& e) {
  if (e.msg) LookupNodeInfo(*e.msg, "", 1);
}

void EditKillSound(IEclass&) { PlayEventSound(kEventStopSound); }

// Returns 1 when a command or macro took the code and 0 when nothing did. Commands come first, so
// a macro bound to a code listed here is not reached.
int32_t Editdispatch(IEclass& e, uint32_t code) {
  switch (code) {
    case CMD_EDIT_ABORT: EditAbort(e); return 1;
    case CMD_EDIT_BLOCK_ANCHOR: EditBlockAnchor(e); return 1;
    case CMD_EDIT_ASK_EXIT: EditAskExit(e); return 1;
    case CMD_EDIT_CLEAR_DELETE_BUF: EditClearDeleteBuf(e); return 1;
    case CMD_EDIT_CLEAR_PASTE_BUF: EditClearPasteBuf(e); return 1;
    case CMD_EDIT_BLOCK_COPY: EditBlockCopy(e); return 1;
    case CMD_EDIT_COPY_ABOVE_CHAR: EditCopyAboveChar(e); return 1;
    case CMD_EDIT_BLOCK_CUT: EditBlockCut(e); return 1;
    case CMD_EDIT_DEL_CHAR: EditDelChar(e); return 1;
    case CMD_EDIT_DELETE_EOL: EditDeleteEOL(e); return 1;
    case CMD_EDIT_DEL_LEFT: EditDelLeft(e); return 1;
    case CMD_EDIT_DEL_LINE: EditDelLine(e); return 1;
    case CMD_EDIT_DEL_LT_WORD: EditDelLtWord(e); return 1;
    case CMD_EDIT_DEL_RT_WORD: EditDelRtWord(e); return 1;
    case CMD_EDIT_DOS_SHELL: EditDosShell(e); return 1;
    case CMD_EDIT_DUP_LINE: EditDupLine(e); return 1;
    case CMD_EDIT_EXIT_MSG: EditExitMsg(e); return 1;
    case CMD_EDIT_EXPORT_TEXT: EditExportText(e); return 1;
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
    case CMD_EDIT_HEADER: EditHeader(e); return 1;
    case CMD_EDIT_IMPORT_QUOTEBUF: EditImportQuotebuf(e); return 1;
    case CMD_EDIT_IMPORT_TEXT: EditImportText(e); return 1;
    case CMD_EDIT_LOAD_FILE: EditLoadFile(e); return 1;
    case CMD_EDIT_LOOKUP_CURSOR: EditLookupCursor(e); return 1;
    case CMD_EDIT_LOOKUP_DEST: EditLookupDest(e); return 1;
    case CMD_EDIT_LOOKUP_ORIG: EditLookupOrig(e); return 1;
    case CMD_EDIT_NEWLINE: EditNewline(e); return 1;
    case CMD_EDIT_BLOCK_PASTE: EditBlockPaste(e); return 1;
    case CMD_EDIT_QUIT_NOW: EditQuitNow(e); return 1;
    case CMD_EDIT_REFLOW: EditReflow(e); return 1;
    case CMD_EDIT_SAVE_FILE: EditSaveFile(e); return 1;
    case CMD_EDIT_SAVE_MSG: EditSaveMsg(e); return 1;
    case CMD_EDIT_STOP_SOUND: EditKillSound(e); return 1;
    case CMD_EDIT_SPELL_CHECK: EditSpellCheck(e); return 1;
    case CMD_EDIT_TAB: EditTab(e); return 1;
    case CMD_EDIT_TOGGLE_CASE: EditToggleCase(e); return 1;
    case CMD_EDIT_TOGGLE_INSERT: EditToggleInsert(e); return 1;
    case CMD_EDIT_TO_LOWER: EditToLower(e); return 1;
    case CMD_EDIT_TO_UPPER: EditToUpper(e); return 1;
    case CMD_EDIT_UNDELETE: EditUnDelete(e); return 1;
    case CMD_EDIT_ZAP_QUOTES: ZapQuoteBelow(e); return 1;
    // Counts as handled, so a key set to do nothing does not fall through to the macros.
    case CMD_EDIT_NOOP: return 1;
    default: break;
  }
  // The four codes without a command, and any code outside the table, only
  // play a macro bound to them.
  const kkey key = static_cast<kkey>(code);
  if (RunMacro(key, KC_EDITOR)) return 1;
  // Second try with the low byte alone, so code 0x1E61 also finds a macro bound to 0x61. A low
  // byte of 0 is no key to look for.
  if ((key & 0xFF) && RunMacro(static_cast<kkey>(key & 0xFF), KC_EDITOR)) return 1;
  return 0;
}
