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
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::write_file;

inline uint32_t u32(const std::string& s, size_t at) {
  return get_le32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

inline void put_u32(std::string& s, size_t at, uint32_t v) {
  put_le32(reinterpret_cast<uint8_t*>(&s[at]), v);
}

inline int g_retry_give_up_after = 0;  // 0: give up at once
inline std::vector<int> g_retry_kinds;

inline int record_retry(uint32_t attempt, int kind, const char*) {
  if (attempt == 0) return 1;
  ++g_retry_calls;
  g_retry_kinds.push_back(kind);
  return int(attempt) <= g_retry_give_up_after ? 1 : 0;
}

using TestArea = ktr_test::DriverTestArea<JamArea>;

class JamTest : public ktr_test::DriverTest<JamArea> {
 protected:
  JamTest() : DriverTest("/tmp/ktr_jam_XXXXXX", {"Sysop Name", "Second Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    app_hooks().retry_locked_file = record_retry;
    g_retry_give_up_after = 0;
    g_retry_kinds.clear();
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
    KMsg m{};
    std::strcpy(m.from_name, from);
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, subject);
    m.written = 1700000000;
    m.attr.word[0] = attr0;
    return ktr_test::save_with_text(a, m, text);
  }
};

}  // namespace jamtest
