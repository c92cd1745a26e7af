// A headless 80 x 25 screen with an empty window stack and keyboard, for
// the tests of the screen, window and keyboard layers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "platform/console.h"

inline void reset_ui() {
  while (kwin.active) win_unlink(0);
  while (kwin.hidden) win_unlink(kwin.hidden->handle);
  kwin = KWin{};
  help_block = help_definition{};
  kbd_clear_stuffed();
  kbd_free_hotkeys();
  kkbd = KKbd{};
  kbd_hotkeys_off = 0;
  kbd_set_clock(nullptr);
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_ui();
    ASSERT_TRUE(platform::console().open(platform::ConsoleKind::kHeadless, 25, 80));
    kvid.start(platform::ConsoleKind::kHeadless);
    // Drain any input a test left behind.
    while (platform::console().key_ready()) platform::console().read_key();
  }
  void TearDown() override { reset_ui(); }

  // The whole screen.
  static std::vector<uint16_t> snap() {
    std::vector<uint16_t> s;
    for (int r = 0; r < kvid.screen_rows; ++r)
      for (int c = 0; c < kvid.screen_cols; ++c) s.push_back(vid_get_cell(r, c));
    return s;
  }

  // A background where every cell differs from its neighbours.
  static void paint_background() {
    for (int r = 0; r < kvid.screen_rows; ++r)
      for (int c = 0; c < kvid.screen_cols; ++c)
        vid_putc(r, c, (r * 7 + c) % 0x7F + 1, static_cast<uint8_t>('A' + (r * 3 + c) % 26));
  }

  static std::string row_text(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(vid_get_cell(row, col + i) & 0xFF));
    return s;
  }

  static int attr_at(int row, int col) { return vid_get_cell(row, col) >> 8; }
};
