// The posting tests' set-up: real JAM and *.MSG areas of "Test User" at
// 2:200/1 (tests/message/areas/areas_fixture.h), the default keys, and the
// whole road of writing a message (header form, editing menu, editor, save
// menu) driven by keys queued before the reader command runs, on the
// headless screen.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include "compose/post_commands.h"
#include "compose/posting.h"
#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "foundation/ui/kkbd.h"
#include "message/message_loading.h"
#include "reader/reader_state.h"
#include "services/build_info.h"
#include "tests/compose/compose_env.h"
#include "tests/message/areas/areas_fixture.h"

namespace ktr_test {

class PostingTest : public AreasTest {
 protected:
  void SetUp() override {
    AreasTest::SetUp();
    env.cfg.cfg.origins = {"Test origin"};
    env.cfg.cfg.area_path = dir + "/";
    env.cfg.cfg.semaphores[SEM_EXPORTLIST] = "echotoss.lst";
    OpenPostingScreen();
  }
  void TearDown() override {
    ClosePostingScreen();
    AreasTest::TearDown();
  }

  // `a` with the default attributes of its kind, as the configuration gives
  // every area (LOC among them).
  Area& ready(Area& a) {
    const uint32_t kind = a.driver->area_kind;
    a.driver->default_attr = (kind & AREA_NET) ? env.cfg.cfg.attr_net
                             : (kind & AREA_ECHO) ? env.cfg.cfg.attr_echo
                                                  : env.cfg.cfg.attr_local;
    AreaDefaultSettings(a);
    return a;
  }

  // An area of the configured area list (as the crosspost scan finds
  // areas), a *.MSG area in dir/<name>/ or a JAM base dir/<name>, opened.
  Area& listed_area(const std::string& name, uint32_t kind, uint32_t type = MT_FTS1) {
    AreaDef def;
    def.area_kind = kind;
    def.msgbase_type = type;
    def.aka = ftn_addr{2, 200, 1, 0};
    def.set_echoid_always(upper(name).c_str());
    const std::string path = dir + "/" + name + (type == MT_JAM ? "" : "/");
    if (type != MT_JAM) std::filesystem::create_directories(path);
    def.set_path(path.c_str());
    AREAS.add_area(def);
    Area* a = AREAS.area_by_echoid(upper(name).c_str());
    EXPECT_NE(a, nullptr);
    AA = a;
    return ready(open(*a));
  }

  static void keys(const std::vector<kkey>& k) {
    for (kkey key : k) kbd_stuff(key);
  }
  static void text(const std::string& s) {
    for (char c : s) kbd_stuff(c == '\n' ? kkey{KEY_ENTER} : static_cast<kkey>(static_cast<unsigned char>(c)));
  }
  // The editor's part of the road: the editing menu's internal editor, the
  // body typed, Alt-S, and Yes in the save menu.
  static void edit_and_save(const std::string& body) {
    keys({KEY_ENTER});
    text(body);
    keys({KEY_ALT_S, KEY_ENTER});
  }

  // A new message to `to` in the current area: in netmail also the address.
  void write_new(const std::string& to, const std::string& addr, const std::string& subject,
                 const std::string& body) {
    if (AA->driver->area_kind & AREA_NET) {
      // The name is looked up in the nodelist, which these sites lack: the
      // blank answers the notice that says so (and is no harm in the
      // address field when no notice comes).
      text(to + "\n" + " " + addr + "\n");
    } else {
      text(to.empty() ? "\n" : to + "\n");
    }
    text(subject + "\n");
    edit_and_save(body);
    ReaderMsg current;
    reader_msg = &current;
    NewMsg();
    reader_msg = nullptr;
  }

  // A reply to message `msgno` of the current area, its subject kept.
  void write_reply(uint32_t msgno, const std::string& body, void (*command)() = ReplyMsg) {
    ReaderMsg current;
    ASSERT_TRUE(AreaLoadMsg(*AA, current, msgno, 79, 0));
    keys({KEY_ENTER});
    edit_and_save(body);
    reader_msg = &current;
    command();
    reader_msg = nullptr;
  }

  // Message `msgno` of `area` as the base holds it.
  struct Stored {
    KMsg header{};
    std::string text;
  };
  static Stored stored(Area& area, uint32_t msgno) {
    Stored s;
    s.header.msgno = msgno;
    if (area.driver->load_msg(&s.header)) s.text = s.header.text ? s.header.text : "";
    kmsg_free_text(s.header.text);
    s.header.text = nullptr;
    return s;
  }
};

}  // namespace ktr_test
