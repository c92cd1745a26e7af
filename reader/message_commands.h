// The reader's commands on the current message and on the view, and the
// small tools of the reader (shell, semaphores, uudecode, the user list).
// They work on the current area (AA) and the reader's message (reader_msg),
// and tell the reader loop through its flags (reader_state.h) whether the
// message is to be loaded again (redisplay clear) or only repainted.
// Their declarations for the loop are in reader_commands.h.
#pragma once

#include <cstdint>
#include <string>

struct ReaderMsg;

// Set while the message lister runs without its header view: the goto
// prompt then gets a window of its own at the top of the screen.
extern int32_t goto_prompt_window;

// The text the goto prompt shows for `msg` in an area of `count` messages:
// " Msg  :       of 10" (or " Msg# :" with real numbers) and the message's
// reply links as numbers or positions in the area (links outside it left
// out): " -n" for the message replied to, " +n" before the first reply,
// " n" before each other one, " *n" for the next reply.
std::string GotoPromptText(const ReaderMsg& msg);

// The target position of a text typed at the goto prompt in an area of
// `count` messages, or 0 when nothing moves: with real numbers shown a
// positive number is looked up as a message number; a negative one counts
// back from the end (-1 the last message but one).
uint32_t GotoTarget(const char* typed, uint32_t count, bool real_numbers);

// The attribute editor ChangeMsgAttrs runs (the attribute keys); tests put
// their own in its place.
extern void (*message_attribute_editor)(ReaderMsg& msg);

// Writes the user list of the current area into `path` (appended): one line
// per sender, "%-36.36s%24.24s\r\n" with the name turned last word first
// and the address of the sender's first message. Senders are told apart by
// their names, ignoring case; only headers are read. Esc stops it between
// messages. False when the file could not be opened (nothing written) or a
// line or the close failed (a full disk: the lines before it stay).
[[nodiscard]] bool WriteUserList(const char* path);

// The answer in another area (QuoteInArea with `comment` clear,
// CommentInArea with it set) from the area the reader entered: the target
// starts on the area's forward area, or the area the message's FWDAREA or
// AREA line names; the picker ">>Answer In Area: " asks unless `direct`
// (a reply that follows the message's AREA line). A private message or
// one from a netmail area is never taken into another area unasked: the
// picker then starts on that area. The answer runs in the target with the
// entered area's views, which is current again afterwards. A call made
// while an answer is being written (the answer's own redirect) does
// nothing, so the two never call each other without end.
void AnswerInArea(bool comment, bool direct);
// True while AnswerInArea is writing: the answer commands then write in
// the area in hand and follow no AREA line.
bool AnsweringInArea();
