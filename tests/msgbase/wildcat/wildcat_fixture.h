// Shared set-up of the WildCat! driver tests: a scratch directory, the
// driver started for one user, a log the tests read back, hooks that record
// fatal exits and retry prompts, and the fixture script of
// tests/fixtures/wildcat, which writes conferences, checks the ones we wrote
// and lists them, without sharing any code with the driver.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "tests/support/fixture_script.h"
#include "tests/support/listed_fields.h"
#include "tests/support/msgbase_fixture.h"
#include "tests/support/process.h"

namespace wctest {

using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::g_retry_give_up_after;
using ktr_test::g_retry_kinds;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::ScriptOut;
using ktr_test::write_file;

inline const std::string kScript =
    std::string(KTR_SOURCE_DIR) + "/tests/fixtures/wildcat/wildcat_base.py";

using TestArea = ktr_test::DriverTestArea<WCatArea>;

class WildcatTest : public ktr_test::DriverTest<WCatArea> {
 protected:
  WildcatTest() : DriverTest("/tmp/ktr_wcat_XXXXXX", {"Sysop One", "Second Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    ktr_test::install_retry_recorder();
    WCatInit(0);
  }

  void TearDown() override {
    for (auto& a : areas)
      while (a->area->refcount) a->area->close();
    areas.clear();
    WCatExit();
    DriverTest::TearDown();
  }

  std::string base(const std::string& name) const { return dir + "/" + name; }

  TestArea& make_area(const std::string& name, uint32_t kind = AREA_ECHO) {
    return add_area(name, kind, MT_WILDCAT, base(name));
  }

  // Writes `scenario` of the fixture script into the directory.
  void write_scenario(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    std::string out;
    ASSERT_TRUE(script().write(scenario, extra, &out)) << out;
  }

  ktr_test::FixtureScript script() const { return ktr_test::FixtureScript(kScript, dir, dir + "/py.out"); }
  ScriptOut check(const std::vector<std::string>& extra = {}) const {
    return ScriptOut::of(script().check(extra));
  }
  ScriptOut list() const { return ScriptOut::of(script().list()); }

  // The three files of area `name`, to compare before and after.
  std::string files(const std::string& name) const {
    return read_file(base(name) + ".ix") + "|" + read_file(base(name) + ".dat") + "|" +
           read_file(base(name) + ".lrd");
  }

  // A new message from Sysop One in `a` (open) with `text`; returns its
  // number (0: not saved).
  static uint32_t post(TestArea& a, const char* to, const std::string& text,
                       const char* subject = "Subject", uint32_t attr0 = ATTR_LOC) {
    return ktr_test::post_text(a, "Sysop One", to, text, subject, attr0);
  }
  static int rewrite(TestArea& a, uint32_t n, const std::string& text, int mode = KMSG_KEEP) {
    return ktr_test::rewrite_text(a, n, text, mode);
  }
  static std::string text_of(TestArea& a, uint32_t n) { return ktr_test::text_of(a, n); }
};

}  // namespace wctest
