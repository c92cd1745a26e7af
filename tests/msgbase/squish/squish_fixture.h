// Shared set-up of the Squish driver tests: a scratch directory, the driver
// started for one user, a log the tests read back, hooks that record fatal
// exits and retry prompts, and the fixture script of tests/fixtures/squish,
// which writes bases from a description and checks the bases we wrote
// without sharing any code with the driver.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"
#include "tests/support/msgbase_fixture.h"
#include "tests/support/process.h"

namespace sqtest {

using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::g_retry_give_up_after;
using ktr_test::g_retry_kinds;
using ktr_test::Loaded;
using ktr_test::read_file;
using ktr_test::write_file;

inline const std::string kScript =
    std::string(KTR_SOURCE_DIR) + "/tests/fixtures/squish/squish_fixture.py";

// What the checker printed about one base: its lines and whether it found
// every rule kept.
struct Checked {
  bool ok = false;
  std::vector<std::string> lines;
  std::string text;
  // The value of `key=` on the first line that begins with `kind`.
  std::string field(const std::string& kind, const std::string& key) const {
    for (const std::string& l : lines)
      if (l.rfind(kind + " ", 0) == 0) return value_in(l, key);
    return "";
  }
  // The lines that begin with `kind`.
  std::vector<std::string> of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(kind + " ", 0) == 0) out.push_back(l);
    return out;
  }
  static std::string value_in(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
  }
};

using TestArea = ktr_test::DriverTestArea<SquishArea>;

class SquishTest : public ktr_test::DriverTest<SquishArea> {
 protected:
  SquishTest() : DriverTest("/tmp/ktr_squish_XXXXXX", {"Sysop Name", "Second Alias"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    ktr_test::install_retry_recorder();
    SquishInit(dir.c_str(), 0, 0, 1);
  }

  void TearDown() override {
    for (auto& a : areas)
      while (a->area->refcount) a->area->close();
    areas.clear();
    SquishExit();
    DriverTest::TearDown();
  }

  std::string base(const std::string& name) const { return dir + "/" + name; }

  TestArea& make_area(const std::string& name, uint32_t kind = AREA_ECHO) {
    return add_area(name, kind, MT_SQUISH, base(name));
  }

  // Writes base `name` from the JSON description through the fixture
  // script; returns the map of frame offsets it printed ("m0": 256 ...).
  std::map<std::string, uint32_t> write_base(const std::string& name, const std::string& json) {
    write_file(dir + "/" + name + ".json", json);
    std::string out = dir + "/" + name + ".write.out";
    EXPECT_EQ(ktr_test::run_program({"python3", kScript, "write", base(name),
                                     dir + "/" + name + ".json"},
                                    out),
              0)
        << read_file(out);
    std::map<std::string, uint32_t> where;
    std::string text = read_file(out);
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
      size_t end = text.find('"', at + 1);
      std::string key = text.substr(at + 1, end - at - 1);
      size_t colon = text.find(':', end);
      where[key] = uint32_t(std::stoul(text.substr(colon + 1)));
      at = text.find('"', colon);
    }
    return where;
  }

  // Runs the checker over base `name`.
  Checked check(const std::string& name) {
    std::string out = dir + "/" + name + ".check.out";
    int rc = ktr_test::run_program({"python3", kScript, "check", base(name)}, out);
    Checked c;
    c.text = read_file(out);
    c.ok = rc == 0;
    std::istringstream in(c.text);
    for (std::string l; std::getline(in, l);) c.lines.push_back(l);
    return c;
  }

  // The three files of base `name`, to compare before and after.
  std::string files(const std::string& name) const {
    return read_file(base(name) + ".sqd") + "|" + read_file(base(name) + ".sqi") + "|" +
           read_file(base(name) + ".sql");
  }

  // A new message in `a` (open) with `text`; returns its number (0: not saved).
  static uint32_t post(TestArea& a, const char* to, const std::string& text,
                       const char* subject = "Subject", uint32_t attr0 = 0) {
    return ktr_test::post_text(a, "Sysop Name", to, text, subject, attr0);
  }

  // Loads message `n` of `a` and saves it again with `text` (a rewrite).
  static int rewrite(TestArea& a, uint32_t n, const std::string& text) {
    return ktr_test::rewrite_text(a, n, text, KMSG_KEEP);
  }

  // Deletes message `n` of `a`.
  static int remove(TestArea& a, uint32_t n) {
    KMsg m{};
    m.msgno = n;
    m.attr.word[1] |= ATTR1_DEL;
    return a->del_msg(&m);
  }

  // The text of message `n` of `a` (open); "<none>" when it does not load.
  static std::string text_of(TestArea& a, uint32_t n) { return ktr_test::text_of(a, n); }
};

}  // namespace sqtest
