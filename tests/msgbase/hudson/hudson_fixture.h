// Shared set-up of the Hudson and Kestbase driver tests: every test runs on
// both layouts (the parameter), over bases that the independent fixture
// script builds, checks and lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/hudson/hudson_area.h"
#include "tests/support/msgbase_fixture.h"
#include "tests/support/process.h"

namespace hudtest {

using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::write_file;

// Makes a base directory for each test and closes whatever the test leaves open. build() has the
// script write a scenario there, start() points the driver of the chosen layout at the same
// directory, and area() makes driver objects for single boards in it. check() and dump() return
// what the script says of the files. The hooks report through these globals, which SetUp() clears
// because they outlive a test.
inline int g_retry_give_up_after = 0;
inline std::vector<int> g_retry_kinds;
inline int g_size_help = 0, g_mismatch_help = 0;

// With a limit of 2, attempts 1 and 2 get the answer 1 and attempt 3 gets 0, so three calls are
// counted. Attempt 0 gets 1 and is not counted.
inline int record_retry(uint32_t attempt, int kind, const char*) {
  if (attempt == 0) return 1;
  ++g_retry_calls;
  g_retry_kinds.push_back(kind);
  return int(attempt) <= g_retry_give_up_after ? 1 : 0;
}

// One area over the lists an Area would own.
struct HArea {
  std::unique_ptr<HudsonArea> area;
  KTag list, pm;
  HudsonArea* operator->() { return area.get(); }
  std::vector<uint32_t> numbers() const {
    return std::vector<uint32_t>(list.entries(), list.entries() + list.count());
  }
  std::vector<uint32_t> personal() const {
    return std::vector<uint32_t>(pm.entries(), pm.entries() + pm.count());
  }
};

inline std::string script() {
  return std::string(KTR_SOURCE_DIR) + "/tests/fixtures/hudson/hudson_base.py";
}

class HudsonTest : public ktr_test::DriverTest<HudsArea>, public ::testing::WithParamInterface<int> {
 protected:
  HudsonTest() : DriverTest("/tmp/ktr_hud_XXXXXX", {"Sysop One", "Other Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    // A failed ASSERT in the base SetUp() returns from that function alone, so it has to be asked
    // about here, before `dir` is used.
    if (HasFatalFailure()) return;
    app_hooks().retry_locked_file = record_retry;
    app_hooks().show_hudson_size_help = [] { ++g_size_help; };
    app_hooks().show_index_mismatch_help = [] { ++g_mismatch_help; };
    g_retry_give_up_after = 0;
    g_retry_kinds.clear();
    g_size_help = g_mismatch_help = 0;
    base = dir + "/base";
    std::filesystem::create_directory(base);
  }

  // Areas are closed as often as they are still open, then destroyed, and only then is the state
  // they share closed and shut down. Both layouts are shut down, whichever one the test ran on.
  void TearDown() override {
    for (auto& a : harea)
      while (a->area->refcount > 0) a->area->close();
    harea.clear();
    HudsWideCloseAll();
    KestWideCloseAll();
    HudsExit();
    KestExit();
    DriverTest::TearDown();
  }

  bool kest() const { return GetParam() == 1; }
  const HudsLayout& layout() const { return kest() ? kKestbaseLayout : kHudsonLayout; }
  const char* layout_name() const { return kest() ? "kestbase" : "hudson"; }
  // The first message number of the "boards" scenario.
  uint32_t first() const { return kest() ? 70001 : 1; }
  // A base file's name as we create it ("msginfo.bbs").
  std::string file(const char* stem) const {
    std::string n = std::string(stem) + (kest() ? ".dat" : ".bbs");
    // Only the name is lowered, not the directory. The cast is needed because tolower() is
    // undefined for negative values other than EOF.
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return base + "/" + n;
  }
  // The same as the fixture script writes it ("MSGINFO.BBS").
  std::string upper(const char* stem) const {
    return base + "/" + stem + (kest() ? ".DAT" : ".BBS");
  }

  // Runs the fixture script; its output in `out`, its exit code returned.
  int py(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::vector<std::string> argv{"python3", script()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Kept beside the base directory, not in it, so the script's output never lies among the base
    // files. Each call uses the same name.
    std::string out_file = dir + "/py.out";
    int rc = ktr_test::run_program(argv, out_file, 120);
    if (out) *out = read_file(out_file);
    return rc;
  }
  // A failed ASSERT ends build() but not the test that called it; such a test runs on unless it
  // checks for fatal failures.
  void build(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> a{"build", layout_name(), base, scenario};
    a.insert(a.end(), extra.begin(), extra.end());
    std::string out;
    ASSERT_EQ(py(a, &out), 0) << out;
  }
  // The exit code is dropped, so a test has to judge the returned text.
  std::string check() {
    std::string out;
    py({"check", layout_name(), base}, &out);
    return out;
  }
  std::string dump() {
    std::string out;
    py({"dump", layout_name(), base}, &out);
    return out;
  }

  void start(int user = 0, int warn = 16000000, int kind = 0) {
    if (kest())
      KestWideInit(base.c_str(), base.c_str(), user, warn, kind);
    else
      HudsWideInit(base.c_str(), base.c_str(), user, warn, kind);
  }
  HudsWide* wide() { return HudsWideState(layout()); }
  void wide_open() { kest() ? KestWideOpenAll() : HudsWideOpenAll(); }
  void wide_close() { kest() ? KestWideCloseAll() : HudsWideCloseAll(); }

  HArea& area(uint32_t board, uint32_t kind = AREA_ECHO) {
    // Each HArea has its own allocation, so the returned reference and the list pointers set below
    // stay good when the vector grows. The area is returned unopened.
    harea.push_back(std::make_unique<HArea>());
    HArea& a = *harea.back();
    if (kest())
      a.area = std::make_unique<KestArea>();
    else
      a.area = std::make_unique<HudsArea>();
    a->strings = {"B" + std::to_string(board), "test board", base};
    a->area_kind = kind;
    a->msgbase_type = layout().type;
    a->board = board;
    a->msgno_list = &a.list;
    a->pm_list = &a.pm;
    return a;
  }

  // A new message in `a` (open); its number, 0 when the save failed.
  static uint32_t post(HArea& a, const char* to, const std::string& text, uint32_t attr0 = 0,
                       const char* subject = "Subject") {
    KMsg m{};
    std::strcpy(m.from_name, "Sysop One");
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, subject);
    m.written = 1700000000;
    m.attr.word[0] = attr0;
    return ktr_test::save_with_text(a, m, text);
  }

  std::string base;
  std::vector<std::unique_ptr<HArea>> harea;
};

// Expects the parameters 0 and 1: kest() tests for exactly 1, while any other non-zero value would
// be labelled Kestbase and run as Hudson.
inline std::string layout_label(const ::testing::TestParamInfo<int>& info) {
  return info.param ? "Kestbase" : "Hudson";
}

}  // namespace hudtest
