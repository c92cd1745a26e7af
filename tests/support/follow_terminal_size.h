// For the demo programs the terminal tests run: while they wait for keys,
// they take the terminal's size whenever it changes (the screen layer and
// the windows lay the screen out again at the new size) and write each size
// taken as a line "ROWSxCOLS" to a file, so a test knows when to look.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"

namespace ktr_test {

inline std::string g_size_report;
inline int g_size_rows = 0, g_size_cols = 0;

inline void take_terminal_size() {
  kvid.refresh_state();
  if (kvid.screen_rows == g_size_rows && kvid.screen_cols == g_size_cols) return;
  g_size_rows = kvid.screen_rows;
  g_size_cols = kvid.screen_cols;
  if (FILE* f = std::fopen(g_size_report.c_str(), "a")) {
    std::fprintf(f, "%dx%d\n", g_size_rows, g_size_cols);
    std::fclose(f);
  }
}

// Checks the size every 50 ms of waiting, through the idle callback; the
// sizes go to `report`.
inline void follow_terminal_size(const std::string& report) {
  g_size_report = report;
  kkbd.idle_on = 1;
  kkbd.idle_interval = 50;
  kkbd.idle_callback = take_terminal_size;
  kbd_reset_idle();
}

}  // namespace ktr_test
