// The progress of a run over many messages (search, marking, delete, copy,
// move): the progress window with its bar and a status text, both brought
// up to date a few times a second rather than for every message, and the
// look at the keyboard between messages for an Esc that stops the run.
#pragma once

#include <cstdint>

// The look at the keyboard between messages: an Esc that waits stops the
// run (it is taken); any other key waiting is left for later. The keyboard
// is looked at at most every 50 ms, at once while keys are stuffed.
class EscWatch {
 public:
  EscWatch();
  bool esc_waiting();

 private:
  int32_t last_ms_;
};

class SearchProgress {
 public:
  // Opens the progress window titled `title` (kept by pointer: it must
  // outlive the object) for a run over `total` messages.
  SearchProgress(const char* title, uint32_t total);
  // Closes the window when it is still open.
  ~SearchProgress();
  SearchProgress(const SearchProgress&) = delete;
  SearchProgress& operator=(const SearchProgress&) = delete;

  // Shows `format` (with the position, the total and `extra` as its %u
  // values, in that order) in the status line and the bar at `position`:
  // at once for the first call and the last position, else at most every
  // 200 ms.
  void show(const char* format, uint32_t position, uint32_t extra);
  // The same with a format of its own values (position, total, `extra`
  // text) for the copy and move lines.
  void show_text(const char* format, uint32_t position, const char* extra);
  // EscWatch::esc_waiting.
  bool esc_waiting() { return keys_.esc_waiting(); }
  // Closes the window now.
  void close();

 private:
  bool due(uint32_t position);

  uint32_t total_;
  int32_t bar_colour_;
  int32_t last_show_ms_ = 0;
  EscWatch keys_;
  bool shown_ = false;
  bool open_ = false;
};
