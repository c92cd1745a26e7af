// Searching messages: the search string (options, then terms), the test of
// one message's fields and visible body lines, and the reader's two find
// commands, which step through the area to the next message that matches.
// Marking by a search string (message_marks.h) tests messages the same way.
//
// Every message is read with the area's own load operations (never the
// reader's LoadMessage): a search marks nothing received, counts no
// reading and writes no header.
//
// A message is first read without building its display lines and its raw
// text and header fields are tested; only a message that could match is
// formatted and tested line by line. A message whose display form cannot
// differ from its raw bytes in a way that makes a term appear (no byte
// from 0x80 up, no tab, no escape byte, no quoted-printable marker, and
// translation tables that keep plain ASCII as it is) and whose raw form
// holds no term cannot match in its display form either: it is passed
// over (or, with '!', matches) unformatted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/text_search.h"

class Area;
struct ReaderMsg;

// Field bits of a search and of a message's match bits.
inline constexpr uint32_t SEARCH_FROM = 1;
inline constexpr uint32_t SEARCH_TO = 2;
inline constexpr uint32_t SEARCH_SUBJECT = 4;
inline constexpr uint32_t SEARCH_BODY = 8;
inline constexpr uint32_t SEARCH_HEADER = SEARCH_FROM | SEARCH_TO | SEARCH_SUBJECT;

// A parsed and compiled search string.
struct SearchQuery {
  bool negate = false;     // '!': a message that does not match
  bool backward = false;   // '-': towards the first message
  bool with_case = false;  // '=': compare with case
  uint32_t mask = 0;       // the fields to test
  std::string rest;        // the string after its option characters
  std::vector<bm_search> terms;  // at most 10, none empty

  // Parses `text` for a search of the fields `mask`: leading option
  // characters "!-+<>:=" in any order, then terms split at every '|', ';'
  // and '&' (empty ones dropped, blanks kept, at most 10, each cut to 64
  // characters). '<', '>' and ':' make the header fields only those given,
  // the body bit of `mask` kept. A `literal` text is one term as it
  // stands, without options (a user name such as "-=Mike=-").
  static SearchQuery parse(const char* text, uint32_t mask, bool literal = false);

  // True when any term occurs in the n bytes of `text` (SearchTerms).
  bool any_in(const char* text, size_t n) const;
  bool any_in(const char* text) const;
};

// Tests the formatted message `msg` against the query: the match bits of
// the fields of its mask (the from field is the name of an RFC From line
// when the message has one, the to field likewise; the body is every line
// of the visible-line index). With `highlight`, every matching body line
// gets LINE_HIGH and msg.hit_line the index of the first (-1 when none);
// msg.hit_flags gets the bits.
uint32_t MatchMessage(const SearchQuery& q, ReaderMsg& msg, bool highlight);

// Whether the display form of `msg`, loaded without its lines, might hold a
// term in a field of the query's mask (see the top of this file).
bool RawCouldMatch(const SearchQuery& q, const ReaderMsg& msg);

// The outcome of SearchMessage.
enum class SearchResult { kNotLoaded, kNoMatch, kMatch };

// Loads message `msgno` of `area` into `msg` and tests it: formatted at
// `width` when it could match (or when `always_format`), else left without
// lines. With '!' a message matches when no field does. `highlight` as for
// MatchMessage.
SearchResult SearchMessage(Area& area, ReaderMsg& msg, uint32_t msgno, int width, const SearchQuery& q,
                           bool highlight, bool always_format = false);

// The find: from the current position of the current area (AA), forward or
// backward by the string's options, the first message that matches the
// string in the fields of `mask` other than the one found last (a search
// never stops on the message it started from) and that the twit filter
// would not skip. On a hit the message is left loaded, formatted and
// highlighted in `msg`, its position made current, and 1 returned; at the
// end of the area or on Esc the start position is current again and 0 is
// returned (the event "SearchFailed" plays).
int FindString(ReaderMsg& msg, const char* text, uint32_t mask);

// While true (always, but in tests that compare), the raw test passes
// messages over unformatted; false formats every message.
extern bool search_raw_pretest;

// The number of the message found last (kept for the run).
extern uint32_t last_found_msgno;
