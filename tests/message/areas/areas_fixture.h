// The area tests' set-up: the reader's configuration in a scratch home
// directory, the JAM and *.MSG drivers started for "Test User" at 2:200/1,
// areas over real bases in that directory, and fatal exits recorded instead
// of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "message/area_ops.h"
#include "message/side_files.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/jam/jam_area.h"
#include "tests/message/message_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/msgbase_fixture.h"

namespace ktr_test {

class AreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks_ = app_hooks();
    app_hooks().error_exit = record_exit;
    g_exit_kind = g_exit_calls = 0;
    dir = env.cfg.dir.string();
    kmb_settings = kmb_settings_t{};
    kmb_settings.user_names = {"Test User"};
    log_.open((dir + "/test.log").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
    kmb_settings.log = &log_;
    AkaEntry main;
    main.addr = ftn_addr{2, 200, 1, 0};
    env.cfg.cfg.aka = {main};
    UserNameEntry user;
    user.name = "Test User";
    user.addr.set_all(FTN_ANY);
    env.cfg.cfg.usernames = {user};
    errorlevel = 0;
    new_mail = NewMailCounts{};
    EchoTossList.clear();
    JamInit(dir.c_str(), 0);
    FidoInit("lastread", 0, 0, 0, dir.c_str());
  }

  void TearDown() override {
    for (Area* a : opened_)
      while (a->driver->refcount > 0) AreaClose(*a);
    JamExit();
    FidoExit();
    log_.close();
    kmb_settings = kmb_settings_t{};
    app_hooks() = saved_hooks_;
  }

  // A JAM area at dir/<name>, or a *.MSG area in the directory dir/<name>
  // (created), of `kind`, opened and made current.
  Area& jam_area(const std::string& name, uint32_t kind) {
    Area& a = env.area(std::make_unique<JamArea>(), kind, upper(name));
    a.driver->msgbase_type = MT_JAM;
    a.driver->strings[kmb_area::STR_PATH] = dir + "/" + name;
    return open(a);
  }
  Area& msg_area(const std::string& name, uint32_t kind, const std::string& path = "") {
    const std::string where = path.empty() ? dir + "/" + name + "/" : path;
    std::filesystem::create_directories(where);
    Area& a = env.area(std::make_unique<FidoArea>(), kind, upper(name));
    a.driver->msgbase_type = MT_FTS1;
    a.driver->strings[kmb_area::STR_PATH] = where;
    return open(a);
  }
  Area& open(Area& a) {
    a.driver->aka = ftn_addr{2, 200, 1, 0};
    AreaOpen(a);
    opened_.push_back(&a);
    return a;
  }

  // Saves a message with `text` straight through the driver (no side
  // files); returns its number.
  uint32_t post(Area& a, KMsg m, const std::string& text) {
    set_text(m, text);
    const int ok = a.driver->save_msg(KMSG_NEW, &m);
    const uint32_t n = ok ? m.msgno : 0;
    kmsg_reset(m);
    return n;
  }

  static std::string upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }

  ReaderEnv env;
  std::string dir;

 private:
  KLog log_;
  AppHooks saved_hooks_;
  std::vector<Area*> opened_;
};

// A message header to the user at 2:200/1 from 2:200/2.
inline KMsg message_to_user(const char* from = "Ren\xe9 Sender", const char* subject = "Caf\xe9",
                            const char* to = "Test User") {
  KMsg m{};
  std::strcpy(m.from_name, from);
  std::strcpy(m.to_name, to);
  std::strcpy(m.subject, subject);
  m.orig = m.orig_stored = ftn_addr{2, 200, 2, 0};
  m.dest = m.dest_stored = ftn_addr{2, 200, 1, 0};
  m.written = 1700000000;
  return m;
}

}  // namespace ktr_test
