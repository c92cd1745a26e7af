// Shared set-up of the PCBoard driver tests: installations that the
// independent fixture script writes, checks and lists. Their stored paths
// name C:\PCB, which the drive map puts onto the test's directory.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/util/paths.h"
#include "msgbase/pcboard/pcb_area.h"
#include "tests/support/fixture_script.h"
#include "tests/support/msgbase_fixture.h"

namespace pcbtest {

namespace fs = std::filesystem;
using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::write_file;
using ktr_test::g_retry_give_up_after;
using ktr_test::g_retry_kinds;

// The conferences the start entry handed over, in order.
inline std::vector<std::pair<uint32_t, std::string>> g_synced;

inline std::string script_path() {
  return std::string(KTR_SOURCE_DIR) + "/tests/fixtures/pcboard/pcboard_base.py";
}

// Every file of an installation and its bytes.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  return ktr_test::snapshot_tree(dir);
}

class PcbTest : public ktr_test::DriverTest<PcbArea> {
 protected:
  PcbTest() : DriverTest("/tmp/ktr_pcb_XXXXXX", {"Sysop One", "Other Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    ktr_test::install_retry_recorder();
    g_synced.clear();
    PcbSetBoardSync([](uint32_t c, const char* path) { g_synced.emplace_back(c, path); });
    pcb = dir + "/pcb";
    set_drive_map('C', dir);
    unsetenv("PCBOARD");
  }

  void TearDown() override {
    for (auto& a : areas)
      while (a->area->refcount > 0) a->area->close();
    areas.clear();
    while (PcbWideState() && PcbWideState()->user_file_opens > 0) PcbWideClose();
    PcbExit();
    PcbSetBoardSync(nullptr);
    clear_drive_map();
    DriverTest::TearDown();
  }

  void write(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    fs::remove_all(pcb);
    std::string out;
    ASSERT_TRUE(script().write(scenario, extra, &out)) << out;
  }
  std::string check(const std::vector<std::string>& extra = {}) { return script().check(extra); }
  std::string list() { return script().list(); }
  ktr_test::FixtureScript script() const {
    return ktr_test::FixtureScript(script_path(), pcb, dir + "/py.out");
  }

  void start(int user = -1) { PcbInit("C:\\PCB", user); }

  // The area of conference `c` over the path the conference list gave.
  TestArea& conference(uint32_t c, uint32_t kind = AREA_ECHO) {
    std::string path;
    for (const auto& [n, p] : g_synced)
      if (n == c) path = p;
    TestArea& a = add_area("C" + std::to_string(c), kind, MT_PCBOARD, path);
    a->board = c;
    return a;
  }

  static KMsg message(const char* to, const char* subject = "Subject", uint32_t attr0 = 0) {
    KMsg m{};
    std::strcpy(m.from_name, "Sysop One");
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, subject);
    m.written = 1700000000;  // 2023-11-14 22:13:20
    m.attr.word[0] = attr0;
    return m;
  }
  // A new message in `a` (open); its number, 0 when the save failed.
  static uint32_t post(TestArea& a, const char* to, const std::string& text,
                       const char* subject = "Subject", uint32_t attr0 = 0) {
    KMsg m = message(to, subject, attr0);
    return ktr_test::save_with_text(a, m, text);
  }

  std::string pcb;
};

}  // namespace pcbtest
