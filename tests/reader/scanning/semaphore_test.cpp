// The semaphore files: what each one found does, that a request is acted
// on once whatever its name, that packet requests run the installed packet
// entries in order (and stay for another program while none is installed),
// and that only the idle main area selection polls them.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/command_codes.h"
#include "reader/area_scan.h"
#include "reader/area_screen.h"
#include "reader/packet_entries.h"
#include "reader/semaphores.h"
#include "services/idle_handler.h"
#include "tests/reader/scanning/scan_site.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::ScanSite;

class SemaphoreTest : public ScanSite {
 protected:
  void SetUp() override {
    ScanSite::SetUp();
    ResetSemaphoreNotes();
  }
  // FIDO.A, FIDO.B, LOCAL and OTHER, with the semaphore lines given.
  void four_areas(const std::string& semaphores) {
    for (const char* n : {"fido_a", "fido_b", "local", "other"}) jam(n, 6, 2);
    start("AREA FIDO.A a J " + base("fido_a") + "\nAREA FIDO.B b J " + base("fido_b") + "\nAREA LOCAL l J " +
              base("local") + "\nAREA OTHER o J " + base("other") + "\n",
          semaphores + "AREAPERSONALSCAN *\n");
  }
  std::string scanned_set() {
    std::string s;
    for (const char* id : {"FIDO.A", "FIDO.B", "LOCAL", "OTHER"})
      if (scanned(id)) s += (s.empty() ? "" : " ") + std::string(id);
    return s;
  }
  bool exists(const std::string& name) { return fs::exists(site.path(name)); }
};

TEST_F(SemaphoreTest, ScanAllAndScanThisAreActedOnOnce) {
  four_areas("SEMAPHORE SCANALL scanall.sem\nSEMAPHORE SCANTHIS scanthis.sem\n");
  site.write("scanall.sem", "");
  CheckSemaphores();
  EXPECT_FALSE(exists("scanall.sem"));
  EXPECT_EQ(scanned_set(), "FIDO.A FIDO.B LOCAL OTHER");
  EXPECT_FALSE(area("FIDO.A").flags & AREA_FLAG_PM_SCANNED);

  unscan_all();
  site.write("scanthis.sem", "FIDO.*, LOCAL\n");
  CheckSemaphores();
  EXPECT_FALSE(exists("scanthis.sem"));
  EXPECT_EQ(scanned_set(), "FIDO.A FIDO.B LOCAL");
  unscan_all();
  CheckSemaphores();
  EXPECT_EQ(scanned_set(), "");
}

TEST_F(SemaphoreTest, AScanThisWhoseNameHoldsABlankOrAnotherCaseGoesAfterOnePoll) {
  fs::create_directories(site.path("flags dir"));
  four_areas("SEMAPHORE SCANTHIS flags dir/Scan This.Sem\nSEMAPHORE PMSCANTHIS PmScan.Now\n");
  site.write("flags dir/Scan This.Sem", "OTHER\n");
  CheckSemaphores();
  EXPECT_FALSE(exists("flags dir/Scan This.Sem"));
  EXPECT_EQ(scanned_set(), "OTHER");
  unscan_all();
  CheckSemaphores();
  EXPECT_EQ(scanned_set(), "");

  // A tosser writes the name in its own case.
  site.write("pmscan.now", "FIDO.B\n");
  CheckSemaphores();
  EXPECT_FALSE(exists("pmscan.now"));
  EXPECT_EQ(scanned_set(), "FIDO.B");
  EXPECT_TRUE(area("FIDO.B").flags & AREA_FLAG_PM_SCANNED);
}

TEST_F(SemaphoreTest, PacketRequestsStayInPlaceAndAreLoggedOnce) {
  four_areas("SEMAPHORE QWKIMPORT qwk.in\nSEMAPHORE SOUPEXPORT soup.out\nSEMAPHORE PMSCANALL pm.all\n");
  site.write("qwk.in", "");
  site.write("soup.out", "");
  site.write("pm.all", "");
  CheckSemaphores();
  CheckSemaphores();
  EXPECT_TRUE(exists("qwk.in"));
  EXPECT_TRUE(exists("soup.out"));
  EXPECT_FALSE(exists("pm.all"));
  EXPECT_TRUE(area("OTHER").flags & AREA_FLAG_PM_SCANNED);
  const std::string log = log_text();
  for (const char* name : {"qwk.in", "soup.out"}) {
    const size_t first = log.find(name);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(name, first + 1), std::string::npos) << log;
  }
  // Nothing of this is an error that the exit shows again.
  EXPECT_EQ(log.find("! "), std::string::npos) << log;
}

// With the packet runs installed, each request file is deleted and its run
// made, in the table's order: the QWK import before the SOUP export.
TEST_F(SemaphoreTest, PacketRequestsRunTheirEntriesInOrder) {
  four_areas("SEMAPHORE QWKIMPORT qwk.in\nSEMAPHORE QWKEXPORT qwk.out\nSEMAPHORE SOUPIMPORT soup.in\n"
             "SEMAPHORE SOUPEXPORT soup.out\n");
  static std::string runs;
  static ktr_test::ConfigSite* where;
  runs.clear();
  where = &site;
  const PacketEntries saved = packet_entries();
  packet_entries().import_qwk = [] {
    runs += fs::exists(where->path("qwk.in")) ? "qwk-import(file still there) " : "qwk-import ";
    return 1;
  };
  packet_entries().export_qwk = [] { return runs += "qwk-export ", 0; };
  packet_entries().import_soup = [] { return runs += "soup-import ", 0; };
  packet_entries().export_soup = [] { return runs += "soup-export ", 0; };
  site.write("soup.out", "");
  site.write("qwk.in", "");
  CheckSemaphores();
  EXPECT_EQ(runs, "qwk-import soup-export ");
  EXPECT_FALSE(exists("qwk.in"));
  EXPECT_FALSE(exists("soup.out"));
  runs.clear();
  site.write("qwk.out", "");
  site.write("soup.in", "");
  CheckSemaphores();
  CheckSemaphores();
  EXPECT_EQ(runs, "qwk-export soup-import ");
  packet_entries() = saved;
}

// The idle main selection polls after IDLETIME; a picker never does.
TEST_F(SemaphoreTest, OnlyTheIdleAreaSelectionPolls) {
  four_areas("SEMAPHORE SCANALL scanall.sem\nSEMAPHORE IDLETIME 2\n");
  kkbd.idle_on = 1;
  kkbd.idle_interval = 20;
  kkbd.last_idle_ms = 0;
  kkbd.last_key_ms = 0;
  static int32_t polled_at;
  static int32_t stop_at;
  static bool file_gone;
  static std::string sem;
  sem = site.path("scanall.sem");
  for (const int32_t row : {6, 0}) {
    SCOPED_TRACE(row);
    unscan_all();
    site.write("scanall.sem", "");
    ktr_test::g_scan_now_ms = 0;
    kkbd.last_key_ms = 0;
    kkbd.last_idle_ms = 0;
    polled_at = -1;
    file_gone = false;
    stop_at = 6000;
    ktr_test::g_scan_clock_step = [] {
      ktr_test::g_scan_now_ms += 100;
      if (!file_gone && !fs::exists(sem)) {
        file_gone = true;
        polled_at = ktr_test::g_scan_now_ms;
      }
      if (ktr_test::g_scan_now_ms == stop_at) kbd_stuff(CMD_AREALIST_QUIT_NOW);
    };
    uint32_t id = AREAS.area_id(0);
    EXPECT_EQ(PickArea(">>Pick New Area: ", row, &id), -1);
    ktr_test::g_scan_clock_step = nullptr;
    EXPECT_EQ(kkbd.quit, 1);
    kkbd.quit = 0;
    if (row != 0) {
      EXPECT_TRUE(fs::exists(sem));
      EXPECT_EQ(scanned_set(), "");
    } else {
      EXPECT_FALSE(fs::exists(sem));
      EXPECT_EQ(scanned_set(), "FIDO.A FIDO.B LOCAL OTHER");
      // Not before the idle time, and the poll counts as a key.
      EXPECT_GE(polled_at, 2000);
      EXPECT_LE(polled_at, 2400);
      EXPECT_GE(kkbd.last_key_ms, polled_at - 200);
    }
  }
  EXPECT_EQ(area_list_shown, 0);
}

}  // namespace
