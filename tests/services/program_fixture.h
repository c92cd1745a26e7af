// What the start-up tests of the application share: a configuration record
// at its defaults with the language table, a headless console of 80 x 25
// with no window open, a clock the test drives, and the keyboard queue and
// hooks put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/app_hooks.h"
#include "platform/console.h"
#include "services/globals.h"

namespace ktr_test {

inline int32_t g_now_ms = 0;
inline int32_t test_clock() { return g_now_ms; }

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks_ = app_hooks();
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    win_close_all();
    CFG = &cfg_;
    SetStartupDefaults("/tmp/");
    InitLanguage();
    kbd_clear_stuffed();
    g_now_ms = 0;
    kbd_set_clock(test_clock);
    kkbd.last_key_ms = 0;
    info_row = 12;
  }
  void TearDown() override {
    win_close_all();
    kbd_clear_stuffed();
    kbd_set_clock(nullptr);
    CFG = nullptr;
    app_hooks() = saved_hooks_;
  }

  // The keys waiting in the stuffed-key queue, oldest first.
  static std::vector<kkey> stuffed() {
    std::vector<kkey> keys;
    for (kbd_stuff_rec* r = kkbd.queue_head; r; r = r->next) keys.push_back(r->key);
    return keys;
  }
  // The characters of a screen row.
  static std::string row_text(int row) {
    std::string s;
    for (int c = 0; c < kvid.screen_cols; ++c) s += static_cast<char>(vid_get_cell(row, c) & 0xFF);
    return s;
  }

  KestroCfg cfg_;

 private:
  AppHooks saved_hooks_;
};

}  // namespace ktr_test
