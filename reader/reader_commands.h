// The reader commands that other parts of the program build: the rest of
// the message and view commands, the area selection screen, search, marks,
// delete/copy/move/forward, the lister, writing and printing, nodelist
// look-ups, file requests and the start-up scan. Until each is built, its
// body in reader_commands_stub.cpp stands in: it changes nothing and lets
// the reader show the message again (redisplay).
#pragma once

#include <cstdint>

struct ReaderMsg;

// Commands on the message and the view.
void GotoMsgNo();
void ChangeMsgAttrs();
void DecMargin();
void IncMargin();
void ToggleHexDump();
void ToggleMark();
void ToggleBookmark();
void ToggleHidden();
void ToggleKludges();
void ToggleHiddenKludges();
void ToggleQuotes();
void ToggleRot13();
void ToggleScrollBar();
void ToggleRealMsgno();
void CycleTwitMode();
void Shell();
// Touches the netmail-scan semaphore; `tell` shows it to the user.
void TouchNetscan(int tell);
void TouchSemaphore();
// Runs external utility `number` on the message; the result becomes the
// reader's redisplay flag.
int RunExternUtil(ReaderMsg& msg, int number);
void UUDecodeMsg();
void MakeUserList();
void QuoteInArea();
void CommentInArea();
// The confirmation receipt of a first-read netmail that asks for one.
void ConfirmReceipt();

// The area selection screen as a picker: the chosen area's id, or -1 when
// none was chosen (the id under the bar then goes into *area_id).
int32_t PickArea(const char* title, int32_t row, uint32_t* area_id);
// The scan of the areas at start-up (the counts of every area that is no
// separator). Sets startup_scanned.
void StartupScan();

// Search (a hit sets *top to the line to show first and *repaint).
void FindHeaderText(ReaderMsg& msg, int32_t* top, int32_t* repaint);
void FindHeader(ReaderMsg& msg, int32_t* top, int32_t* repaint);
// The marking menu.
void MarkMsgsCmd();
// Delete, copy/move/forward, the twit filter's delete. TwitDeleteMsg
// deletes the message without asking; 1 when the reader is to load the
// message now at the position (deleted, or passed over in the direction of
// the last move when it could not be deleted), 0 when it stays.
void DelMsgsCmd();
void CopyMsgsCmd();
int TwitDeleteMsg(ReaderMsg& msg);
// The message lister.
void ListerCmd();
// Writing or printing, and the quote buffer.
void WriteMsgs(ReaderMsg& msg);
void WriteQuoteBuffer(ReaderMsg& msg);
// Nodelist look-up of the destination (which 0) or the origin (1).
void LookupNodeInfo(ReaderMsg& msg, const char* text, int which);
// The file request of the files a message names.
void FileRequest(ReaderMsg& msg);
