// Shared set-up of the AdeptXBBS driver tests: a scratch directory that is
// the AdeptXBBS directory (Users, Personal_Mail and the areas), the driver
// started for the first configured user, a log the tests read back, hooks
// that record fatal exits and retry prompts, and the fixture script of
// tests/fixtures/xbbs, which writes installations, checks what we wrote
// and lists it, without sharing any code with the driver.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "tests/support/fixture_script.h"
#include "tests/support/listed_fields.h"
#include "tests/support/msgbase_fixture.h"
#include "tests/support/process.h"

namespace xbtest {

using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::g_retry_give_up_after;
using ktr_test::g_retry_kinds;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::ScriptOut;
using ktr_test::write_file;

inline const std::string kScript = std::string(KTR_SOURCE_DIR) + "/tests/fixtures/xbbs/xbbs_base.py";

using TestArea = ktr_test::DriverTestArea<XbbsArea>;

class XbbsTest : public ktr_test::DriverTest<XbbsArea> {
 protected:
  XbbsTest() : DriverTest("/tmp/ktr_xbbs_XXXXXX", {"Sysop One", "Second Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    ktr_test::install_retry_recorder();
  }

  void TearDown() override {
    for (auto& a : areas)
      while (a->area->refcount) a->area->close();
    areas.clear();
    XbbsExit();
    DriverTest::TearDown();
  }

  // Writes `scenario` and starts the driver for `user` (-1: look the first
  // configured name up in Users).
  void install(const std::string& scenario, int user = -1, const std::vector<std::string>& extra = {}) {
    std::string out;
    ASSERT_TRUE(script().write(scenario, extra, &out)) << out;
    XbbsExit();
    XbbsInit(dir.c_str(), user);
  }

  std::string base(const std::string& name) const { return dir + "/" + name; }
  std::string pm(const std::string& user) const { return dir + "/personal_mail/" + user; }

  // Area `name` of the installation; main is board 1, netmail board 2.
  TestArea& make_area(const std::string& name, uint32_t kind = AREA_ECHO) {
    TestArea& a = add_area(name, kind, MT_XBBS, base(name));
    a->board = name == "main" ? 1 : name == "netmail" ? 2 : 0;
    return a;
  }

  ktr_test::FixtureScript script() const { return ktr_test::FixtureScript(kScript, dir, dir + "/py.out"); }
  ScriptOut check(const std::vector<std::string>& extra = {}) const {
    return ScriptOut::of(script().check(extra));
  }
  ScriptOut list() const { return ScriptOut::of(script().list()); }

  // The files of area `name` and the users' files, to compare before and after.
  std::string files(const std::string& name) const {
    std::string all;
    for (const char* ext : {".data", ".index", ".text", ".lmr"}) all += read_file(base(name) + ext) + "|";
    all += read_file(dir + "/users") + "|";
    for (const char* u : {"Sysop One", "Kim Tester", "Ann Other"}) all += read_file(pm(u)) + "|";
    return all;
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

}  // namespace xbtest
