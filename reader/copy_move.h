// Copying, moving and forwarding messages into another area (or the same
// one): the reader's command on the current or the marked messages.
//
// Nothing is lost on the way: a message is copied from a load that holds
// all of it (a message that does not load, or whose text the loader cut at
// its size cap, is neither copied nor moved; its mark stays), and a moved
// message is deleted from its area only after the target's save wrote it.
// A stop between the two leaves a copy in both areas, never in neither.
// A copy stores the source's bytes (with an AREA line naming the source
// when the source asks for one) and no reply links.
#pragma once

#include <cstdint>

struct ReaderMsg;

// The forward's choice of FWD control lines, read by posting: 1 when the
// forwarded message gets them.
extern int32_t fwd_kludges;

// What CopyMsgs did: the number of messages written into the target.
struct CopyResult {
  int action = -1;    // ACTION_COPY, ACTION_MOVE, ACTION_FORWARD, or -1 when nothing ran
  int written = 0;    // messages saved into the target
  int deleted = 0;    // messages deleted from the source (moves)
};

// The copy, move and forward command on `msg`, the message at the current
// position of the current area (AA), or on the marked messages. The source
// stays current and open, its position on the message after the last one
// moved away (or before it at the end).
CopyResult CopyMsgs(ReaderMsg& msg);
