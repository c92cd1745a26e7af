// Shared set-up of the Ezycom driver tests: installations that the
// independent fixture script writes, checks and lists; EZY points at them.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/ezycom/ezycom_area.h"
#include "tests/support/fixture_script.h"
#include "tests/support/msgbase_fixture.h"

namespace ezytest {

namespace fs = std::filesystem;
using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::write_file;
using ktr_test::g_on_retry;
using ktr_test::g_retry_give_up_after;
using ktr_test::g_retry_kinds;

inline std::string script_path() {
  // KTR_SOURCE_DIR is set at build time, so the script is found from the source tree.
  return std::string(KTR_SOURCE_DIR) + "/tests/fixtures/ezycom/ezycom_base.py";
}

// Every file of an installation and its bytes.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  // test.log and py.out are left out, so that writing to them does not count as a change to the
  // installation.
  return ktr_test::snapshot_tree(dir, {"test.log", "py.out"});
}

// A test calls write() first, then start(), then opens the areas that board() gives it. The script
// works on the same directory, so check() and list() see what the driver has put on disk.
class EzycomTest : public ktr_test::DriverTest<EzycomArea> {
 protected:
  EzycomTest() : DriverTest("/tmp/ktr_ezy_XXXXXX", {"Sysop One", "Other Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be tested
    // here before paths are built on dir.
    if (HasFatalFailure()) return;
    ktr_test::install_retry_recorder();
    ezy = dir + "/ezy";
    msgbase = ezy + "/msgbase";
    userbase = ezy + "/userbase";
    // The option after the blank makes the driver separate the directory from what follows it.
    setenv("EZY", (ezy + " /X").c_str(), 1);
    // A TASK value left in the environment could select another configuration file, as 3 selects
    // CONFIG.3.
    unsetenv("TASK");
  }

  void TearDown() override {
    // A failed test may leave an area open, even twice, so each is closed until its count is 0,
    // before the areas are destroyed and the driver ends.
    for (auto& a : areas)
      while (a->area->refcount > 0) a->area->close();
    areas.clear();
    EzycomExit();
    unsetenv("EZY");
    unsetenv("TASK");
    DriverTest::TearDown();
  }

  void write(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    std::string out;
    // A failure here only leaves write(); the calling test runs on.
    ASSERT_TRUE(script().write(scenario, extra, &out)) << out;
  }
  std::string check(const std::vector<std::string>& extra = {}) { return script().check(extra); }
  std::string list() { return script().list(); }
  ktr_test::FixtureScript script() const {
    return ktr_test::FixtureScript(script_path(), ezy, dir + "/py.out");
  }

  // With -1 the user is found by name, and added if missing.
  void start(int user = -1) { EzycomInit(msgbase.c_str(), userbase.c_str(), user); }

  TestArea& board(uint32_t number, uint32_t kind = AREA_ECHO) {
    TestArea& a = add_area("B" + std::to_string(number), kind, MT_EZYCOM, std::to_string(number));
    // The number is not checked, so tests can ask for boards such as 0 or 1025 that the driver
    // must refuse.
    a->board = number;
    return a;
  }

  // A new message in `a` (open); its number, 0 when the save failed.
  static uint32_t post(TestArea& a, const char* to, const std::string& text,
                       const char* subject = "Subject", uint32_t attr0 = ATTR_LOC) {
    KMsg m{};
    std::strcpy(m.from_name, "Sysop One");
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, subject);
    // A fixed time, listed by the script as 2023-11-14 22:13:20.
    m.written = 1700000000;
    m.attr.word[0] = attr0;
    return ktr_test::save_with_text(a, m, text);
  }

  std::string ezy, msgbase, userbase;
};

}  // namespace ezytest
