#include "foundation/util/func_track.h"

#include <cstdlib>

#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/klog.h"
#include "foundation/util/mem_alloc.h"

namespace {

struct Entry {
  uint32_t time;     // ms since the program started
  const char* name;  // null: never used
  int32_t depth;     // nesting depth at entry
};

constexpr int32_t kDefaultCount = 25;

Entry* g_ring = nullptr;
int32_t g_count = kDefaultCount;
int32_t g_pos = 0;
int32_t g_depth = 0;
bool g_ready = false;
bool g_enabled = true;
bool g_trace = false;
bool g_heavy = false;
bool g_exit_registered = false;

void log_entry(const Entry& e) {
  // An unmatched return can leave the depth below zero; indent such entries
  // as the outermost level.
  const int width = e.depth > 0 ? 2 * e.depth : 0;
  LOG.printf("- %08lu  %*s%s", static_cast<unsigned long>(e.time), width, "", e.name);
}

}  // namespace

void func_track_init(int32_t count) {
  // Counts below 1 (the -Z switch with 0 or without digits) leave no room
  // for entries; they keep the default.
  const int32_t n = count >= 1 ? count : kDefaultCount;
  Entry* ring = static_cast<Entry*>(std::calloc(static_cast<size_t>(n), sizeof(Entry)));
  if (!ring) return;
  std::free(g_ring);
  g_ring = ring;
  g_count = n;
  g_pos = 0;
  g_depth = 0;
  g_ready = true;
  if (!g_exit_registered) {
    g_exit_registered = true;
    std::atexit(func_track_exit);
  }
}

void func_track(const char* name) {
  if (!g_ring || !g_enabled) return;
  if (name) {
    Entry& e = g_ring[g_pos];
    // The library clock: monotonic, counted from the program's start, so the
    // times of a dump line up with those of every other report.
    e.time = static_cast<uint32_t>(msecs_since_start());
    e.name = name;
    e.depth = g_depth;
    ++g_depth;
    if (g_heavy) SetStatusLine(name);
    if (g_trace) log_entry(e);
    g_pos = (g_pos + 1) % g_count;
  } else {
    --g_depth;
  }
  if (g_heavy) mem_check_all(__FILE__, __LINE__);
}

void func_track_dump() {
  if (!g_ready || !g_ring) return;
  bool first = true;
  int32_t i = g_pos;
  for (int32_t step = 0; step < g_count; ++step) {
    i = (i == 0 ? g_count : i) - 1;
    const Entry& e = g_ring[i];
    if (!e.name) continue;
    if (first) {
      LOG.printf("! Function track dump follows:");
      first = false;
    }
    log_entry(e);
  }
}

void func_track_exit() {
  std::free(g_ring);
  g_ring = nullptr;
  g_ready = false;
}

bool func_track_ready() { return g_ready; }

void func_track_set_enabled(bool on) { g_enabled = on; }
bool func_track_enabled() { return g_enabled; }
void func_track_set_trace(bool on) { g_trace = on; }
bool func_track_trace() { return g_trace; }
void func_track_set_heavy(bool on) { g_heavy = on; }
bool func_track_heavy() { return g_heavy; }
