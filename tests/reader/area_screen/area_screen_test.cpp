// The area selection screen on a headless console: the columns and their
// headings, the bar and the status line, typed search and jump by number,
// the next-unread and next-match moves, leaving and cancelling, the scan
// menu's personal-mail report and heat and zap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/command_codes.h"
#include "config/key_names.h"
#include "foundation/ui/kkbd.h"
#include "reader/area_scan.h"
#include "reader/area_screen.h"
#include "tests/reader/scanning/scan_site.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::ScanSite;

constexpr kkey kSnap = 0x6800;  // a key bound to nothing: the tests' hot key
constexpr kkey kEnter = KEY_ENTER, kEsc = KEY_ESC, kTab = KEY_TAB, kCtrlRight = KEY_CTRL_RIGHT, kDown = KEY_DOWN,
               kAltP = KEY_ALT_P;

std::vector<std::vector<std::string>> g_snaps;

void snap() {
  std::vector<std::string> rows;
  for (int r = 0; r < kvid.screen_rows; ++r) {
    std::string s;
    for (int c = 0; c < kvid.screen_cols; ++c) s += static_cast<char>(vid_get_cell(r, c) & 0xFF);
    rows.push_back(s);
  }
  g_snaps.push_back(rows);
}

class AreaScreenTest : public ScanSite {
 protected:
  void SetUp() override {
    ScanSite::SetUp();
    g_snaps.clear();
    kbd_set_hotkey(kSnap, snap, 0);
  }
  void TearDown() override {
    kbd_set_hotkey(kSnap, nullptr, 0);
    ScanSite::TearDown();
  }

  // Twelve areas OS.1 .. with a separator after the third and the sixth,
  // one echo id of 20 characters; the areas after the second have unread
  // mail, the first two are read.
  void twelve_areas(const std::string& more = "") {
    std::string areas;
    const char* ids[] = {"READ.ONE", "READ.TWO", "FIDO.TECH", "NET.DEV", "OS_2", "A.NAME.OF.TWENTY.CHR",
                         "XFIDO", "E.EIGHT", "E.NINE", "E.TEN", "E.ELEVEN", "E.TWELVE"};
    for (int i = 0; i < 12; ++i) {
      const std::string b = "area" + std::to_string(i);
      jam(b, 8, i < 2 ? 8 : 3);
      areas += "AREA " + std::string(ids[i]) + " \"Description " + std::to_string(i + 1) + "\" J " + base(b) + "\n";
      if (i == 2) areas += "AREASEP SEP.ONE \"Tech areas\" - Echo\n";
      if (i == 5) areas += "AREASEP SEP.TWO \"Other areas\" - Echo\n";
    }
    start(areas, more);
  }
  void scan_all() {
    AreaListScan(AREAS, SCAN_ALL, 0, 0, nullptr, nullptr, nullptr);
    AREAS.sort(nullptr);
  }

  // Runs the screen over `keys` (the snap key takes a picture); the run is
  // ended by the leave command when the keys do not end it.
  int32_t run(int32_t row, std::vector<kkey> keys, uint32_t start_id = 0) {
    for (kkey k : keys) kbd_stuff(k);
    kbd_stuff(CMD_AREALIST_QUIT_NOW);
    picked = start_id ? start_id : AREAS.area_id(0);
    const int32_t r = PickArea(row == 0 ? ">>Pick New Area: " : ">>Copy To Area: ", row, &picked);
    kbd_clear_stuffed();
    return r;
  }
  // The keys of a typed text.
  static std::vector<kkey> typed(const std::string& s) {
    std::vector<kkey> k;
    for (char c : s) k.push_back(static_cast<kkey>(static_cast<unsigned char>(c)));
    return k;
  }
  static std::vector<kkey> cat(std::vector<kkey> a, const std::vector<kkey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // The echo id on the bar row of a picture: the E column of the row whose
  // text is on the bar (the status line names it).
  static std::string status_of(const std::vector<std::string>& pic) { return pic[24]; }
  static bool status_names(const std::vector<std::string>& pic, const std::string& echoid) {
    return pic[24].find(" " + echoid + ": ") != std::string::npos;
  }

  uint32_t picked = 0;
};

TEST_F(AreaScreenTest, ColumnsHeadingsCountsAndTheBarOnTheFirstUnread) {
  twelve_areas();
  run(0, {kSnap});
  ASSERT_EQ(g_snaps.size(), 1u);
  const std::vector<std::string>& before = g_snaps[0];
  // Row 0 the title, row 1 the top border with the headings.
  EXPECT_EQ(before[0].substr(0, 17), ">>Pick New Area: ");
  const std::string& border = before[1];
  EXPECT_EQ(border.substr(2, 4), "Area");
  EXPECT_EQ(border.substr(7, 11), "Description");  // D from 6 inside the frame
  EXPECT_EQ(border.substr(44, 4), "Msgs");         // ends above the C column's last digit
  EXPECT_EQ(border.substr(52, 3), "New");
  EXPECT_EQ(border.substr(57, 6), "EchoID");
  // Never scanned: "-" under Msgs and New.
  EXPECT_EQ(before[2].substr(1, 4), "   1");
  EXPECT_EQ(before[2].substr(7, 13), "Description 1");
  EXPECT_EQ(before[2][47], '-');
  EXPECT_EQ(before[2][54], '-');
  EXPECT_EQ(before[2].substr(57, 8), "READ.ONE");
  // A separator: the border line with its description at the D column.
  EXPECT_EQ(static_cast<uint8_t>(before[5][1]), vid_border_sets[CFG->colours[42]][BS_TOP]);
  EXPECT_EQ(before[5].substr(7, 10), "Tech areas");
  // The twentieth-character echo id fits its column.
  EXPECT_EQ(before[8].substr(57, 20), "A.NAME.OF.TWENTY.CHR");
  // The list is shorter than the window: a line under the last area, blank
  // rows below it.
  EXPECT_EQ(before[15].substr(1, 4), "  12");
  EXPECT_EQ(static_cast<uint8_t>(before[16][1]), vid_border_sets[CFG->colours[42]][BS_TOP]);
  EXPECT_EQ(before[17].substr(1, 78), std::string(78, ' '));

  scan_all();
  g_snaps.clear();
  run(0, {kSnap});
  const std::vector<std::string>& after = g_snaps[0];
  EXPECT_EQ(after[2].substr(42, 13), "     8      0");
  EXPECT_EQ(after[4].substr(42, 13), "     8      5");
  EXPECT_EQ(static_cast<uint8_t>(after[4][5]), 16);  // the unread mark
  // The bar starts on the first area with unread mail.
  EXPECT_TRUE(status_names(after, "FIDO.TECH")) << status_of(after);
  EXPECT_NE(status_of(after).find("FIDO.TECH: 8 msgs, 5 unread, 0 personal"), std::string::npos);
}

TEST_F(AreaScreenTest, TypedTextJumpsToEchoIdsAndNumbers) {
  twelve_areas();
  struct Case {
    std::string typed;
    const char* expect;
  } cases[] = {
      {"FIDO", "FIDO.TECH"},         // begins with
      {"IDO", "FIDO.TECH"},          // else contains
      {"12", "E.TWELVE"},            // the twelfth numbered area, separators not counted
      {"7", "XFIDO"},                // the seventh
      {"os 2", "OS_2"},              // a blank is '_'
      {"QQ", "READ.ONE"},            // nothing matches: the bar stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    g_snaps.clear();
    run(0, cat(typed(c.typed), {kSnap}));
    ASSERT_EQ(g_snaps.size(), 1u);
    EXPECT_TRUE(status_names(g_snaps[0], c.expect)) << status_of(g_snaps[0]);
    std::string shown = c.typed;
    for (char& ch : shown) ch = ch == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(g_snaps[0][0].substr(0, 17 + shown.size()), ">>Pick New Area: " + shown);
  }
  // Tab goes on to the next match; a cursor key clears the text.
  g_snaps.clear();
  run(0, cat(typed("FIDO"), {kTab, kSnap, kTab, kSnap, kDown, kSnap}));
  ASSERT_EQ(g_snaps.size(), 3u);
  EXPECT_TRUE(status_names(g_snaps[0], "XFIDO"));
  EXPECT_TRUE(status_names(g_snaps[1], "FIDO.TECH"));
  EXPECT_EQ(g_snaps[2][0].find("FIDO"), std::string::npos);
}

TEST_F(AreaScreenTest, NextUnreadWithNoneFlaggedMovesOneDownAndWraps) {
  twelve_areas();
  for (uint32_t i = 0; i < AREAS.count(); ++i) AREAS.area_at(i)->flags &= ~AREA_FLAG_HAS_UNREAD;
  g_snaps.clear();
  // From the last area to the first.
  const uint32_t last = AREAS.area_id(AREAS.count() - 1);
  run(6, {kSnap, kCtrlRight, kSnap}, last);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_TRUE(status_names(g_snaps[0], "E.TWELVE"));
  EXPECT_TRUE(status_names(g_snaps[1], "READ.ONE"));
  g_snaps.clear();
  run(6, {kCtrlRight, kSnap});
  EXPECT_TRUE(status_names(g_snaps[0], "READ.TWO"));
}

TEST_F(AreaScreenTest, EnterPicksEscCancelsOnAPickerAndAsksOnTheMainScreen) {
  twelve_areas();
  // Enter on an area gives its id.
  EXPECT_EQ(run(0, {kDown, kEnter}), static_cast<int32_t>(AREAS.area_id(1)));
  EXPECT_EQ(kkbd.quit, 0);
  // Enter on a separator stays; the leave command then ends the run.
  const uint32_t sep = AREAS.area_id(static_cast<uint32_t>(AREAS.find_echoid("SEP.ONE")));
  EXPECT_EQ(run(6, {kEnter, kSnap}, sep), -1);
  EXPECT_EQ(g_snaps.size(), 1u);
  kkbd.quit = 0;
  // Esc on a picker at row 6: -1 and the id under the bar.
  EXPECT_EQ(run(6, {kDown, kDown, kEsc}), -1);
  EXPECT_EQ(picked, AREAS.area_id(2));
  EXPECT_EQ(kkbd.quit, 0);
  // Esc on the main selection asks; No stays, Yes leaves with the quit flag.
  g_snaps.clear();
  EXPECT_EQ(run(0, {kEsc, kSnap, 'n', kSnap, kEsc, 'y'}), -1);
  ASSERT_EQ(g_snaps.size(), 2u);
  bool asked = false;
  for (const std::string& row : g_snaps[0]) asked |= row.find(" Quit Kestro? ") != std::string::npos;
  EXPECT_TRUE(asked);
  EXPECT_EQ(kkbd.quit, 2048);
  kkbd.quit = 0;
}

TEST_F(AreaScreenTest, ThePersonalMailReportCountsMailsAndAreas) {
  twelve_areas("AREAPERSONALSCAN E.*\n");
  // Every third message is to the user (2, 5, 8); 3 were read.
  struct Case {
    const char* area;
    const char* text;
  } cases[] = {
      {"E.TWELVE", " Found 2 personal mails in 1 area "},
      {"READ.ONE", " No personal mail found "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_snaps.clear();
    // Alt-P on a picker, "C Scan Current", then a picture while the report
    // is up.
    const uint32_t id = AREAS.area_id(static_cast<uint32_t>(AREAS.find_echoid(c.area)));
    run(6, {kAltP, 'c', kSnap, 'x'}, id);
    ASSERT_EQ(g_snaps.size(), 1u);
    bool shown = false;
    for (const std::string& row : g_snaps[0]) shown |= row.find(c.text) != std::string::npos;
    EXPECT_TRUE(shown) << c.text;
  }
  // One message in one area: no plural ending at all.
  jam("area11", 8, 6);
  unscan_all();
  g_snaps.clear();
  run(6, {kAltP, 'c', kSnap, 'x'}, AREAS.area_id(static_cast<uint32_t>(AREAS.find_echoid("E.TWELVE"))));
  bool shown = false;
  for (const std::string& row : g_snaps.at(0)) shown |= row.find(" Found 1 personal mail in 1 area ") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(AreaScreenTest, TheSearchTitleIsAsWideAsTheScreen) {
  platform::console().open(platform::ConsoleKind::kHeadless, 30, 100);
  kvid.refresh_state();
  twelve_areas();
  run(0, cat(typed("E."), {kSnap}));
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_EQ(g_snaps[0][0].size(), 100u);
  EXPECT_EQ(g_snaps[0][0].substr(17, 2), "E.");
  EXPECT_EQ(g_snaps[0][0].substr(19), std::string(81, ' '));
}

}  // namespace
