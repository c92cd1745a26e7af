// The prompts with three to eleven choices: file exists, delete, next area,
// copy/move/forward, marked or current, write to, mark what. Each fills the
// caller's menu builder, runs it as a vertical menu at row 6, column 0 in
// the menu colours and turns the chosen item into the caller's result.
#pragma once

#include <cstdint>

class KMnu;
struct KMsg;

// What ActionMenu gives for each choice.
inline constexpr int32_t ACTION_COPY = 102;
inline constexpr int32_t ACTION_MOVE = 108;
inline constexpr int32_t ACTION_FORWARD = 103;

// The choices the menus start on next time, kept for the run: the
// copy/move/forward item (first Forward), the marked-or-current choice
// (1 marked, 0 current), the write-to item and the mark-what item (both
// first their first item).
extern int32_t ActionChoice;
extern int32_t MarkedOrCurrentChoice;
extern int32_t WriteToChoice;
extern int32_t MarkWhatChoice;

// " File Exists! ": 0 append, 1 overwrite, -1 to enter another name (or
// Esc).
int32_t FileExistsMenu(KMnu& menu);

// " Delete this msg? " (with the warning window for an unsent message not
// received, and "Don't ask" when `allow_dont_ask`): 1 Yes, 2 don't ask
// again, 0 No or Esc.
int32_t AskDeleteMsg(KMnu& menu, bool allow_dont_ask, const KMsg& msg);

// " Goto Next Area? " after the end-of-messages event; Right chooses Yes
// and Left No from anywhere in the menu. 1 for Yes, else 0.
int32_t AskNextArea(KMnu& menu);

// " Action ": ACTION_COPY, ACTION_MOVE or ACTION_FORWARD; -1 for Quit or
// Esc, after which the next run starts on Forward again.
int32_t ActionMenu(KMnu& menu);

// `title` over Marked and Current, with the number of marks of the current
// area in the status line. It starts on Marked for the mark-choice setting
// 1, on Current for 0, for -1 on Marked only while messages are marked, for
// any other value on the choice made last. 1 marked, 0 current, -1 quit or
// Esc.
int32_t MarkedOrCurrentMenu(KMnu& menu, const char* title);

// " Write To: ": 1 file, 2 printer, 5 file without header, 6 printer
// without header; -1 quit or Esc, after which the next run starts on the
// first item again.
int32_t WriteToMenu(KMnu& menu);

// " Mark What? ": the chosen item's tag, 100 to 110 (remembered); -1 on Esc
// (the remembered item stays).
int32_t MarkWhatMenu(KMnu& menu);
