// Heat and zap from the area selection screen on *.MSG echo areas whose
// high-water mark crashmail shares: "Current" moves the mark of the area
// under the bar and of no other, so the tosser still sends what waits
// elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "config/command_codes.h"
#include "config/key_names.h"
#include "reader/area_scan.h"
#include "reader/area_screen.h"
#include "tests/reader/scanning/scan_site.h"
#include "tests/support/crashmail.h"

namespace {

using ktr_test::ScanSite;

class HeatZapTest : public ScanSite {
 protected:
  void SetUp() override {
    ScanSite::SetUp();
    if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
    ktr_test::CrashmailConfig c;
    c.aka = "2:250/1.0";
    c.packet_dir = "pkt";
    c.lines = "DEFAULTZONE 2\nNOROUTE\nNODE 2:250/2.0 \"\" \"\"\nMSG_HIGHWATER\n";
    for (const char* tag : {"ECHO.A", "ECHO.B"})
      c.areas.push_back({tag, "MSG", site.path(tag == std::string("ECHO.A") ? "a" : "b"), "EXPORT 2:250/2.0\n"});
    cm = std::make_unique<ktr_test::CrashmailSite>(site.path("cm"), c);
    start("AREA ECHO.A \"Echo A\" S " + site.path("a") + "\nAREA ECHO.B \"Echo B\" S " + site.path("b") + "\n",
          "FIDOHIGHWATER yes\n");
  }

  void post(const char* echoid, const char* subject) {
    Area& a = area(echoid);
    a.driver->msgno_list = &a.msgnos;
    a.driver->open();
    KMsg m{};
    std::strcpy(m.from_name, "Sysop Name");
    std::strcpy(m.to_name, "All");
    std::strcpy(m.subject, subject);
    m.orig = m.orig_stored = ftn_addr{2, 250, 1, 0};
    m.attr.word[0] = ATTR_LOC;
    m.written = 1700000000;
    const std::string text = std::string(subject) + " body\r";
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.c_str(), text.size());
    ASSERT_EQ(a.driver->save_msg(KMSG_NEW, &m), 1);
    kmsg_reset(m);
    a.driver->close();
  }
  // The subjects crashmail exports from an area now.
  std::set<std::string> exported(const char* tag) {
    EXPECT_EQ(cm->crashmail({"SCANAREA", tag}), 0) << cm->output();
    std::set<std::string> subjects;
    for (const std::string& f : ktr_test::packet_files(cm->root() + "/pkt", {".pkt", ".out"})) {
      for (const ktr_test::PacketMessage& p : ktr_test::parse_packet(ktr_test::read_file(f))) subjects.insert(p.subject);
      std::filesystem::remove(f);
    }
    return subjects;
  }
  void on_area_under_bar(const char* echoid, std::vector<kkey> keys) {
    for (kkey k : keys) kbd_stuff(k);
    kbd_stuff(CMD_AREALIST_QUIT_NOW);
    uint32_t id = area(echoid).driver->area_id;
    PickArea(">>Copy To Area: ", 6, &id);
    kbd_clear_stuffed();
    kkbd.quit = 0;
  }

  std::unique_ptr<ktr_test::CrashmailSite> cm;
};

TEST_F(HeatZapTest, CurrentTreatsOnlyTheAreaUnderTheBar) {
  for (const char* id : {"ECHO.A", "ECHO.B"}) post(id, "sent before");
  EXPECT_EQ(exported("ECHO.A"), (std::set<std::string>{"sent before"}));
  EXPECT_EQ(exported("ECHO.B"), (std::set<std::string>{"sent before"}));
  for (const char* id : {"ECHO.A", "ECHO.B"}) {
    post(id, "waiting one");
    post(id, "waiting two");
  }
  // Both areas have unread mail; the bar stands on ECHO.B.
  AreaListScan(AREAS, SCAN_ALL, 0, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(area("ECHO.A").flags & AREA_FLAG_HAS_UNREAD);
  ASSERT_TRUE(area("ECHO.B").flags & AREA_FLAG_HAS_UNREAD);
  const std::string a_mark = site.read_bytes_of("a/1.msg");
  on_area_under_bar("ECHO.B", {KEY_ALT_H, 'c'});
  EXPECT_EQ(site.read_bytes_of("a/1.msg"), a_mark);
  EXPECT_EQ(exported("ECHO.B"), std::set<std::string>{}) << "heated: the waiting mail counts as sent";
  EXPECT_EQ(exported("ECHO.A"), (std::set<std::string>{"waiting one", "waiting two"}));

  // Zap current: the mark of ECHO.B goes back to its first message and the
  // tosser looks at all of it again.
  const std::string a_after = site.read_bytes_of("a/1.msg");
  on_area_under_bar("ECHO.B", {KEY_ALT_Z, 'c'});
  EXPECT_EQ(site.read_bytes_of("a/1.msg"), a_after);
  EXPECT_EQ(exported("ECHO.B"), (std::set<std::string>{"waiting one", "waiting two"}));
}

}  // namespace
