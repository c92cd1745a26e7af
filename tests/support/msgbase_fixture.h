// What the message-base driver tests share: a scratch directory, a log file
// the tests read back, the settings and AppHooks of the process put back
// when a test ends, hooks that record fatal exits instead of ending the
// process, and ways to hand records to a driver and get them back.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/kmsg.h"
#include "platform/file.h"
#include "tests/support/file_bytes.h"

namespace ktr_test {

// What the recording hooks saw since the fixture started the test.
inline int g_exit_kind = 0;
inline int g_exit_calls = 0;
inline int g_retry_calls = 0;

inline void record_exit(int kind) {
  g_exit_kind = kind;
  ++g_exit_calls;
}

// A RetryLockedFile hook that records the kind of each attempt, runs
// g_on_retry (a test may let the other side go there) and answers "retry"
// up to g_retry_give_up_after attempts, then "give up".
inline std::vector<int> g_retry_kinds;
inline int g_retry_give_up_after = 0;
inline void (*g_on_retry)(uint32_t attempt) = nullptr;

inline int record_retry_kinds(uint32_t attempt, int kind, const char*) {
  if (attempt == 0) return 1;
  ++g_retry_calls;
  g_retry_kinds.push_back(kind);
  if (g_on_retry) g_on_retry(attempt);
  return int(attempt) <= g_retry_give_up_after ? 1 : 0;
}

// Installs record_retry_kinds with a clean record.
inline void install_retry_recorder() {
  app_hooks().retry_locked_file = record_retry_kinds;
  g_retry_kinds.clear();
  g_retry_give_up_after = 0;
  g_on_retry = nullptr;
}

// Every regular file below `dir` (its path relative to `dir`) and its bytes,
// but for the files named in `skip`.
inline std::map<std::string, std::string> snapshot_tree(const std::string& dir,
                                                        const std::vector<std::string>& skip = {}) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    out[std::filesystem::relative(e.path(), dir).string()] = read_file(e.path().string());
  }
  return out;
}

// Replaces the text of `m` with a copy of `text` (and its NUL).
inline void set_text(KMsg& m, const std::string& text) {
  kmsg_free_text(m.text);
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
}

// Saves `m` with the text `text` through `area` (open) with `mode`, then
// empties `m`; returns the number it got, 0 when the save failed.
template <class AreaRef>
uint32_t save_with_text(AreaRef& area, KMsg& m, const std::string& text, int mode = KMSG_NEW) {
  set_text(m, text);
  int ok = area->save_msg(mode, &m);
  uint32_t n = ok ? m.msgno : 0;
  kmsg_reset(m);
  return n;
}

// Saves a new message from `from` to `to` with `subject`, attribute word 0
// `attr0` and `text` through `area` (open); returns its number, 0 when it
// was not saved.
template <class AreaRef>
uint32_t post_text(AreaRef& area, const char* from, const char* to, const std::string& text,
                   const char* subject, uint32_t attr0) {
  KMsg m{};
  std::strncpy(m.from_name, from, sizeof m.from_name - 1);
  std::strncpy(m.to_name, to, sizeof m.to_name - 1);
  std::strncpy(m.subject, subject, sizeof m.subject - 1);
  m.written = 1700000000;
  m.attr.word[0] = attr0;
  return save_with_text(area, m, text);
}

// Loads the header of message `n` of `area` and saves it again with `text`
// in `mode` (a rewrite); the save's result, 0 when the message did not load.
template <class AreaRef>
int rewrite_text(AreaRef& area, uint32_t n, const std::string& text, int mode = KMSG_KEEP) {
  KMsg m{};
  m.msgno = n;
  if (area->load_hdr(&m) != 1) return 0;
  set_text(m, text);
  int r = area->save_msg(mode, &m);
  kmsg_reset(m);
  return r;
}

// The text of message `n` of `area` (open); "<none>" when it does not load.
template <class AreaRef>
std::string text_of(AreaRef& area, uint32_t n) {
  KMsg m{};
  m.msgno = n;
  std::string out = area->load_msg(&m) == 1 ? (m.text ? m.text : "") : "<none>";
  kmsg_reset(m);
  return out;
}

// Opens `area` three times and closes it three times: the third open and
// the close of a closed area are programming errors every driver reports as
// fatal kind 12, and the open depth stays at two. What the driver logs is
// for the caller to check.
template <class AreaRef>
void open_and_close_past_the_depth(AreaRef& area) {
  area->open();
  area->open();
  area->open();
  EXPECT_EQ(g_exit_kind, 12);
  EXPECT_EQ(area->refcount, 2);
  area->close();
  area->close();
  g_exit_kind = 0;
  area->close();
  EXPECT_EQ(g_exit_kind, 12);
}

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

// Checks what two race writers (tests/support/race_writer.h) left in
// `area` (open): `total` messages, each loading whole (its text the subject's
// line repeated) and each subject once.
template <class TestAreaT>
void expect_race_result(TestAreaT& area, uint32_t total) {
  ASSERT_EQ(area.list.count(), total);
  std::map<std::string, int> seen;
  for (uint32_t i = 1; i <= area.list.count(); ++i) {
    const uint32_t n = area.list.at(i);
    Loaded m(n);
    ASSERT_EQ(area->load_msg(m.get()), 1) << n;
    ++seen[m->subject];
    const std::string line = std::string(m->subject) + " line\r";
    const std::string text = m->text;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.size() % line.size(), 0u) << n;
    for (size_t at = 0; at < text.size(); at += line.size())
      EXPECT_EQ(text.substr(at, line.size()), line) << "message " << n << " is whole";
  }
  EXPECT_EQ(seen.size(), total);
  for (const auto& [subject, times] : seen) EXPECT_EQ(times, 1) << subject;
}

// One driver area over the lists an Area would own; the test owns both.
template <class DriverArea>
struct DriverTestArea {
  std::unique_ptr<DriverArea> area = std::make_unique<DriverArea>();
  KTag list;
  KTag pm;
  DriverArea* operator->() { return area.get(); }
  std::vector<uint32_t> numbers() const {
    return std::vector<uint32_t>(list.entries(), list.entries() + list.count());
  }
};

// The fixture of one driver's tests. A derived fixture starts and ends its
// driver and closes its areas in its own SetUp/TearDown, around these.
template <class DriverArea>
class DriverTest : public ::testing::Test {
 protected:
  using TestArea = DriverTestArea<DriverArea>;

  // `dir_template` names the scratch directory (mkdtemp's "XXXXXX" last);
  // `user_names` are the names of the user the driver runs for.
  DriverTest(std::string dir_template, std::vector<std::string> user_names)
      : dir_template_(std::move(dir_template)), user_names_(std::move(user_names)) {}

  void SetUp() override {
    std::string tmpl = dir_template_;
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    saved_hooks = app_hooks();
    app_hooks().error_exit = record_exit;
    g_exit_kind = g_exit_calls = g_retry_calls = 0;
    kmb_settings = kmb_settings_t{};
    kmb_settings.user_names = user_names_;
    log_path = dir + "/test.log";
    log.open(log_path.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
    kmb_settings.log = &log;
  }

  void TearDown() override {
    log.close();
    kmb_settings = kmb_settings_t{};
    app_hooks() = saved_hooks;
    std::filesystem::remove_all(dir);
  }

  // A new area named `name` of `kind` and `type` stored at `path`.
  TestArea& add_area(const std::string& name, uint32_t kind, uint32_t type,
                     const std::string& path) {
    areas.push_back(std::make_unique<TestArea>());
    TestArea& t = *areas.back();
    t->strings = {name, "test area", path};
    t->area_kind = kind;
    t->msgbase_type = type;
    t->msgno_list = &t.list;
    t->pm_list = &t.pm;
    return t;
  }

  std::string log_text() const { return read_file(log_path); }

  std::string dir;
  std::string log_path;
  KLog log;
  AppHooks saved_hooks;
  std::vector<std::unique_ptr<TestArea>> areas;

 private:
  std::string dir_template_;
  std::vector<std::string> user_names_;
};

}  // namespace ktr_test
