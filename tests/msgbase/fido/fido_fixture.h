// Shared set-up of the *.MSG driver tests: a temporary directory with the
// area directories, the driver started for one user, a log file the tests
// read back, and hooks that record fatal exits, retry prompts and the
// renumbering status instead of ending the process or drawing a screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/dates.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/fido/fido_msg_file.h"
#include "platform/file.h"
#include "tests/support/msgbase_fixture.h"

namespace fidotest {

namespace fs = std::filesystem;

using ktr_test::g_exit_calls;
using ktr_test::g_exit_kind;
using ktr_test::g_retry_calls;
using ktr_test::read_file;
using ktr_test::write_file;

// A file's last-write time in whole seconds (what DOS-style dates keep).
inline int64_t mtime_seconds(const std::string& path) {
  int64_t seconds = 0;
  platform::path_mtime(path.c_str(), &seconds);
  return seconds;
}

inline uint16_t u16(const std::string& s, size_t at) {
  return get_le16(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

inline void put_u16(std::string& s, size_t at, uint16_t v) {
  put_le16(reinterpret_cast<uint8_t*>(&s[at]), v);
}

// A stored message file built from a header and a text (the NUL is added).
inline std::string msg_bytes(const FidoMsgHeader& h, const std::string& text) {
  uint8_t raw[FIDO_HDR_SIZE];
  encode_fido_header(h, raw);
  return std::string(reinterpret_cast<const char*>(raw), sizeof raw) + text + std::string(1, '\0');
}

inline FidoMsgHeader header(const char* from, const char* to, const char* subject,
                            uint16_t attr = 0, uint16_t reply = 0, uint16_t next = 0) {
  FidoMsgHeader h;
  h.from_name = from;
  h.to_name = to;
  h.subject = subject;
  h.date_text = "08 Apr 97  00:11:47";
  h.attr = attr;
  h.reply_to = reply;
  h.next_reply = next;
  h.orig_net = 200;
  h.orig_node = 1;
  h.dest_net = 200;
  h.dest_node = 2;
  return h;
}

inline std::vector<std::string> g_status;

inline int give_up_retry(uint32_t attempt, int, const char*) {
  if (attempt == 0) return 1;
  ++g_retry_calls;
  return 0;
}

inline void record_status(const char* text) { g_status.push_back(text ? text : ""); }

using TestArea = ktr_test::DriverTestArea<FidoArea>;

class FidoTest : public ktr_test::DriverTest<FidoArea> {
 protected:
  FidoTest() : DriverTest("/tmp/ktr_fido_XXXXXX", {"Kim Tester"}) {}

  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    app_hooks().retry_locked_file = give_up_retry;
    app_hooks().set_status_line = record_status;
    g_status.clear();
    fs::create_directories(dir + "/sys");
    start(1, 0, 3);
  }

  void TearDown() override {
    for (auto& a : areas)
      while (a->area->refcount > 0) a->area->close();
    areas.clear();
    FidoExit();
    DriverTest::TearDown();
  }

  void start(int highwater, int nul_to_lf, int32_t user) {
    FidoExit();
    FidoInit("LASTREAD", highwater, nul_to_lf, user, (dir + "/sys").c_str());
  }

  TestArea& make_area(const std::string& name, uint32_t kind, uint32_t type = MT_FTS1) {
    fs::create_directories(dir + "/" + name);
    return add_area(name, kind, type, dir + "/" + name + "/");
  }

  std::string path(const std::string& area, const std::string& file) const {
    return dir + "/" + area + "/" + file;
  }
  // A new message saved through `a` (open); returns its number (0 on failure).
  static uint32_t post(TestArea& a, const char* subject, const std::string& text,
                       uint32_t attr0 = ATTR_LOC, int mode = KMSG_NEW) {
    KMsg m{};
    std::strcpy(m.from_name, "Kim Tester");
    std::strcpy(m.to_name, "All");
    std::strcpy(m.subject, subject);
    m.orig.set(2, 200, 1, 0);
    m.dest.set(2, 200, 2, 0);
    m.written = 860458307;  // 1997-04-08 00:11:47
    m.attr.word[0] = attr0;
    return ktr_test::save_with_text(a, m, text, mode);
  }
};

}  // namespace fidotest
