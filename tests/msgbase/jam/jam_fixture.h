// Shared set-up of the JAM driver tests: a temporary directory, the driver
// started for one user, a log file that tests read back, and hooks that
// record fatal exits and retry prompts instead of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_format.h"
#include "platform/file.h"
#include "tests/support/msgbase_fixture.h"

namespace jamtest {

using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::g_retry_give_up_after;
using ktr_test::g_retry_kinds;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::write_file;

inline uint32_t u32(const std::string& s, size_t at) {
  return get_le32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

inline void put_u32(std::string& s, size_t at, uint32_t v) {
  put_le32(reinterpret_cast<uint8_t*>(&s[at]), v);
}

using TestArea = ktr_test::DriverTestArea<JamArea>;

class JamTest : public ktr_test::DriverTest<JamArea> {
 protected:
  JamTest() : DriverTest("/tmp/ktr_jam_XXXXXX", {"Sysop Name", "Second Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    ktr_test::install_retry_recorder();
    JamInit(dir.c_str(), 0);
  }

  void TearDown() override {
    for (auto& a : areas)
      if (a->area->refcount) a->area->close();
    areas.clear();
    JamExit();
    DriverTest::TearDown();
  }

  TestArea& make_area(const std::string& name, uint32_t kind) {
    return add_area(name, kind, MT_JAM, dir + "/" + name);
  }

  std::string base(const std::string& name) const { return dir + "/" + name; }

  // A new message in `a` (open) with `text`; returns its number.
  static uint32_t post(TestArea& a, const char* from, const char* to, const char* subject,
                       const std::string& text, uint32_t attr0 = 0) {
    return ktr_test::post_text(a, from, to, text, subject, attr0);
  }
};

}  // namespace jamtest
