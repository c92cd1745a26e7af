// The area selection screen: the full-screen list of every configured area
// with its counts, a bar on the current line, the counts of the area under
// the bar on the status line, typed search and jump by number, and the area
// work started from it (scans, personal-mail scans, heat and zap, the shell,
// the marks file). The same screen, opened lower on the screen with a title
// of its own, picks the target area of copies, moves, forwards, answers and
// file requests.
#pragma once

#include <cstdint>
#include <string>

struct list_browser;

// The title texts the callers give (language defaults).
// ">>Pick New Area: ", ">>Answer In Area: ", ">>Copy To Area: ",
// ">>Move To Area: ", ">>Forward To Area: ", ">>Filerequest In Area: ".

// Runs the screen with `title` from screen row `row` (0: the main area
// selection, which alone polls the semaphore files while idle; any other
// row: a picker, on which Esc cancels). The bar starts on the area whose id
// is in `*area_id` (the first area when none has it); on the main selection
// with the next-unread setting on it moves on to the first area with
// unread mail from there.
//
// Returns the id of the area chosen with Enter. After a cancel (Esc on a
// picker, Alt-A) the id of the area under the bar is stored in `*area_id`
// and -1 is returned. The quit question answered Yes and the leave command
// (also the inactivity time-out) give -1 with the keyboard's quit flag set
// (2048, respectively 1): the caller then ends the program.
int32_t PickArea(const char* title, int32_t row, uint32_t* area_id);

// Repaints the page of the open screen after its areas were scanned and
// sorted from outside (the semaphore poll): the areas are numbered again and
// the bar stays on the area it was on. Nothing while the screen is closed.
void RepaintAreaList();

// Forgets the kept windows of the screen without restoring what lies under
// them (at shutdown).
void FreeAreaListWindows();

// The running numbers of the areas in list order (separators get 0 and take
// no number); filled when the screen opens and after every sort.
void NumberAreas();
int32_t AreaNumber(uint32_t index);

// The open screen's record, null while it is closed.
extern list_browser* area_list_browser;

// The text of an area line as the screen shows it (screen columns - 2
// characters): each column of the area-list layout cut to its width, the
// numbers right-aligned.
std::string FormatAreaLine(uint32_t index);

// The typed search text (upper case, '_' for a blank); empty while none.
const std::string& AreaSearchText();
