// The area selection screen of the real program in a tmux pane of 80 x 25
// over 200 generated JAM areas with separators: the headings over their
// columns, "-" before a scan, the bar and the status line, typed search
// and jumps, leaving; then crashmail tosses into one area and a SCANALL
// semaphore makes the screen show what came in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"
#include "tests/support/jam_area_generator.h"

namespace {

using namespace ktr_test;

// The row as one string per screen column (a box character of several
// UTF-8 bytes is one column).
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size(); ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) == 0x80 && !out.empty())
      out.back() += row[i];
    else
      out.push_back(std::string(1, row[i]));
  }
  return out;
}
// Columns [from, from + n) of a row as text.
std::string cols(const std::string& row, size_t from, size_t n) {
  const std::vector<std::string> c = cells(row);
  std::string s;
  for (size_t i = from; i < from + n; ++i) s += i < c.size() ? c[i] : " ";
  return s;
}
// The row that shows `echoid` in the echo id column.
std::string row_of(ReaderPane& p, const std::string& echoid) {
  for (const std::string& r : p.rows())
    if (cols(r, 57, echoid.size() + 1) == echoid + " ") return r;
  return "";
}

class AreaScreenTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    // 200 areas of 12 messages; the first 20 are read, the others have 4
    // unread; a separator before every 50th; FIDO.TECH is area 30, OS_2
    // area 40, and area 12 has an echo id of 20 characters.
    std::string areas;
    for (int i = 1; i <= 200; ++i) {
      std::string id = "AREA." + std::to_string(i);
      if (i == 12) id = "A.NAME.OF.TWENTY.CHR";
      if (i == 30) id = "FIDO.TECH";
      if (i == 31) id = "XFIDO";
      if (i == 40) id = "OS_2";
      if (i % 50 == 1) areas += "AREASEP SEP." + std::to_string(i) + " \"Areas from " + std::to_string(i) + "\" - Echo\n";
      JamAreaSpec spec;
      spec.messages = 12;
      spec.lastread = i <= 20 ? 12 : 8;
      spec.personal_every = 0;
      const std::string base = site.path() + "/jam/a" + std::to_string(i);
      std::filesystem::create_directories(site.path() + "/jam");
      WriteJamArea(base, spec);
      areas += "AREA " + id + " \"Description of area " + std::to_string(i) + "\" J " + base + "\n";
    }
    site.write("KESTRO.CFG", "USERNAME Sysop Name\nADDRESS 2:250/1\nAREAORDERKEYS O\nJAMPATH " + site.path() +
                                 "/jam/\nSEMAPHORE SCANALL " + site.path() + "/scanall.sem\nSEMAPHORE IDLETIME 1\n" +
                                 areas);
  }
  TempDir site;
};

TEST_F(AreaScreenTmux, TwoHundredAreasTheirColumnsSearchAndAScanAfterATossing) {
  ReaderPane p(site.path(), "");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Description of area 1 "));
  // The headings in the top border over their columns.
  const std::string border = p.row(1);
  EXPECT_EQ(cols(border, 2, 4), "Area") << border;
  EXPECT_EQ(cols(border, 7, 11), "Description") << border;
  EXPECT_EQ(cols(border, 44, 4), "Msgs") << border;
  EXPECT_EQ(cols(border, 52, 3), "New") << border;
  EXPECT_EQ(cols(border, 57, 6), "EchoID") << border;
  // A separator first, then the areas; "-" before any scan; the echo id of
  // 20 characters fits.
  EXPECT_EQ(cols(p.row(2), 6, 14), "═Areas from 1═") << p.row(2);
  const std::string first = row_of(p, "AREA.1");
  EXPECT_EQ(cols(first, 1, 4), "   1") << first;
  EXPECT_EQ(cols(first, 47, 1), "-") << first;
  EXPECT_EQ(cols(first, 54, 1), "-") << first;
  EXPECT_NE(row_of(p, "A.NAME.OF.TWENTY.CHR"), "");

  // Typed text: an echo id beginning with it, a number, blank as '_'.
  p.keys("F I D O");
  EXPECT_TRUE(p.shows(">>Pick New Area: FIDO"));
  EXPECT_TRUE(p.shows(" FIDO.TECH: ")) << p.row(24);
  p.keys("Tab");
  EXPECT_TRUE(p.shows(" XFIDO: ")) << p.row(24);
  p.keys("Down 1 2");
  EXPECT_TRUE(p.shows(" A.NAME.OF.TWENTY.CHR: ")) << p.row(24);
  p.keys("Down O S Space 2");
  EXPECT_TRUE(p.shows(" OS_2: ")) << p.row(24);
  EXPECT_TRUE(p.shows(">>Pick New Area: OS_2"));

  // crashmail tosses three messages into FIDO.TECH; the SCANALL semaphore
  // that the tosser leaves makes the idle screen scan every area and go.
  if (have_crashmail()) {
    CrashmailConfig cc;
    cc.aka = "2:250/1.0";
    cc.packet_dir = "pk";
    cc.dupe_mode = "IGNORE";
    cc.lines = "DEFAULTZONE 2\nNOROUTE\nNODE 2:250/2 \"\" \"\"\n";
    cc.areas = {{"FIDO.TECH", "JAM", site.path() + "/jam/a30", ""}};
    CrashmailSite cm(site.path() + "/cm", cc);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(cm.crashwrite(cm.dir("in"), {"FROMNAME", "Hub Sysop", "FROMADDR", "2:250/2", "TONAME", "All",
                                             "SUBJECT", "Tossed " + std::to_string(i), "AREA", "FIDO.TECH"},
                              "Tossed text\n"),
                0)
          << cm.output();
    ASSERT_EQ(cm.crashmail({"TOSS", "NOSECURITY"}), 0) << cm.output();
    write_file(site.path() + "/scanall.sem", "");
    bool scanned = false;
    for (int i = 0; i < 100 && !scanned; ++i) {
      sleep_ms(100);
      scanned = !std::filesystem::exists(site.path() + "/scanall.sem");
    }
    ASSERT_TRUE(scanned) << "the semaphore stays";
    p.keys("Down F I D O . T");
    ASSERT_TRUE(p.shows(" FIDO.TECH: 15 msgs, 7 unread, 0 personal")) << p.row(24);
    EXPECT_EQ(cols(row_of(p, "FIDO.TECH"), 42, 13), "    15      7") << row_of(p, "FIDO.TECH");
      EXPECT_EQ(cols(row_of(p, "AREA.32"), 42, 13), "    12      4") << row_of(p, "AREA.32");
  }

  // Esc asks; Yes leaves.
  p.keys("Escape");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("Enter");
  EXPECT_EQ(p.status(), 0);
}

}  // namespace

namespace {

// A shell from the area list: the screen comes back cell for cell as it was,
// and once the program has ended, nothing the shell wrote stays on the
// terminal's main screen.
TEST_F(AreaScreenTmux, TheShellComesBackToTheSameScreenAndLeavesNothingBehind) {
  TempDir files;
  const std::string status = files.file("status");
  TmuxSession s;
  ASSERT_TRUE(s.start("sh -c " + TmuxSession::quote("cd " + TmuxSession::quote(site.path()) +
                                                    " && COMSPEC=/bin/sh " + ktr2_path() + "; echo rc=$? > " +
                                                    TmuxSession::quote(status) + "; sleep 60")));
  ASSERT_TRUE(s.wait_for("Description of area 1 "));
  s.keys("Down Down");
  ASSERT_TRUE(s.wait_for(" AREA.2: "));
  const std::string before = s.capture(true);
  s.keys("M-o");
  ASSERT_TRUE(s.wait_for("Kestro Shell. Type EXIT To Return."));
  s.type("echo SHELL''TEXT; exit");
  s.keys("Enter");
  ASSERT_TRUE(s.wait_for("Description of area 1 "));
  // The clock on the status line may have moved on meanwhile: its last row
  // aside, every cell is as it was, colours included.
  auto without_clock = [](const std::string& screen) { return screen.substr(0, screen.rfind('\n', screen.size() - 2)); };
  for (int i = 0; i < 50 && without_clock(s.capture(true)) != without_clock(before); ++i) sleep_ms(20);
  EXPECT_EQ(without_clock(s.capture(true)), without_clock(before));
  s.keys("Escape");
  ASSERT_TRUE(s.wait_for(" Quit Kestro? "));
  s.keys("Enter");
  EXPECT_EQ(wait_exit_status(status), 0);
  const std::string after = s.capture();
  EXPECT_EQ(after.find("SHELLTEXT"), std::string::npos) << after;
  EXPECT_EQ(after.find("Kestro Shell"), std::string::npos) << after;
}

}  // namespace

namespace {

// What curses sends to draw `capture` (a tmux capture with escapes) once on
// a cleared terminal of rows x cols, by the reference script on the same
// kind of terminal; -1 when it did not run.
long curses_bytes(const std::string& capture, int rows, int cols) {
  TempDir files;
  const std::string screen = files.file("screen");
  {
    std::ofstream(screen, std::ios::binary) << capture;
  }
  const std::string out = files.file("costs");
  TmuxSession reference;
  if (!reference.start("python3 " + std::string(KTR_SOURCE_DIR) + "/tests/foundation/ui/curses_costs.py --captures " +
                           out + " " + screen,
                       "C.UTF-8", cols, rows))
    return -1;
  const std::string done = wait_for_file(out);
  long bytes = -1;
  if (std::sscanf(done.c_str(), "costs %*s %ld", &bytes) != 1) return -1;
  return bytes;
}

// A resize lays the area list out again at once for the new size, the
// status line on the new last row, and sends it once: about what curses
// sends to draw that screen.
TEST_F(AreaScreenTmux, AResizeIsLaidOutAtOnceAndDrawnOnce) {
  if (std::system("python3 -c 'import curses' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Python curses";
  ReaderPane p(site.path(), "");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Description of area 1 "));
  TempDir files;
  const std::string raw = files.file("raw");
  struct Size {
    int rows, cols;
  };
  for (const Size s : {Size{40, 120}, Size{25, 80}, Size{8, 30}}) {
    SCOPED_TRACE(std::to_string(s.cols) + "x" + std::to_string(s.rows));
    std::remove(raw.c_str());
    p.session().run("pipe-pane -o -t t " + TmuxSession::quote("cat >> " + raw));
    p.session().run("resize-window -t t -x " + std::to_string(s.cols) + " -y " + std::to_string(s.rows));
    // Laid out for the size: the status line on the last row, the frame's
    // right corner in the last column.
    bool laid_out = false;
    for (int i = 0; i < 250 && !laid_out; ++i) {
      const std::vector<std::string> rows = p.rows();
      laid_out = static_cast<int>(rows.size()) == s.rows && rows.back().find("Kestro/2") != std::string::npos &&
                 columns(rows[1]) == static_cast<size_t>(s.cols) && rows[1].rfind("\u2557") == rows[1].size() - 3;
      if (!laid_out) sleep_ms(20);
    }
    ASSERT_TRUE(laid_out) << p.session().capture();
    p.session().run("pipe-pane -t t");
    sleep_ms(100);  // the pipe's copy catching up with the pane
    const long ours = static_cast<long>(read_file(raw).size());
    const long reference = curses_bytes(p.session().capture(true), s.rows, s.cols);
    ASSERT_GT(reference, 0);
    // Once: a second picture (the old layout first, then the new) costs
    // at least a fifth more than curses drawing the new one.
    EXPECT_LE(ours * 5, reference * 6) << ours << " bytes against " << reference;
  }
  p.keys("Escape");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("Enter");
  EXPECT_EQ(p.status(), 0);
}

}  // namespace

namespace {

// On a terminal without colours (vt100) the bar stands out of the rows: the
// rows are plain (their text is lighter than their background), the bar is
// reverse video (dark text on grey).
TEST_F(AreaScreenTmux, OnAMonoTerminalTheBarStandsOut) {
  TmuxSession s;
  ASSERT_TRUE(s.start("sh -c " + TmuxSession::quote("cd " + TmuxSession::quote(site.path()) + " && TERM=vt100 " +
                                                    ktr2_path() + "; sleep 60")));
  ASSERT_TRUE(s.wait_for("Description of area 1 "));
  std::vector<std::string> rows;
  {
    std::istringstream in(s.capture(true));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
  }
  // One area row, the bar's, in reverse video; every other in plain.
  int areas = 0, reversed = 0;
  for (const std::string& r : rows) {
    if (r.find("Description of area ") == std::string::npos) continue;
    ++areas;
    if (r.find("\x1b[7m") != std::string::npos || r.find(";7m") != std::string::npos) ++reversed;
  }
  EXPECT_GT(areas, 10);
  EXPECT_EQ(reversed, 1) << s.capture(true);
}

}  // namespace

namespace {

// Start-up with AREASCAN * where one JAM area's folder is gone: the
// program starts, the area shows no counts and its status line says why,
// entering it says why and goes back to the list, and the other areas work.
TEST(UnusableAreas, AMissingBaseNeverEndsTheProgram) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir site;
  {
    BaseWriter writer(site.path());
    ASSERT_EQ(writer.save(site.path() + "/jam/here", {make_message("Someone", "Still here", "Text.\r")}).size(), 1u);
  }
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() + "/\nJAMPATH " +
                               site.path() + "/\nAREASCAN *\nAREAORDERKEYS O\n"
                               "AREA GONE \"A base whose folder is gone\" J " + site.path() + "/nowhere/gone\n"
                               "AREA HERE \"A base that is there\" J " + site.path() + "/jam/here\n");
  ReaderPane p(site.path(), "");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("A base that is there")) << p.session().capture();
  std::string gone;
  for (const std::string& r : p.rows())
    if (r.find("A base whose folder is gone") != std::string::npos) gone = r;
  EXPECT_TRUE(std::regex_search(gone, std::regex("gone +n/a +n/a +GONE "))) << gone;
  p.keys("Home");
  ASSERT_TRUE(p.shows("GONE: cannot be used: A JAM msgbase file")) << p.row(24);
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Area not available ")) << p.session().capture();
  EXPECT_TRUE(p.shows(site.path() + "/nowhere/gone.jhr")) << p.session().capture();
  p.keys("Space");
  ASSERT_TRUE(p.shows(">>Pick New Area:"));
  p.session().type("HERE");
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Still here")) << p.session().capture();
  p.keys("Escape");
  ASSERT_TRUE(p.shows(">>Pick New Area:"));
  p.keys("Escape");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("Enter");
  EXPECT_EQ(p.status(), 0);
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(site.path()))
    if (e.path().extension() == ".log" || e.path().extension() == ".LOG") log += read_file(e.path().string());
  EXPECT_NE(log.find("A JAM msgbase file could not be opened."), std::string::npos) << log;
}

}  // namespace
