// The idle handler that every screen with its own keys calls with each idle
// tick of the keyboard: the inactivity time-out, the semaphore poll of the
// area selection screen and the screen blanker, all three counted from the
// time of the last key.
#pragma once

#include <cstdint>

#include "foundation/ui/kkey.h"

// 1 while the area selection screen is shown (the semaphore files are
// polled only there).
extern int32_t area_list_shown;

// The semaphore poll of the area selection screen; none until the area
// scanning installs its own.
void SetSemaphoreCheck(void (*check)());

// One idle tick. `timeout_command` is the command a time-out gives on the
// calling screen (its leave command). In this order, at most one acting:
//  1. when the time-out setting is not 0 and that many seconds have passed
//     since the last key, or when the terminal's input has ended, the
//     command is stuffed into the keyboard queue, once: further ticks stuff
//     nothing until the keyboard time of the last key moves on (a key, or
//     the screen reading the command);
//  2. while the area selection screen is shown and the blanker does not
//     run, when the semaphore idle time (not 0) has passed, the semaphores
//     are polled and the time of the last key is set to now;
//  3. when the blanker time (not 0) has passed, the screen is blanked until
//     a key (which the blanker takes) or the time-out.
void HandleKeyIdle(kkey timeout_command);

// True while the blanker runs.
bool ScreenBlanked();

// The blanker's box position for a box of `box_rows` rows and a text of
// `text_length` characters on a screen of rows x columns, from two random
// numbers: row in 0 .. rows - box_rows - 1 and column in
// 0 .. columns - text_length - 3, each range at least the single value 0
// (a screen too small for the box puts it at the top left).
void BlankerPlace(int32_t rows, int32_t columns, int32_t box_rows, int32_t text_length, uint32_t r1,
                  uint32_t r2, int32_t* row, int32_t* col);
