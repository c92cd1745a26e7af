// The function tracker: a post-mortem record of the most recent entries into
// tracked functions, kept in a small ring and written to LOG, newest first,
// when the program ends through ErrorExit.
//
// Calling convention: a tracked function calls func_track with its own name
// (a constant text; it is not copied) on entry and func_track(nullptr)
// before every return, both only when func_track_ready() is true. The
// FuncTrackScope helper does both for a block. Single-threaded.
#ifndef KTR_FOUNDATION_UTIL_FUNC_TRACK_H_
#define KTR_FOUNDATION_UTIL_FUNC_TRACK_H_

#include <cstdint>

// Makes the ring: `count` entries, -1 (or any count below 1) for the default
// 25. On success the tracker is ready and its ring is released at exit; when
// no memory is to be had it stays not ready (and an earlier ring is kept).
// A later call replaces the ring with a new, empty one.
void func_track_init(int32_t count);

// With a name: records an entry (time, name, depth) and goes one level
// deeper. With null: goes one level back. Ignored while disabled and once
// the ring has been released at exit. In trace mode every entry is also
// logged; in heavy mode the name goes to the status line and every live
// heap block is checked after each call.
void func_track(const char* name);

// Writes the ring to LOG, newest first: "! Function track dump follows:"
// and one line per recorded entry, indented two blanks per level. Writes
// nothing when no entry was recorded or the tracker is not ready.
void func_track_dump();

// The at-exit handler: releases the ring; no entry is recorded after it.
void func_track_exit();

// True once func_track_init has made the ring.
bool func_track_ready();

// While disabled, entries and returns are ignored (the depth stays).
// Initially enabled.
void func_track_set_enabled(bool on);
bool func_track_enabled();

// Trace mode: a log line per entry. Also the program's general debug-output
// switch. Initially off.
void func_track_set_trace(bool on);
bool func_track_trace();

// Heavy mode: status line and full heap check per call. Initially off.
void func_track_set_heavy(bool on);
bool func_track_heavy();

// Announces entry on construction and return on destruction, each only
// when the tracker is ready at that moment.
class FuncTrackScope {
 public:
  explicit FuncTrackScope(const char* name) {
    if (func_track_ready()) func_track(name);
  }
  ~FuncTrackScope() {
    if (func_track_ready()) func_track(nullptr);
  }
  FuncTrackScope(const FuncTrackScope&) = delete;
  FuncTrackScope& operator=(const FuncTrackScope&) = delete;
};

#endif  // KTR_FOUNDATION_UTIL_FUNC_TRACK_H_
