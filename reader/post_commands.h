// The reader commands that write a message: a new one, a reply, a quoting
// reply, a comment to the original's addressee, and a change of the current
// message. Each runs posting (MakeMsg) in the current area on the reader's
// current message `current` and comes back to the reader's area; the reader
// loads its message again afterwards.
#pragma once

struct ReaderMsg;

void NewMsg(ReaderMsg& current);
void ReplyMsg(ReaderMsg& current);
void QuoteMsg(ReaderMsg& current);
void CommentMsg(ReaderMsg& current);
void ChangeMsg(ReaderMsg& current);
