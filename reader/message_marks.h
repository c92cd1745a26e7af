// Stepping through the marked (or, in personal-mail mode, the personal)
// messages of the current area.
#pragma once

#include <cstdint>

struct KMsg;

// Moves the current position of AA to the next (step +1) or previous (-1)
// message of the marks list (the personal-mail list in personal-mail
// mode) after or before `msg`'s number, compared unsigned; past the last
// (or before the first) it goes back to the last (or first) one. 1 when it
// moved; 0 when the list is empty, when `msg` is already its last (or
// first) number, or when that number is not in the area.
int StepMarked(int step, const KMsg& msg);
