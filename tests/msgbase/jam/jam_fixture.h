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

namespace jamtest {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline uint32_t u32(const std::string& s, size_t at) {
  return jam_get32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

inline void put_u32(std::string& s, size_t at, uint32_t v) {
  jam_put32(reinterpret_cast<uint8_t*>(&s[at]), v);
}

inline int g_exit_kind = 0;
inline int g_exit_calls = 0;
inline int g_retry_calls = 0;
inline int g_retry_give_up_after = 0;  // 0: give up at once
inline std::vector<int> g_retry_kinds;

inline void record_exit(int kind) {
  g_exit_kind = kind;
  ++g_exit_calls;
}

inline int record_retry(uint32_t attempt, int kind, const char*) {
  if (attempt == 0) return 1;
  ++g_retry_calls;
  g_retry_kinds.push_back(kind);
  return int(attempt) <= g_retry_give_up_after ? 1 : 0;
}

// One area over the lists an Area would own.
struct TestArea {
  std::unique_ptr<JamArea> area = std::make_unique<JamArea>();
  KTag list;
  KTag pm;
  JamArea* operator->() { return area.get(); }
};

class JamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ktr_jam_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    saved_hooks = app_hooks();
    app_hooks().error_exit = record_exit;
    app_hooks().retry_locked_file = record_retry;
    g_exit_kind = g_exit_calls = g_retry_calls = g_retry_give_up_after = 0;
    g_retry_kinds.clear();
    kmb_settings = kmb_settings_t{};
    kmb_settings.user_names = {"Sysop Name", "Second Alias"};
    log_path = dir + "/test.log";
    log.open(log_path.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
    kmb_settings.log = &log;
    JamInit(dir.c_str(), 0);
  }

  void TearDown() override {
    for (auto& a : areas)
      if (a->area->refcount) a->area->close();
    areas.clear();
    JamExit();
    log.close();
    kmb_settings = kmb_settings_t{};
    app_hooks() = saved_hooks;
    std::filesystem::remove_all(dir);
  }

  TestArea& make_area(const std::string& name, uint32_t kind) {
    areas.push_back(std::make_unique<TestArea>());
    TestArea& t = *areas.back();
    t->strings = {name, "test area", dir + "/" + name};
    t->area_kind = kind;
    t->msgbase_type = MT_JAM;
    t->msgno_list = &t.list;
    t->pm_list = &t.pm;
    return t;
  }

  std::string base(const std::string& name) const { return dir + "/" + name; }
  std::string log_text() const { return read_file(log_path); }

  // A new message in `a` (open) with `text`; returns its number.
  static uint32_t post(TestArea& a, const char* from, const char* to, const char* subject,
                       const std::string& text, uint32_t attr0 = 0) {
    KMsg m{};
    std::strcpy(m.from_name, from);
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, subject);
    m.written = 1700000000;
    m.attr.word[0] = attr0;
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    int ok = a->save_msg(KMSG_NEW, &m);
    uint32_t n = ok ? m.msgno : 0;
    kmsg_reset(m);
    return n;
  }

  std::string dir;
  std::string log_path;
  KLog log;
  AppHooks saved_hooks;
  std::vector<std::unique_ptr<TestArea>> areas;
};

// A loaded record that frees itself.
struct Loaded {
  KMsg m{};
  Loaded() = default;
  explicit Loaded(uint32_t n) { m.msgno = n; }
  ~Loaded() { kmsg_reset(m); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  KMsg* operator->() { return &m; }
  KMsg* get() { return &m; }
};

}  // namespace jamtest
