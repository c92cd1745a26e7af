// The marked messages of an area: the marking menu, marking by position,
// by search string and by reply thread, inverting and clearing, and the
// step to the next or previous marked (or personal) message. The marks
// are the current area's (AA->marks), sorted ascending without duplicates;
// every bulk change merges sorted runs in one pass, so marking, inverting
// and stepping cost a pass over the area's numbers at most, whatever its
// size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct KMsg;
struct ReaderMsg;

// Moves the current position of AA to the next (step +1) or previous (-1)
// message of the marks list (the personal-mail list in personal-mail
// mode) after or before `msg`'s number, compared unsigned; past the last
// (or before the first) it goes back to the last (or first) one. 1 when it
// moved; 0 when the list is empty, when `msg` is already its last (or
// first) number, or when that number is not in the area.
int StepMarked(int step, const KMsg& msg);

// The marking menu " Mark What? " for `msg`, the message at the current
// position of AA (the reader's, or the lister's highlighted one).
void MarkMsgs(ReaderMsg& msg);
// The reader's command: the menu on the current message, nothing in an
// empty area.
void MarkMsgsCmd();

// Marking by position in AA; each adds to the marks there are.
void MarkAll();    // the marks become the area's numbers
void MarkNew();    // the messages after the current position
void MarkOld();    // the messages before the current position
// The messages from the bookmark's position to the current one, both
// included, in either order; without a bookmark in the area, from the
// first message to the current one.
void MarkRange();
// Empties the marks and leaves read-marked mode.
void UnmarkAll();
// The marks become the messages that were not marked; no marks stay none.
// Leaves read-marked mode.
void InvertMarks();

// Marks the messages of AA that match `text` (the search strings of
// message_search.h) in the fields of the menu item: 100 your mail (`text`
// is a user name, taken as one term as it stands) and 101 the header, both
// from, to and subject; 102 also the body. 101 and 102 first let the user
// edit the marking string (cancelled: nothing is marked). Runs from the
// current position to the last message (or, with '-', the first); Esc
// stops it, and the marks made so far stay. Returns the number of
// messages marked.
uint32_t MarkBySearch(int tag, const char* text);

// Marks `msg` and the line of messages it replies to and the line of first
// replies below it, as far as each message's header loads and its link
// stays in the area. A link to a message already met ends that direction,
// so a cycle of links another program wrote ends too. Esc stops it.
// Returns the number of messages marked.
uint32_t MarkThread(const KMsg& msg);

// The marking string the input box starts with (kept for the run).
extern std::string marking_string;

// When `text` holds `token` at *pos (compared without regard to case) and
// the text with the token replaced by `value` fits the buffer of `size`
// bytes, replaces it there (the rest of the text moved), moves *pos past
// the value and returns 1. Otherwise, or when the result would not fit,
// leaves everything as it was and returns 0.
int ReplaceToken(char* text, size_t size, size_t* pos, const char* token, const char* value);
