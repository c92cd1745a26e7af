// The twit filter: messages from (or to) configured twits, or with a
// configured twit subject, and what the area's twit mode does with them.
#pragma once

struct ReaderMsg;

// Twit results.
enum : int { TWIT_NONE = 0, TWIT_SHOW = 1, TWIT_BLANK = 2, TWIT_SKIP = 3, TWIT_KILL = 5 };

// Checks `msg` against the twit names (first: from the entry's address
// with its name, or any name when it has none; then, with the twit-to
// setting, to it) and, when no name matched, against the twit subjects
// (empty ones ignored; case-insensitive substrings). Sets *to_twit when a
// name matched the recipient, *subject_twit when a subject matched. The
// result by the current area's twit mode: TWIT_NONE for no match, else
// Blank gives TWIT_BLANK, Kill TWIT_KILL, Ignore and Skip TWIT_SKIP (Skip
// shows mail to the user: TWIT_SHOW), Show and any other mode TWIT_SHOW.
int CheckTwit(const ReaderMsg& msg, int* to_twit, int* subject_twit);
