// Area scanning over real JAM bases: which areas each scan kind takes, the
// scan lists with their exclusions and exceptions, personal mail with and
// without LISTONLY, Esc between areas, and the unread bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "reader/area_scan.h"
#include "tests/reader/scanning/scan_site.h"

namespace {

using ktr_test::ScanSite;

class ScanTest : public ScanSite {
 protected:
  // Six JAM areas of 10 messages (4 read) and a separator; the scan lists
  // take FIDO.*, leave out FIDO.SKIP* and take FIDO.SKIPBACK back in;
  // LOCAL.B and LOCAL.C form group B.
  void six_areas(const std::string& more = "") {
    for (const char* n : {"fido_a", "fido_skip", "fido_skipback", "local_b", "local_c", "other_d"}) jam(n, 10, 4);
    start("AREA FIDO.A \"Fido A\" J " + base("fido_a") + "\n" +
              "AREA FIDO.SKIP \"Fido skip\" J " + base("fido_skip") + "\n" +
              "AREA FIDO.SKIPBACK \"Fido back\" J " + base("fido_skipback") + "\n" +
              "AREASEP SEP.ONE \"--- Local ---\" - Echo\n" +
              "AREADEF LOCAL.B \"Local B\" B Local Jam " + base("local_b") + "\n" +
              "AREADEF LOCAL.C \"Local C\" B Local Jam " + base("local_c") + "\n" +
              "AREA OTHER.D \"Other D\" J " + base("other_d") + "\n",
          "AREASCAN FIDO.*\nAREASCANSKIP FIDO.SKIP*\nAREASCANBACK FIDO.SKIPBACK\n" + more);
  }
  // The scanned areas' echo ids, sorted, blank-separated.
  std::string scanned_set() {
    std::vector<std::string> ids;
    std::istringstream in(scanned_areas());
    for (std::string w; in >> w;) ids.push_back(w);
    std::sort(ids.begin(), ids.end());
    std::string s;
    for (const std::string& w : ids) s += (s.empty() ? "" : " ") + w;
    return s;
  }
  int index_of(const char* echoid) { return AREAS.find_echoid(echoid); }
};

TEST_F(ScanTest, EachKindScansItsAreas) {
  six_areas();
  site.write("scan.lst", "  FIDO.S*, OTHER.D  \n\n");
  struct Case {
    int32_t kind;
    const char* before;  // run first: marks, a scan, a search text
    const char* expect;
  } cases[] = {
      {SCAN_STARTUP, "", "FIDO.A FIDO.SKIPBACK"},
      {SCAN_ALL, "", "FIDO.A FIDO.SKIPBACK LOCAL.B LOCAL.C OTHER.D"},
      {SCAN_MARKED, "mark OTHER.D", "OTHER.D"},
      {SCAN_CURRENT, "index LOCAL.C", "LOCAL.C"},
      {SCAN_MATCHING, "search CAL", "LOCAL.B LOCAL.C"},
      {SCAN_UNSCANNED, "scan FIDO.A", "FIDO.A FIDO.SKIP FIDO.SKIPBACK LOCAL.B LOCAL.C OTHER.D"},
      {SCAN_LIST_FILE, "", "FIDO.SKIP FIDO.SKIPBACK OTHER.D"},
      {SCAN_GROUP, "index LOCAL.B", "LOCAL.B LOCAL.C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    unscan_all();
    AREAS.search_text.clear();
    int32_t index = 0;
    std::string before = c.before, word, arg;
    std::istringstream(before) >> word >> arg;
    if (word == "mark") area(arg.c_str()).flags |= AREA_FLAG_HAS_UNREAD;
    if (word == "index") index = index_of(arg.c_str());
    if (word == "search") AREAS.search_text = arg;
    if (word == "scan") ScanArea(area(arg.c_str()));
    const std::string list = site.path("scan.lst");
    EXPECT_EQ(AreaListScan(AREAS, c.kind, index, 0, nullptr, nullptr, list.c_str()), 1);
    EXPECT_EQ(scanned_set(), c.expect);
  }
  // What a scan finds: the counts, the last-read position, the unread count.
  Area& a = area("FIDO.A");
  ScanArea(a);
  EXPECT_EQ(a.msgnos.second_count(), 10u);
  EXPECT_EQ(a.driver->lastread_index, 4u);
  EXPECT_EQ(a.unread, 6u);
  EXPECT_TRUE(a.flags & AREA_FLAG_HAS_UNREAD);
  // The list file stays unless the command asks to delete it.
  EXPECT_NE(site.read_bytes_of("scan.lst"), "<missing>");
  EXPECT_TRUE(std::filesystem::exists(site.path("scan.lst")));
}

TEST_F(ScanTest, AListFileNamedWithDeleteGoesOnceReadAndAMissingOneScansNothing) {
  six_areas();
  site.write("scan.lst", "OTHER.D\n");
  unscan_all();
  const std::string cmd = site.path("scan.lst") + " -delete";
  AreaListScan(AREAS, SCAN_LIST_FILE, 0, 0, nullptr, nullptr, cmd.c_str());
  EXPECT_EQ(scanned_set(), "OTHER.D");
  EXPECT_FALSE(std::filesystem::exists(site.path("scan.lst")));
  unscan_all();
  AreaListScan(AREAS, SCAN_LIST_FILE, 0, 0, nullptr, nullptr, cmd.c_str());
  EXPECT_EQ(scanned_set(), "");
  // A relative name lies in the home directory.
  site.write("rel.lst", "LOCAL.*\n");
  AreaListScan(AREAS, SCAN_LIST_FILE, 0, 0, nullptr, nullptr, "rel.lst");
  EXPECT_EQ(scanned_set(), "LOCAL.B LOCAL.C");
}

TEST_F(ScanTest, PersonalMailIsCountedAndListOnlyKeepsNoLists) {
  for (const bool list_only : {false, true}) {
    SCOPED_TRACE(list_only);
    six_areas(std::string("AREAPERSONALSCAN FIDO.A LOCAL.*\nAREAPERSONALSKIP LOCAL.C\n") +
              (list_only ? "PERSONALMAILOPTIONS LISTONLY\n" : ""));
    // Messages 2, 5 and 8 are to the user; 5 and 8 lie after the mark.
    int32_t total = 0, areas = 0;
    EXPECT_EQ(AreaListScan(AREAS, SCAN_ALL, 0, 1, &total, &areas, nullptr), 1);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(areas, 2);
    for (const char* id : {"FIDO.A", "LOCAL.B"}) {
      const Area& a = area(id);
      EXPECT_TRUE(a.flags & AREA_FLAG_PM_SCANNED) << id;
      EXPECT_EQ(a.pm.second_count(), 2u) << id;
      EXPECT_EQ(a.pm.count(), list_only ? 0u : 2u) << id;
    }
    // Excluded from the personal-mail scan: scanned plainly.
    EXPECT_TRUE(scanned("LOCAL.C"));
    EXPECT_FALSE(area("LOCAL.C").flags & AREA_FLAG_PM_SCANNED);
    EXPECT_FALSE(area("OTHER.D").flags & AREA_FLAG_PM_SCANNED);
    TearDown();
    SetUp();
  }
}

TEST_F(ScanTest, EscEndsTheScanAfterTheAreaInHand) {
  six_areas();
  unscan_all();
  // Esc is typed while the first area is being scanned: the next key test
  // (100 ms later by the test's clock) finds it.
  static int readings;
  readings = 0;
  ktr_test::g_scan_clock_step = [] {
    ++readings;
    ktr_test::g_scan_now_ms += 150;
    if (readings == 2) platform::console().push_input("\x1b");
  };
  // A key other than Esc is kept for later.
  platform::console().push_input("x");
  AreaListScan(AREAS, SCAN_ALL, 0, 0, nullptr, nullptr, nullptr);
  ktr_test::g_scan_clock_step = nullptr;
  int count = 0;
  for (uint32_t i = 0; i < AREAS.count(); ++i) count += (AREAS.area_at(i)->flags & AREA_FLAG_SCANNED) ? 1 : 0;
  EXPECT_EQ(count, 1);
  ASSERT_NE(kkbd.queue_head, nullptr);
  EXPECT_EQ(kkbd.queue_head->key & 0xFF, 'x');
  // The status line named the area being scanned.
  EXPECT_NE(row_text(24).find("Scanning Area:"), std::string::npos) << row_text(24);
}

TEST_F(ScanTest, UnreadCountsAcrossUpdates) {
  jam("fido_a", 10, 4);
  jam("fido_b", 10, 10);
  start("AREA FIDO.A a J " + base("fido_a") + "\nAREA FIDO.B b J " + base("fido_b") + "\n");
  Area& a = area("FIDO.A");
  ScanArea(a);
  // The first update takes its own count as the old one.
  EXPECT_EQ(a.unread, 6u);
  EXPECT_FALSE(a.flags & AREA_FLAG_UNREAD_CHANGED);
  EXPECT_TRUE(a.flags & AREA_FLAG_HAS_UNREAD);
  jam("fido_a", 14, 4);
  ScanArea(a);
  EXPECT_EQ(a.unread, 10u);
  EXPECT_TRUE(a.flags & AREA_FLAG_UNREAD_CHANGED);
  ScanArea(a);
  EXPECT_FALSE(a.flags & AREA_FLAG_UNREAD_CHANGED);
  // Nothing after the last-read message: no mark.
  Area& b = area("FIDO.B");
  ScanArea(b);
  EXPECT_EQ(b.unread, 0u);
  EXPECT_FALSE(b.flags & AREA_FLAG_HAS_UNREAD);
  // A marks file whose position lies beyond the count (the base was packed
  // since): nothing unread, no mark, and the screen's counts say so.
  site.write("kestlast.lst", "FIDO.B 50 10 0 1 0 0\n");
  ASSERT_TRUE(AREAS.read_last_list());
  EXPECT_EQ(b.driver->lastread_index, 50u);
  EXPECT_EQ(b.unread, 0u);
  EXPECT_FALSE(b.flags & AREA_FLAG_HAS_UNREAD);
  EXPECT_EQ(b.update_unread(), 0);
  const std::string line = FormatAreaLine(static_cast<uint32_t>(AREAS.find_echoid("FIDO.B")));
  EXPECT_NE(line.find("    10      0"), std::string::npos) << line;
}

// The start-up scan walks the list in the scan order (descriptions here)
// and leaves it in the configured order (unread areas first, then by echo
// id) with the counts the scan found; the current area is the last one the
// scan visited.
TEST_F(ScanTest, TheStartUpScanWalksTheScanOrderAndLeavesTheConfiguredOrder) {
  struct Made {
    const char* name;
    const char* echoid;
    const char* desc;
    uint32_t lastread;
  } made[] = {{"a", "AREA.A", "Zulu", 10}, {"b", "AREA.B", "Yankee", 4},
              {"c", "AREA.C", "X-ray", 10}, {"d", "AREA.D", "Whiskey", 2}};
  std::string areas;
  for (const Made& m : made) {
    jam(m.name, 10, m.lastread);
    areas += std::string("AREA ") + m.echoid + " " + m.desc + " J " + base(m.name) + "\n";
  }
  start(areas, "AREASCAN *\nAREASCANLETTERS ZE\n");
  AREAS.sort("YE");
  EXPECT_EQ(scanned_areas(), "");
  CFG->area_sort = "YE";
  StartupScan();
  std::string order;
  for (uint32_t i = 0; i < AREAS.count(); ++i) order += AREAS.area_at(i)->driver->echo_id() + " ";
  EXPECT_EQ(order, "AREA.B AREA.D AREA.A AREA.C ");
  EXPECT_EQ(area("AREA.B").unread, 6u);
  EXPECT_EQ(area("AREA.D").unread, 8u);
  ASSERT_NE(AA, nullptr);
  EXPECT_EQ(AA->driver->echo_id(), "AREA.A");  // "Zulu" comes last in the scan order
  // The hashed look-ups follow the new order.
  EXPECT_EQ(AREAS.find_echoid("AREA.C"), 3);
  EXPECT_EQ(AREAS.find_echoid("area.d"), 1);
}

}  // namespace
