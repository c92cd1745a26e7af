/*
 * Turns a search string into compiled terms and tests messages against them, one at a time, for
 * the find commands and for other callers. SearchMessage loads a message without display lines,
 * asks RawCouldMatch whether a match is possible, and formats it for MatchMessage only then; '!'
 * is applied last, to the resulting field bits. FindString repeats this from the current position
 * until a hit, Esc or the end of the area, and moves the current position only on a hit.
 * RawCouldMatch may say yes too often, but a wrong no would lose a match.
 */
#include "reader/message_search.h"

#include <cstring>
#include <string>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/func_track.h"
#include "message/area_settings.h"
#include "message/charset_xlat.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "message/twit_filter.h"
#include "reader/msg_body_view.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "reader/search_progress.h"
#include "services/event_sounds.h"
#include "services/info_windows.h"

using namespace line_type;

uint32_t last_found_msgno = 0;
bool search_raw_pretest = true;

namespace {

constexpr size_t kMaxTerms = 10;
constexpr int32_t kHelpSearch = 3006;
constexpr int32_t kSearchChars = 63;

// strchr also finds the terminating zero, so without the test of c the end of the string would
// count as an option and parsing would run past it.
bool is_option(char c) { return c && std::strchr("!-+<>:=", c) != nullptr; }
bool is_separator(char c) { return c == '|' || c == ';' || c == '&'; }

// Bytes whose display form may differ from themselves: everything from
// 0x80 up (translation, soft CRs), tabs and the escape bytes.
bool changes_on_display(unsigned char c) { return c >= 0x80 || c == 0x09 || c == 0x02 || c == 0x1D || c == 0x1B; }

bool has_changing_byte(const char* s) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
    if (changes_on_display(*p)) return true;
  return false;
}

// The markers that switch quoted-printable decoding on.
bool may_be_quoted_printable(const char* text) {
  // Static, so the two patterns are compiled once and not for each message tested.
  static const struct Markers {
    bm_search qp, latin;
    Markers() {
      bm_search_init(qp, "quoted-printable", true);
      bm_search_init(latin, "LATIN1QP", true);
    }
  } markers;
  // Quoted-printable codes start with '=', so a text without one has nothing to decode and the two
  // searches are spared.
  if (!std::strchr(text, '=')) return false;
  const size_t n = std::strlen(text);
  return bm_search_find(markers.qp, text, n) || bm_search_find(markers.latin, text, n);
}

const char* from_field(const ReaderMsg& m) { return m.realfrom[0] ? m.realfrom : m.from_name; }
const char* to_field(const ReaderMsg& m) { return m.realto[0] ? m.realto : m.to_name; }

}  // namespace

SearchQuery SearchQuery::parse(const char* text, uint32_t mask, bool literal) {
  SearchQuery q;
  q.mask = mask;
  const char* p = text ? text : "";
  uint32_t fields = 0;
  if (!literal) {
    // Stops at the first character that is no option; a '-' or '<' further on belongs to a term.
    // Of '-' and '+' the last one given wins.
    for (; is_option(*p); ++p) {
      switch (*p) {
        case '!': q.negate = true; break;
        case '-': q.backward = true; break;
        case '+': q.backward = false; break;
        case '<': fields |= SEARCH_FROM; break;
        case '>': fields |= SEARCH_TO; break;
        case ':': fields |= SEARCH_SUBJECT; break;
        case '=': q.with_case = true; break;
        default: break;
      }
    }
  }
  // For "<!Anna|Bob" with all four fields asked for, fields is 1 and the mask becomes 1 | 8 = 9:
  // the from field and the body, negated, with the terms "Anna" and "Bob".
  if (fields) q.mask = fields | (mask & SEARCH_BODY);
  q.rest = p;
  auto add = [&q](const std::string& term) {
    // Terms beyond the tenth are dropped silently. The options are complete by now, so '=' applies
    // to every term.
    if (term.empty() || q.terms.size() >= kMaxTerms) return;
    bm_search rec;
    bm_search_init(rec, term, !q.with_case);
    q.terms.push_back(rec);
  };
  if (literal) {
    add(q.rest);
    return q;
  }
  std::string term;
  for (const char* t = p; *t; ++t) {
    if (is_separator(*t)) {
      add(term);
      term.clear();
    } else {
      term += *t;
    }
  }
  // The last term has no separator behind it, so it is added here.
  add(term);
  return q;
}

bool SearchQuery::any_in(const char* text, size_t n) const {
  for (const bm_search& t : terms)
    if (bm_search_find(t, text, n)) return true;
  return false;
}

bool SearchQuery::any_in(const char* text) const { return text && any_in(text, std::strlen(text)); }

uint32_t MatchMessage(const SearchQuery& q, ReaderMsg& msg, bool highlight) {
  uint32_t bits = 0;
  if ((q.mask & SEARCH_FROM) && q.any_in(from_field(msg))) bits |= SEARCH_FROM;
  if ((q.mask & SEARCH_TO) && q.any_in(to_field(msg))) bits |= SEARCH_TO;
  if ((q.mask & SEARCH_SUBJECT) && q.any_in(msg.subject)) bits |= SEARCH_SUBJECT;
  if (highlight) msg.hit_line = -1;
  // A message loaded without its lines has no line index, so only its header fields are tested.
  if ((q.mask & SEARCH_BODY) && msg.line_index) {
    for (int32_t i = 0; i < msg.line_count; ++i) {
      Line* l = msg.line_index[i];
      if (!l || !l->txt || !q.any_in(l->txt)) continue;
      bits |= SEARCH_BODY;
      // Without highlighting one matching line settles the body bit; with it, the remaining lines
      // must be marked too.
      if (!highlight) break;
      l->type |= LINE_HIGH;
      if (msg.hit_line < 0) msg.hit_line = i;
    }
  }
  if (highlight) msg.hit_flags = bits;
  return bits;
}

bool RawCouldMatch(const SearchQuery& q, const ReaderMsg& msg) {
  // Without terms no field can match, so formatting would be wasted; with '!' such a query then
  // matches each message that loads.
  if (q.terms.empty()) return false;
  // A term across a blank or a quote mark may meet joined or requoted
  // display lines that the raw text never holds.
  for (const bm_search& t : q.terms)
    for (int32_t i = 0; i < t.length; ++i)
      if (t.pattern[i] == ' ' || t.pattern[i] == '>') return true;
  if (!XlatTablesKeepAscii()) return true;
  // The names of RFC header lines come from the text: it counts for the
  // header fields too.
  const char* text = msg.text ? msg.text : "";
  // The order puts the cheap reasons first. A changing byte or a quoted-printable marker is enough
  // for a yes, because the display lines may then hold text that the raw bytes do not show.
  if (has_changing_byte(text) || may_be_quoted_printable(text) || q.any_in(text)) return true;
  const char* fields[] = {msg.from_name, msg.to_name, msg.subject};
  const uint32_t bits[] = {SEARCH_FROM, SEARCH_TO, SEARCH_SUBJECT};
  for (int i = 0; i < 3; ++i) {
    if (!(q.mask & bits[i])) continue;
    if (has_changing_byte(fields[i]) || q.any_in(fields[i])) return true;
  }
  return false;
}

SearchResult SearchMessage(Area& area, ReaderMsg& msg, uint32_t msgno, int width, const SearchQuery& q,
                           bool highlight, bool always_format) {
  // Returns before the negation below, so '!' does not turn a message that failed to load into a
  // match.
  if (!AreaLoadMsg(area, msg, msgno, width, LOAD_TEXT_ONLY)) return SearchResult::kNotLoaded;
  uint32_t bits = 0;
  if (always_format || !search_raw_pretest || RawCouldMatch(q, msg)) {
    AreaFormatLoadedMsg(area, msg, width);
    bits = MatchMessage(q, msg, highlight);
  } else if (highlight) {
    // Clears what an earlier search may have left in msg, as MatchMessage is not run to do it.
    msg.hit_flags = 0;
    msg.hit_line = -1;
  }
  const bool match = q.negate ? bits == 0 : bits != 0;
  return match ? SearchResult::kMatch : SearchResult::kNoMatch;
}

int FindString(ReaderMsg& msg, const char* text, uint32_t mask) {
  FuncTrackScope track("FindString");
  if (!AA || AA->msgnos.count() == 0) return 0;
  Area& area = *AA;
  const SearchQuery q = SearchQuery::parse(text, mask);
  const uint32_t count = area.msgnos.count();
  uint32_t start = area.driver->lastread_index;
  if (start < 1 || start > count) start = 1;
  // The start message is tested like the others, but the comparison with this number keeps it from
  // being a hit.
  last_found_msgno = area.msgnos.at(start);
  static std::string title;
  title = std::string(LangText(LANG_STATUS_SEARCHING_FOR)) + " \"" + q.rest + "\" ";
  SearchProgress progress(title.c_str(), count);
  const int width = DisplayWidth();
  uint32_t pos = start;
  bool stopped = false;
  for (;;) {
    progress.show(LangText(LANG_STATUS_READING_MSG), pos, 0);
    const uint32_t number = area.msgnos.at(pos);
    const SearchResult r = SearchMessage(area, msg, number, width, q, true, false);
    if (r == SearchResult::kMatch && number != last_found_msgno) {
      // A match the loaded record lacks its lines for ('!' on a message
      // passed over raw) is formatted now, so it shows as the reader shows it.
      if (!msg.line_list && msg.text && msg.text[0]) {
        AreaFormatLoadedMsg(area, msg, width);
        MatchMessage(q, msg, true);
      }
      int to_twit = 0, subject_twit = 0;
      // A match the twit filter would skip is passed over and the search goes on from there.
      if (CheckTwit(msg, &to_twit, &subject_twit) != TWIT_SKIP) {
        PlayEventSound(kEventSearchSuccess);
        last_found_msgno = number;
        area.driver->lastread_index = pos;
        return 1;
      }
    }
    // Looked at after the message was tested, so a hit is returned even when Esc is already
    // waiting.
    if (progress.esc_waiting()) {
      stopped = true;
      break;
    }
    if (q.backward) {
      if (pos <= 1) break;
      --pos;
    } else {
      if (pos >= count) break;
      ++pos;
    }
  }
  PlayEventSound(kEventSearchFailed);
  area.driver->lastread_index = start;
  progress.close();
  // Played only when the search ran to the end of the area, not after Esc.
  if (!stopped) PlayEventSound(kEventWaitSound);
  return 0;
}

namespace {

void find_command(ReaderMsg& msg, int32_t* top, int32_t* repaint, LangId title, uint32_t mask) {
  *repaint = 0;
  if (!AA || AA->msgnos.count() == 0) return;
  *top = 0;
  AA->driver->default_attr.word[1] &= ~ATTR1_HEX;
  AreaSettings* s = SettingsOf(*AA);
  char buffer[kSearchChars + 1];
  // The area's own search string comes first and the general default serves when the area has no
  // settings. Longer text is cut to 63 characters, the size of the buffer less its terminating
  // zero.
  std::snprintf(buffer, sizeof buffer, "%s", s ? s->searchfor.c_str() : CFG->search_default.c_str());
  CFG->search_default = buffer;
  if (!InputString(buffer, kSearchChars, LangText(title), kHelpSearch)) {
    *repaint = 1;
    return;
  }
  // Stored before the search runs, so the text is offered again even when nothing is found.
  CFG->search_default = buffer;
  if (s) s->searchfor = buffer;
  // The body view opens near the first line that matched by itself.
  if (FindString(msg, buffer, mask)) *repaint = 1;
}

}  // namespace

void FindHeaderText(ReaderMsg& msg, int32_t* top, int32_t* repaint) {
  find_command(msg, top, repaint, LANG_SEARCH_ASK_TEXT, SEARCH_HEADER | SEARCH_BODY);
}

// With this mask the body bit is off and no option can add it, so body lines are not tested.
void FindHeader(ReaderMsg& msg, int32_t* top, int32_t* repaint) {
  find_command(msg, top, repaint, LANG_SEARCH_ASK_HEADER, SEARCH_HEADER);
}
