// Deleting messages: one message with its neighbours' reply links
// repaired, the reader's delete command on the current or the marked
// messages, and the twit filter's delete.
//
// Reply links are repaired around a deleted message D with parent P (the
// message D replies to) and first reply C, in the thread as every format
// keeps it and in JAM's chain of siblings (each reply's next reply):
//   - D was P's first reply: P's first reply becomes C, or, without C, D's
//     next sibling; C replies to P, and D's next sibling goes behind the
//     last of C's siblings, so P's other replies stay in its chain;
//   - D was a later reply of P: P keeps its first reply, the sibling before
//     D gets D's next sibling, and C replies to no message;
// no chain names D afterwards. A link whose message does not load is left
// alone. The links change only after the delete was written.
#pragma once

#include <cstdint>

class Area;
struct ReaderMsg;

// Deletes message msg.msgno from `area` (the stored header is read again,
// so nothing of what the reader shows reaches the base), repairs the reply
// links around it, takes its number out of the area's number, marks and
// personal-mail lists, touches the netmail-scan semaphore for a *.MSG
// netmail area and updates the unread count. When it was the message at
// the current position, the position goes to the one before it (direction
// -1; at the first, the one after) or after it (any other direction; at the
// last, the one before). Afterwards msg.msgno is the number of the message
// at the current position (0 in an empty area). Returns 1 when deleted;
// 0 (nothing changed, the event "JobFailed" played) when the driver wrote
// nothing, and 0 silently for the number 0.
int DeleteMsg(Area& area, ReaderMsg& msg, int32_t direction);

// The delete command on `area` (the current area) for `msg` (the current
// message) or, when the user chooses so, the marked messages. Unsent
// messages are shown and asked for (with "Don't ask" for the marked ones).
// Deleted numbers leave the marks; every other mark stays, also after Esc
// or a No. Returns the number of messages deleted.
int DelMsgs(Area& area, ReaderMsg& msg);
