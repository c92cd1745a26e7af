// The prompts, menus and message windows that posting and the editor use
// from the reader: the Yes/No questions, the header entry loop with its
// editing menu, the save menu, and the header and body views that show the
// message being written.
//
// These are thin stand-ins of the reader's own until they land on this
// branch; the names and results are the reader's. Only the items on the
// road of writing a message act; the others show and do nothing yet.
#pragma once

#include <cstdint>

class KMnu;
struct ReaderMsg;

// " Quit Kestro? ": 2048 for Yes, else 0.
int32_t AskQuit(KMnu& menu);
// " Drop This Msg? " (starting on Yes when the drop-default setting is not
// 0): 1 for Yes.
int32_t AskDropMsg(KMnu& menu);
// " Send via ZoneGate? ": 1 for Yes.
int32_t AskZoneGate(KMnu& menu);
// " Delete Original? ": 1 for Yes.
int32_t AskDeleteOriginal(KMnu& menu);
// " This area is READ ONLY! " and " Write msg anyway? ": 1 for Yes; when the
// configuration does not allow it at all, 0 after ten seconds or a key.
int32_t AskReadOnly(KMnu& menu);
// The information `text` and " Change this msg? ": 1 for Yes.
int32_t AskChangeMsg(KMnu& menu, const char* text);
// A question of posting that has no text of its own in the language
// table: `explanation` in the information window and `question`: 1 for Yes.
int32_t AskPostingQuestion(KMnu& menu, const char* explanation, const char* question);

// The save menu after editing: 114 save, 2048 drop, 512 continue writing,
// 116 view the message.
int32_t SaveMsgMenu(KMnu& menu, ReaderMsg& msg);

// The header entry of a new, changed, forwarded or replied message: the
// header form first (when the editor settings ask for it for this kind),
// then the editing menu. 512 edit the text, 0 save without editing, 2048
// drop.
int32_t EditHeaderMenu(KMnu& menu, int32_t mode, ReaderMsg& msg);

// The header view showing `msg` of the current area, painted now.
void ShowHeaderView(ReaderMsg& msg);
// The window handle of the header view (opened when needed).
int32_t HeaderViewWindow();
// The body view showing `msg` from its visible line `top`, painted now.
void ShowBodyView(ReaderMsg& msg, int32_t top);
// Lets the user scroll the body view until a key that is no scroll key.
void ViewBody(ReaderMsg& msg);
