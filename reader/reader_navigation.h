// The reader's moves between the messages of the current area: by one, to
// the ends, along reply links, to the bookmark, and in and out of the
// read-marked and personal-mail modes. Each sets the reader's direction;
// one that moves changes the driver's current position (the reader then
// loads that message), one that finds nothing sounds the error beep and
// sets redisplay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KMsg;
struct ReaderMsg;

// Moves the current position of AA by `step` (+1 while it is below the
// number of messages, -1 while it is above 1). The new position, or 0 when
// it cannot move.
uint32_t StepMsg(int step);

// The move of the next and previous commands: to the next marked (or
// personal) message in those modes, else by one; at the end of the area
// " Goto Next Area? ", whose Yes goes to the area selection.
void GotoMsgDir();
void NextMsg();
void PrevMsg();
void FirstMsg();
void LastMsg();
void GotoFirstReply();
void GotoNextReply();
void GotoReplyTo();
// To the bookmark, which becomes the message just left.
void GotoBookmark();
// Personal-mail mode on or off when the area has personal mail, else the
// read-marked mode when it has marks; on, it moves to the next such
// message unless the current one is one.
void ToggleReadMode();
// The replies of the message: none sounds the error beep; one is taken at
// once; several are offered in the " Replies " list.
void PickReply();

// The first reply of `msg`, else the first other reply slot that is set,
// else its next-reply link; 0 when it has none.
uint32_t FindReplyLink(const KMsg& msg);

// The lines of the " Replies " list for the candidates of `msg` in the
// current area (each whose number is in the area: the reply slots, marked
// '+', then the next-reply link, marked '*'), with the position each one
// has in the area. Each line fits `columns` - 2 columns (the list's
// border): the From column shrinks, never below one character, and what
// still does not fit is cut.
struct ReplyCandidates {
  std::vector<std::string> lines;
  std::vector<uint32_t> positions;
};
ReplyCandidates ReplyCandidateLines(const ReaderMsg& msg, int32_t columns);
