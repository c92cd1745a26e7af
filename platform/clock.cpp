/*
 * Reads the wall clock and the monotonic clock and sleeps; the two millisecond counters serve to
 * measure spans, not to tell the date.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

#include "platform/console.h"

namespace platform {

local_time clock_local_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm parts{};
  localtime_r(&secs, &parts);
  return local_time{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,  parts.tm_hour,
                    parts.tm_min,         parts.tm_sec,     static_cast<int32_t>(ts.tv_nsec / 1000000)};
}

int64_t clock_monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void clock_sleep_ms(uint32_t ms) {
  // A sleep is a wait: what was drawn before it must be on the screen.
  console().flush();
  // 1500 ms becomes 1 s and 500000000 ns, as the nanoseconds must stay below a second.
  timespec want{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec left{};
  while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

}  // namespace platform

namespace platform {

// Cheaper to read than clock_monotonic_ms() but only as fine as the kernel's tick, so short spans
// may measure 0.
int64_t clock_coarse_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace platform
