// The reader commands that write a message, and the posting services the
// save and header menus use. The commands are in post_commands.cpp; the
// services are posting's (compose/text_services.h, compose/header_editor.h,
// compose/file_list.h, compose/control_writer.h). The reader reaches them
// through the table of reader/writing_entries.h, which
// InstallWritingEntries fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class KMsgHeaderView;
struct ReaderMsg;

// The commands that start the editor on the current message (AA and
// reader_msg): change it, write a new one, reply, reply with quotes,
// comment.
void ChangeMsg();
void NewMsg();
void ReplyMsg();
void QuoteMsg();
void CommentMsg();
// Set by a command that makes another area current for an answer (the file
// request): the answer then writes there and the reader's area stays the
// one it stands in.
extern bool answering_elsewhere;

// The header form over `view`'s message in posting mode `mode`: 1 when the
// user cancelled it (or the program is quitting), 0 when it was accepted.
int EditMsgHeader(int mode, KMsgHeaderView& view);
// Rebuilds the file list of an attach, request or update-request message
// from `subject` (a buffer of `size` bytes) and rewrites the subject.
void SubjectToFileList(ReaderMsg& msg, char* subject, size_t size);
// Sets msg.origin from the origin text and the address prefix; returns it.
const char* BuildOriginText(ReaderMsg& msg, const char* origin, const char* prefix);

// ---- posting's services that the reader's own commands use ----
// (ConfirmReceipt, RunExternUtil), through the writing entries.

// Writes a message with posting mode `mode` from `original` (101: the
// confirmation receipt of a netmail).
void MakeMsg(int32_t mode, ReaderMsg& original);
// `text` with its @-tokens replaced once by values of `current`, `source`,
// the current area and the area of `area_id` (mode 256: a command line).
std::string ExpandTokens(int mode, std::string_view text, const ReaderMsg& current, const ReaderMsg& source,
                         uint32_t area_id);
// Replaces the raw text of `msg` by the text file `file`; false, leaving
// the message as it is, when the file does not open.
bool LoadMsgTextFile(ReaderMsg& msg, const char* file);

// Fills the reader's writing entries (reader/writing_entries.h) with the
// commands and services above. Start-up calls it once; tests that run the
// reader's writing commands call it too.
void InstallWritingEntries();
