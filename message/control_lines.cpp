/*
 * Recognises the control lines of a message and hands their values to the group parsers.
 * ScanControlLines walks the list from its end to its start, classifies ^A lines through
 * ClassifyKludge and picks out tagline, tearline, origin and SEEN-BY by text and position. Because
 * of the direction the lowest tearline or origin line is the one taken, whereas of repeated
 * kludges the uppermost is parsed last. Addresses are settled after the loop, when MSGID and INTL
 * have been seen wherever they stood.
 */
#include "message/control_lines.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/body_colours.h"
#include "message/control_values.h"
#include "message/current_area.h"
#include "message/kludge_tables.h"
#include "message/line_list.h"
#include "message/reader_msg.h"

using namespace line_type;

unsigned char own_msg_mark = ' ';

// The blank that ends a word keeps longer names out: "KTR 3" matches "KTR ", but "KTRX 3" matches
// nothing.
const char* const OwnPidList[] = {"KTR ", "KTR2 ", "KTR3 ", "KTR386 ", "KTR/2 ", "KTRW32 ", "Kestro", nullptr};
const char* const OwnTearList[] = {"Kestro",    " KTR ",    " KTR2 ",    " KTR3 ",
                                   " KTR386 ",  " KTR/2 ",  " KTR/386 ", " KTRP16 ",
                                   " KTRP32 ",  " KTRW32 ", " KTR/W32 ", nullptr};

namespace {

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool begins_with_ignoring_case(std::string_view text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  // The view is not terminated at its end, so its length is tested before the comparison.
  return text.size() >= n && strnicmpw(prefix, text.data(), n) == 0;
}

template <size_t N>
void copy_field(char (&field)[N], const std::string& value) {
  kmsg_copy_field(field, N, value.data(), value.size());
}

std::string trimmed(const char* text) {
  std::string s = strskipws(text);
  strtrim(s);
  return s;
}

bool own_tearline(const char* text) {
  // The whole line is searched, dashes included: "--- KTR 2" contains " KTR ".
  for (const char* const* w = OwnTearList; *w; ++w)
    if (strifind(*w, text)) return true;
  return false;
}

}  // namespace

bool IsOwnPid(const char* value) {
  if (!value) return false;
  for (const char* const* w = OwnPidList; *w; ++w)
    if (begins_with_ignoring_case(value, *w)) return true;
  return false;
}

uint32_t ClassifyKludge(ReaderMsg& msg, Line* line, const char* text, int store, uint32_t mask) {
  const char* p = text ? text : "";
  // "RFC-Message-ID:" is the header behind its prefix; "RFC" alone is none.
  if (strnicmpw("RFC", p, 3) == 0 && std::strlen(p) >= 3) {
    p += 3;
    if (*p && !is_letter(static_cast<unsigned char>(*p))) ++p;
  }
  const char* end = p;
  while (*end && *end != ' ' && *end != ':') ++end;
  const std::string_view keyword(p, static_cast<size_t>(end - p));
  const char terminator = *end;
  if (keyword.empty()) return KLUDGE_NONE;

  uint32_t code = 0;
  // Code 0 means not found. The first table that knows the keyword decides, so a name in two
  // tables gets the code of the earlier one.
  if (mask & KLUDGE_GROUP_FTN) code = FindKludgeName(FtnKludges, keyword, terminator);
  if (!code && (mask & KLUDGE_GROUP_FTN_EXT)) code = FindKludgeName(FtnExtKludges, keyword, terminator);
  if (!code && (mask & KLUDGE_GROUP_RFC)) code = FindKludgeName(RfcHeaders, keyword, terminator);
  if (!code && (mask & KLUDGE_GROUP_MISC)) code = FindKludgeName(MiscKludges, keyword, terminator);
  if (code) {
    const char* value = terminator == ':' ? end + 1 : end;
    while (*value && static_cast<unsigned char>(*value) <= ' ') ++value;
    if (line) line->type |= LINE_KLUD;
    // The group bits of the code choose the parser; every group but RFC goes to StoreFtnKludge.
    if ((code & 0xF000) == KLUDGE_GROUP_RFC)
      StoreRfcHeader(msg, line, code, value, store);
    else
      StoreFtnKludge(msg, line, code, value, store);
    return code;
  }
  if (CFG) {
    // Configured names are tried after the tables, so they cannot hide a known kludge from its
    // parser. They match as prefixes: "AB" also catches "ABC:".
    for (const std::string& name : CFG->kludge_names) {
      if (!name.empty() && begins_with_ignoring_case(keyword, name.c_str())) {
        if (line) line->type |= LINE_KLUD;
        return KLUDGE_USER;
      }
    }
  }
  if ((mask & KLUDGE_GROUP_RFC) && terminator == ':' && begins_with_ignoring_case(keyword, "X-")) {
    if (line) line->type |= LINE_KLUD;
    return KLUDGE_X_HEADER;
  }
  return terminator == ':' ? KLUDGE_UNKNOWN_COLON : KLUDGE_NONE;
}

void ScanControlLines(ReaderMsg& msg, int store, Line* last) {
  if (store) own_msg_mark = ' ';
  const AreaSettings& settings = CurrentSettings();
  if (!last) last = LastLine(msg.line_list);
  bool have_tear = false;
  bool have_orig = false;
  bool have_tag = false;
  long tear_no = -1;
  long orig_no = -1;
  long number = 0;
  for (Line* line = last; line; line = line->prev, ++number) {
    const char* t = line->txt ? line->txt : "";
    if (t[0] == '\x01') {
      line->color = BodyColour(SLOT_KLUDGE);
      const uint32_t r = ClassifyKludge(msg, line, t + 1, store, KLUDGE_GROUP_ALL);
      // ClassifyKludge leaves such lines unmarked, so they get the hidden mark instead of the
      // kludge mark.
      if (r == KLUDGE_NONE || r == KLUDGE_UNKNOWN_COLON) line->type |= LINE_HIDD;
    } else {
      if (t[0] == 'A' && begins_with(t, "AREA:")) {
        line->color = BodyColour(SLOT_KLUDGE);
        line->type |= LINE_KLUD;
        const std::string id = trimmed(t + 5);
        // An echo id unknown to the area list leaves area_echoid as it was; `store` is not
        // consulted.
        if (Area* a = AREAS.area_by_echoid(id.c_str())) msg.area_echoid = a->driver->echo_id().c_str();
      }
      if (!(line->type & LINE_KLUD) && (t[0] == '.' || t[0] == '_' || t[0] == '-' || t[0] == ' ' || t[0] == 'S')) {
        // Lines are numbered from the bottom, the last being 0. A tagline counts only as the last
        // line or directly above the tearline or origin found: with the origin at 0 and the
        // tearline at 1, "... text" is accepted at 2.
        if ((begins_with(t, "...") || begins_with(t, "___")) && !have_tag &&
            (number == 0 || (have_tear && number == tear_no + 1) || (have_orig && number == orig_no + 1))) {
          have_tag = true;
          line->type |= LINE_TAGL;
          line->color = BodyColour(SLOT_TAGLINE);
          if (settings.tagon) copy_field(msg.tagline, trimmed(t + 3));
        } else if (begins_with(t, "---") && (t[3] == ' ' || t[3] == '\0')) {
          if (!have_tear) {
            have_tear = true;
            tear_no = number;
            line->type |= LINE_TEAR;
            line->color = BodyColour(SLOT_TEARLINE);
            copy_field(msg.tearline, trimmed(t + 3));
          }
          // Tearlines further up stay unmarked but are still searched for the program's own words.
          if (store && own_tearline(t)) own_msg_mark = OWN_MSG_MARK;
        } else if (begins_with(t, " * Origin: ") && !have_orig) {
          have_orig = true;
          orig_no = number;
          line->type |= LINE_ORIG;
          line->color = BodyColour(SLOT_ORIGIN);
          // The prefix " * Origin: " is 11 characters long. The next line was visited earlier in
          // the walk and is now taken as the rest of the origin, so an address broken over to it
          // reaches msg.origin.
          std::string origin = t + 11;
          Line* next = line->next;
          if (next && next->txt && next->txt[0] != '\x01' && !begins_with(next->txt, "SEEN-BY:")) {
            origin += next->txt;
            next->type |= LINE_ORIG;
            next->color = BodyColour(SLOT_ORIGIN);
          }
          copy_field(msg.origin, origin);
        } else if (begins_with(t, "SEEN-BY:")) {
          line->kludge = KLUD_SEENBY;
          line->color = BodyColour(SLOT_KLUDGE);
          line->type |= LINE_KLUD;
        }
      }
    }
    // A wrapped control line is hidden or shown as a whole.
    if (line->type & LINE_WRAP) {
      // The continuations were passed before this line, so its marks are carried forward to them;
      // or-ing keeps the marks they already have.
      const uint32_t bits = line->type & (LINE_HIDD | LINE_KLUD);
      for (Line* from = line; (from->type & LINE_WRAP) && from->next; from = from->next)
        from->next->type |= bits;
    }
  }
  // Without this a field would keep the text of an earlier scan.
  if (!have_tag) msg.tagline[0] = '\0';
  if (!have_tear) msg.tearline[0] = '\0';
  if (!have_orig) msg.origin[0] = '\0';
  if (!store) return;

  const Area* area = TextArea();
  // No area counts as kind 0, so a MSGID address is then taken as it is outside netmail.
  const uint32_t kind = area ? area->driver->area_kind : 0;
  if (msg.msgid_addr.net != 0 && (!(kind & AREA_NET) || msg.orig_stored.net == 0)) {
    // In netmail the header's origin is the one the mail was routed by; a
    // MSGID only stands in when the header has none.
    msg.orig_stored = msg.msgid_addr;
  } else if ((kind & AREA_ECHO) || msg.orig_stored.net == 0) {
    if (const char* open = std::strrchr(msg.origin, '(')) {
      // The last parenthesis is used because the text before it may hold others; "(net 1:2/3)" is
      // parsed from the digit 1.
      const char* digit = open;
      while (*digit && !std::isdigit(static_cast<unsigned char>(*digit))) ++digit;
      if (*digit) msg.orig_stored.reset_parse(digit);
    }
  }
  // Comes last because the origin's zone may have changed just above.
  if (msg.dest_stored.zone == 0) msg.dest_stored.zone = msg.orig_stored.zone;
}
