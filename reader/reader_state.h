// The state of the reader that its loop, its commands and the screens it
// starts share: the one current message, the flags through which a command
// tells the loop what to do next, and the areas the reader stands in.
#pragma once

#include <cstdint>

#include "config/command_codes.h"

struct ReaderMsg;

// The current message; owned by Reader while it runs, null otherwise.
extern ReaderMsg* reader_msg;

// The flags through which a command tells the reader loop what to do next,
// and what the loop keeps between the repaints of one message. The reader
// has one, `reader_flags`: the loop passes it to its own steps, and the
// commands, which take no arguments, set it where they stand. Kept in one
// object so a test or a newcomer finds all of the loop's state in one place.
struct ReaderFlags {
  // Set by the quit and leave commands: the reader ends.
  int32_t quit = 0;
  // Set when the current area is to be left (next or previous area, the area
  // selection, leaving); cleared each time a message is shown.
  int32_t area_change = 0;
  // Set by a command that leaves the message in place: it is painted again
  // without being loaded again. Cleared each time a message is shown.
  int32_t redisplay = 0;
  // The direction of the last move: +1 forward, -1 backward.
  int32_t direction = 1;
  // The command just fetched, and the one before the dispatch (read by the
  // twit filter of the next message).
  CmdCode last_cmd = 0;
  CmdCode prev_cmd = 0;
  // The body view's top line, kept across the repaints of one message.
  int32_t body_top = 0;
};
extern ReaderFlags reader_flags;

// The area the reader itself entered; it differs from current_area_id
// (message/current_area.h) while a reply is written into another area.
extern uint32_t reader_area_id;
// The area that was current before the last change of area (the area
// selection screen starts there).
extern uint32_t previous_area_id;

// The width the reader formats messages at: the display margin less the
// scroll-bar column.
int32_t DisplayWidth();

// The columns the scroll bar takes from the display: 0 with the scroll-bar
// setting 0, else 1.
int32_t ScrollBarColumns();
