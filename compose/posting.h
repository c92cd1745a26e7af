// Posting: the road from a reader command to a saved message. MakeMsg
// builds the new message in a record of its own, fills its header for the
// mode (new, reply, quote, comment, change, forward), runs the header entry,
// the edit step and the save step, links the saved reply into the thread of
// its original, and saves the message again in every area its "XC:" line
// names. The message goes into the current area AA; the reader's own area
// (reader_area_id, reader/reader_state.h) holds the original, and the two
// differ while a reply is written into another area.
#pragma once

#include <cstdint>
#include <vector>

class Area;
struct ReaderMsg;

// Set by the file-request command to post without header entry, editor and
// save menu.
extern int32_t unattended_post;

// The areas (positions in AREAS) the crosspost scan found, at most 512.
extern std::vector<uint32_t> crosspost_list;

// The line the editor starts on (also "@line" for an external editor), and
// the base the reader commands set before they start MakeMsg.
extern int32_t edit_start_line;
extern int32_t edit_line_offset;

// Composes, edits and saves one message (and its crossposts) in the current
// area AA, which is open with its settings; `original` is the reader's
// current message (also for a new message: the template and the tokens read
// it). Posting changes the original in memory and resets it at the end (the
// reader loads it again). On return the reader's area is current again.
void MakeMsg(int32_t mode, ReaderMsg& original);

// The number of the last message of the chain of first replies that starts
// at `original`, followed through the current area; 0 when a header of it
// cannot be loaded. A chain that comes back to a number it passed (a link
// loop another program wrote) ends at the message before the repeat.
uint32_t FindReplyChainEnd(const ReaderMsg& original);

// Names the message whose text was written in this posting and is not
// saved yet (null: none): a SIGTERM or SIGHUP while it is named keeps its
// text in the recovery file. The edit step names it once an editor ran.
void NoteUnsavedMessage(ReaderMsg* msg);

// The reader's header view shows `msg` of the current area, painted now.
void ShowPostingHeader(ReaderMsg& msg);
// The reader's body view shows `msg` from its visible line `top`.
void ShowPostingBody(ReaderMsg& msg, int32_t top);

// The edit step of a pass (template, editor, crosspost scan, save menu):
// reads and writes `quit` and `skip_editor`, fills crosspost_list.
void EditMsgBody(int32_t mode, int32_t& quit, bool& skip_editor, int32_t body_position, ReaderMsg& msg,
                 ReaderMsg& original, const ReaderMsg& header_copy);

// The save step: export character set, carbon copies, tearline and origin,
// control lines, fakenet and zone gate, and the save itself (KMSG_KEEP in
// change mode, else KMSG_NEW). Returns the driver's result.
[[nodiscard]] int SavePostedMsg(int32_t mode, ReaderMsg& msg);
