/*
 * Keeps a progress window and status line current during long runs without drawing for every
 * message. Both show methods first ask due(), which limits the rate and records the time of each
 * drawing. EscWatch limits its keyboard checks in the same way, with a clock reading of its own.
 */
#include "reader/search_progress.h"

#include <cstdio>

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "services/info_windows.h"

namespace {

constexpr int32_t kShowEveryMs = 200;
constexpr int32_t kKeysEveryMs = 50;
constexpr kkey kEsc = 0x011B;

}  // namespace

SearchProgress::SearchProgress(const char* title, uint32_t total)
    : total_(total), bar_colour_(CFG ? CFG->colours[COLOUR_PROGRESS + SLOT_PROGRESS_DONE] : 0x1F) {
  ShowProgress(PROGRESS_OPEN, bar_colour_, 0, static_cast<int32_t>(total_), title);
  open_ = true;
}

SearchProgress::~SearchProgress() { close(); }

// The open_ flag makes a second call harmless, so the destructor may follow an explicit close.
void SearchProgress::close() {
  if (!open_) return;
  ShowProgress(PROGRESS_CLOSE, bar_colour_, 0, 0, nullptr);
  open_ = false;
}

bool SearchProgress::due(uint32_t position) {
  const int32_t now = kbd_now_ms();
  // After a drawing at 1000 ms, a call at 1150 is skipped and one at 1200 passes. A clock that has
  // gone backwards also passes, so the display cannot stall on it.
  if (shown_ && position != total_ && now - last_show_ms_ < kShowEveryMs && now >= last_show_ms_) return false;
  shown_ = true;
  last_show_ms_ = now;
  return true;
}

void SearchProgress::show(const char* format, uint32_t position, uint32_t extra) {
  if (!due(position)) return;
  char text[160];
  std::snprintf(text, sizeof text, format, position, total_, extra);
  SetStatusLine(text);
  ShowProgress(PROGRESS_DRAW, bar_colour_, static_cast<int32_t>(position), static_cast<int32_t>(total_), nullptr);
}

void SearchProgress::show_text(const char* format, uint32_t position, const char* extra) {
  if (!due(position)) return;
  char text[160];
  std::snprintf(text, sizeof text, format, position, total_, extra ? extra : "");
  SetStatusLine(text);
  ShowProgress(PROGRESS_DRAW, bar_colour_, static_cast<int32_t>(position), static_cast<int32_t>(total_), nullptr);
}

EscWatch::EscWatch() : last_ms_(kbd_now_ms()) {}

bool EscWatch::esc_waiting() {
  const int32_t now = kbd_now_ms();
  if (now - last_ms_ < kKeysEveryMs && now >= last_ms_ && !kkbd.queue_head) return false;
  last_ms_ = now;
  // Peeking first leaves any key but Esc in place; only Esc is then read away.
  const kkey k = kbd_peek();
  if (k != kEsc) return false;
  kbd_read(0);
  return true;
}
