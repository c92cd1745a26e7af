// The system clock as the foundation's date functions need it: local wall
// time split into fields, a monotonic millisecond counter and a sleep.
#pragma once

#include <cstdint>

namespace platform {

// Local wall time now. month 1-12, millisecond 0-999.
struct local_time {
  int32_t year, month, day, hour, minute, second, millisecond;
};
local_time clock_local_now();

// Milliseconds on a clock that never jumps back or forward (not wall time);
// only differences between two readings mean anything.
int64_t clock_monotonic_ms();

// The same clock read the cheap way, good to a few milliseconds: for code
// that asks often whether some time has passed.
int64_t clock_coarse_ms();

// Sleeps about ms milliseconds (interrupted sleeps are resumed). The
// console is flushed first, so the screen shows what was drawn.
void clock_sleep_ms(uint32_t ms);

}  // namespace platform
