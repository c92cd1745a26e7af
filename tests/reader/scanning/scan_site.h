// A site for the scanning and area-screen tests: a configuration compiled
// and written as start-up does it (so the scan-list flags are derived), JAM
// areas written straight into their files, the drivers started, a headless
// console of 80 x 25 with the status line, the log open in the site, and
// everything global put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/jam/jam_area.h"
#include "platform/console.h"
#include "reader/area_columns.h"
#include "reader/area_screen.h"
#include "reader/semaphores.h"
#include "services/driver_start.h"
#include "services/globals.h"
#include "services/info_windows.h"
#include "services/main_windows.h"
#include "services/status_line.h"
#include "tests/support/config_site.h"
#include "tests/support/jam_area_generator.h"

namespace ktr_test {

inline int32_t g_scan_now_ms = 0;
// A clock of the test's: each reading may run a step the test hands in.
inline void (*g_scan_clock_step)() = nullptr;
inline int32_t scan_test_clock() {
  if (g_scan_clock_step) g_scan_clock_step();
  return g_scan_now_ms;
}

class ScanSite : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks_ = app_hooks();
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    win_close_all();
    kbd_clear_stuffed();
    g_scan_now_ms = 0;
    g_scan_clock_step = nullptr;
    kbd_set_clock(scan_test_clock);
    kkbd.quit = 0;
    app_hooks().set_status_line = SetStatusLineText;
    app_hooks().show_info_window = InfoWindowShow;
    info_row = 12;
  }
  void TearDown() override {
    stop_drivers();
    InfoWindowShow(nullptr);
    FreeAreaListWindows();
    win_close_all();
    status_window = 0;
    kbd_clear_stuffed();
    kbd_set_clock(nullptr);
    g_scan_clock_step = nullptr;
    LOG.close();
    kmb_settings = kmb_settings_t{};
    AA = nullptr;
    kkbd.quit = 0;
    app_hooks() = saved_hooks_;
  }

  // The base path of a JAM area of the site.
  std::string base(const std::string& name) const { return site.path(name); }

  // Writes a JAM area of `messages` with `lastread` read (every third to
  // the user, starting with the second).
  void jam(const std::string& name, uint32_t messages, uint32_t lastread, uint32_t personal_every = 3) const {
    JamAreaSpec spec;
    spec.messages = messages;
    spec.lastread = lastread;
    spec.personal_every = personal_every;
    spec.personal_offset = 1;
    spec.user = "Sysop Name";
    WriteJamArea(base(name), spec);
  }

  // Compiles `areas` (configuration lines) under a user and an address,
  // then starts as start-up does: the drivers, the log, the columns, the
  // status line.
  void start(const std::string& areas, const std::string& more = "") {
    site.write("kestro.cfg", "USERNAME Sysop Name\nADDRESS 2:250/1\nAREAORDERKEYS O\n" + more + areas);
    site.run();
    ASSERT_TRUE(site.wrote);
    LOG.open(site.path("ktr2.log").c_str(), "KTR2", "KTR2", 0, 0, 0x40);
    StartDrivers();
    started_ = true;
    LayOutAreaList();
    OpenMainWindows();
  }

  Area& area(const char* echoid) {
    Area* a = AREAS.area_by_echoid(echoid);
    EXPECT_NE(a, nullptr) << echoid;
    return *a;
  }
  bool scanned(const char* echoid) { return (area(echoid).flags & AREA_FLAG_SCANNED) != 0; }

  // The echo ids of the scanned areas, in list order, blank-separated.
  std::string scanned_areas() {
    std::string s;
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      const Area* a = AREAS.area_at(i);
      if (a->driver->msgbase_type == MT_SEPARATOR || !(a->flags & AREA_FLAG_SCANNED)) continue;
      if (!s.empty()) s += ' ';
      s += a->driver->echo_id();
    }
    return s;
  }
  // Forgets every area's scan state (a fresh run's).
  void unscan_all() {
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      Area* a = AREAS.area_at(i);
      a->flags = 0;
      a->scan_count = 0;
      a->unread = 0;
      a->msgnos.resize(0);
      a->pm.resize(0);
    }
  }

  std::string log_text() {
    LOG.close();
    std::string s = site.read_bytes_of("ktr2.log");
    LOG.open(site.path("ktr2.log").c_str(), "KTR2", "KTR2", 0, 0, 0x40);
    return s;
  }

  static std::string row_text(int row) {
    std::string s;
    for (int c = 0; c < kvid.screen_cols; ++c) s += static_cast<char>(vid_get_cell(row, c) & 0xFF);
    return s;
  }

  ConfigSite site;

 private:
  void stop_drivers() {
    if (!started_) return;
    JamExit();
    FidoExit();
    started_ = false;
  }
  bool started_ = false;
  AppHooks saved_hooks_;
};

}  // namespace ktr_test
