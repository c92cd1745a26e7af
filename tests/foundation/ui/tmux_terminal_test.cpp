// The screen, window and keyboard layers on a real terminal: ui_demo runs in
// a tmux pane of 80 x 25 on a private tmux server, driven with send-keys and
// read back with capture-pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.h"

namespace {

std::string binary_dir() {
  const char* e = std::getenv("KTR_BINARY_DIR");
  return e ? e : KTR_BINARY_DIR;
}

std::string quote(const std::string& s) { return ktr_test::TmuxSession::quote(s); }

std::string read_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The demo in a private tmux session, with the report file it writes.
class Tmux {
 public:
  Tmux() {
    static int n = 0;
    report_ = "/tmp/ktr-ui-test-" + std::to_string(getpid_for_name()) + "-" + std::to_string(++n) + ".report";
    std::remove(report_.c_str());
  }
  ~Tmux() {
    for (const char* suffix : {"", ".status", ".stty"}) std::remove((report_ + suffix).c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  int run(const std::string& args) { return session_.run(args); }
  // Starts `command` in a new 80 x 25 session.
  bool start(const std::string& command, const std::string& locale = "C.UTF-8") {
    return session_.start(command, locale);
  }
  std::string demo(const std::string& mode) const {
    return binary_dir() + "/ui_demo " + mode + " " + report_;
  }
  void keys(const std::string& names) { session_.keys(names, 0); }
  std::string capture(bool escapes) { return session_.capture(escapes); }
  // With escapes and every row's trailing blanks.
  std::string capture_whole() { return session_.output("capture-pane -p -e -N -t t"); }
  std::string display(const std::string& format) { return session_.display(format); }
  const std::string& report_path() const { return report_; }
  std::string report() const { return read_file(report_); }

  // Waits until the report holds `text`; false after a few seconds.
  bool wait_report(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (report().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool wait_screen(const std::string& text) { return session_.wait_for(text); }

  static long getpid_for_name();

 private:
  ktr_test::TmuxSession session_;
  std::string report_;
};

long Tmux::getpid_for_name() {
  static const long pid = std::stol(read_file("/proc/self/stat"));
  return pid;
}

// One cell of a captured pane: its character (UTF-8) and the colours and
// attributes tmux reports (colour numbers 0-15 or 256-colour indexes; -1 is
// the default).
struct Cell {
  std::string ch;
  int fg = -1, bg = -1;
  bool bold = false, blink = false;
};

// Splits `capture-pane -e` output into rows of cells.
std::vector<std::vector<Cell>> parse_cells(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  Cell pen;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
      if (j < text.size() && text[j] == 'm') {
        std::vector<int> p;
        std::stringstream ss(text.substr(i + 2, j - i - 2));
        std::string part;
        while (std::getline(ss, part, ';')) p.push_back(part.empty() ? 0 : std::stoi(part));
        if (p.empty()) p.push_back(0);
        for (size_t k = 0; k < p.size(); ++k) {
          int v = p[k];
          if (v == 0) pen = Cell{};
          else if (v == 1) pen.bold = true;
          else if (v == 5) pen.blink = true;
          else if (v == 22) pen.bold = false;
          else if (v == 25) pen.blink = false;
          else if (v >= 30 && v <= 37) pen.fg = v - 30;
          else if (v == 39) pen.fg = -1;
          else if (v >= 40 && v <= 47) pen.bg = v - 40;
          else if (v == 49) pen.bg = -1;
          else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
          else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
          else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (v == 38 ? pen.fg : pen.bg) = p[k + 2];
            k += 2;
          }
        }
      }
      i = j + 1;
      continue;
    }
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    Cell cell = pen;
    cell.ch = text.substr(i, len);
    rows.back().push_back(cell);
    i += len;
  }
  return rows;
}

// The cells of a capture as one text, rows without their trailing blanks
// in the terminal's default colours (which tmux may or may not write out):
// equal for two captures that show the same.
std::string shown_cells(const std::string& capture) {
  std::string out;
  for (std::vector<Cell> row : parse_cells(capture)) {
    while (!row.empty() && row.back().ch == " " && row.back().bg == -1 && !row.back().blink) row.pop_back();
    for (const Cell& c : row)
      out += c.ch + "/" + std::to_string(c.fg) + "/" + std::to_string(c.bg) + (c.bold ? "b" : "") + (c.blink ? "k" : "") + " ";
    out += "\n";
  }
  return out;
}

// The terminal colour a PC colour (0-15) becomes.
int ansi(int pc) {
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pc & 7] + (pc & 8 ? 8 : 0);
}

// A cell of a captured pane; a blank when tmux left the rest of the row out.
Cell cell_at(const std::vector<std::vector<Cell>>& rows, size_t r, size_t c) {
  if (r < rows.size() && c < rows[r].size()) return rows[r][c];
  Cell blank;
  blank.ch = " ";
  return blank;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ktr_test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalTest, BorderSetsColoursCursorAndWindowsRestoreExactly) {
  Tmux t;
  ASSERT_TRUE(t.start(t.demo("screens")));
  ASSERT_TRUE(t.wait_report("stage 0"));
  std::string plain0 = t.capture(false), coloured0 = t.capture(true);
  auto cells = parse_cells(coloured0);

  // Every border set as Unicode box drawing, in its colours.
  struct {
    const char* ul;
    const char* top;
    const char* lr;
    int attr;
  } sets[8] = {{"┌", "─", "┘", 0x1F}, {"╔", "═", "╝", 0x2E}, {"╓", "─", "╜", 0x4F}, {"╒", "═", "╛", 0x70},
               {" ", " ", " ", 0x07}, {"┌", "─", "┘", 0x3F}, {"▄", "▄", "▀", 0x5E}, {"+", "-", "+", 0x0A}};
  for (int set = 0; set < 8; ++set) {
    size_t row = (set / 4) * 6, col = (set % 4) * 20;
    Cell ul = cell_at(cells, row, col), top = cell_at(cells, row, col + 5), lr = cell_at(cells, row + 4, col + 15);
    EXPECT_EQ(ul.ch, sets[set].ul) << "set " << set;
    EXPECT_EQ(top.ch, sets[set].top) << "set " << set;
    EXPECT_EQ(lr.ch, sets[set].lr) << "set " << set;
    if (set == 4) continue;  // blanks in grey on black: the terminal's default
    EXPECT_EQ(ul.fg, ansi(sets[set].attr & 0x0F)) << "set " << set;
    EXPECT_EQ(ul.bg, ansi((sets[set].attr >> 4) & 7)) << "set " << set;
  }
  EXPECT_NE(plain0.find("shades ░▒▓█ arrows ↑↓→← letters äöüéß"), std::string::npos);
  Cell blink = cell_at(cells, 14, 0);
  EXPECT_TRUE(blink.blink);
  EXPECT_EQ(blink.fg, ansi(0x09));
  EXPECT_EQ(blink.bg, ansi(0x04));
  EXPECT_EQ(t.display("#{cursor_x},#{cursor_y},#{cursor_flag}"), "5,20,1");

  // A window with a shadow: the characters beneath stay, in dark grey.
  t.keys("n");
  ASSERT_TRUE(t.wait_report("stage 1"));
  cells = parse_cells(t.capture_whole());
  EXPECT_EQ(cell_at(cells, 3, 10).ch, "╔");
  EXPECT_EQ(cell_at(cells, 4, 11).ch, "A");
  Cell shadow = cell_at(cells, 4, 41);  // over the right side of the set-2 box
  EXPECT_EQ(shadow.ch, "─");
  EXPECT_EQ(shadow.fg, 8);
  EXPECT_EQ(shadow.bg, 0);
  Cell bottom = cell_at(cells, 11, 12);
  EXPECT_EQ(bottom.fg, 8);
  // The bottom shadow starts two columns in; before it the plain blank,
  // grey on black, in the terminal's default colours.
  EXPECT_EQ(cell_at(cells, 11, 11).fg, -1);

  // Slid and moved: the text moved with it, the old place is clean.
  t.keys("n");
  ASSERT_TRUE(t.wait_report("stage 2"));
  std::string moved = t.capture(false);
  EXPECT_NE(moved.find("║A window with"), std::string::npos);
  cells = parse_cells(t.capture(true));
  EXPECT_EQ(cell_at(cells, 12, 30).ch, "╔");
  EXPECT_EQ(cell_at(cells, 0, 0).ch, "┌");
  EXPECT_EQ(cell_at(cells, 4, 12).ch, "─");  // the set-0 box shows again

  // Closed: the screen is exactly as before, colours included.
  t.keys("n");
  ASSERT_TRUE(t.wait_report("stage 3"));
  EXPECT_EQ(shown_cells(t.capture(true)), shown_cells(coloured0));
  EXPECT_EQ(t.display("#{cursor_x},#{cursor_y}"), "5,20");
}

TEST_F(TerminalTest, KeysArriveAsPcKeyCodes) {
  Tmux t;
  ASSERT_TRUE(t.start(t.demo("keys")));
  ASSERT_TRUE(t.wait_report("ready"));
  struct {
    const char* key;
    const char* code;
  } cases[] = {
      {"F1", "3B00"},     {"S-F5", "5800"},  {"C-Left", "7300"}, {"M-x", "2D00"},  {"C-a", "1E01"},
      {"BSpace", "0E08"}, {"Home", "4700"},  {"NPage", "5100"},  {"Enter", "1C0D"}, {"Escape", "011B"},
      {"F12", "8600"},    {"C-F1", "5E00"},  {"M-F1", "6800"},   {"Tab", "0F09"},   {"BTab", "0F00"},
      {"End", "4F00"},    {"PPage", "4900"}, {"IC", "5200"},     {"DC", "5300"},    {"Up", "4800"},
      {"C-Up", "8D00"},   {"M-Down", "A000"}, {"ä", "0084"},
  };
  auto line_count = [&] {
    std::string r = t.report();
    return std::count(r.begin(), r.end(), '\n');
  };
  for (auto c : cases) {
    auto before = line_count();
    t.keys(quote(c.key));
    bool arrived = false;
    for (int i = 0; i < 200 && !arrived; ++i) {
      arrived = line_count() > before;
      if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(arrived) << "no key for " << c.key;
    std::string r = t.report();
    r.pop_back();
    EXPECT_EQ(r.substr(r.rfind('\n') + 1), c.code) << c.key;
  }
  // Between keys the idle callback ran from the reader's wait.
  std::string idle = t.capture(false);
  size_t at = idle.find("idle ");
  ASSERT_NE(at, std::string::npos);
  int calls = std::stoi(idle.substr(at + 5));
  EXPECT_TRUE(t.wait_screen("idle " + std::to_string(calls + 3)));
  t.keys("C-q");
  EXPECT_TRUE(t.wait_report("1011"));
}

// Every way out gives the terminal back: the shell that started the program
// has echo and line editing, a visible cursor and the main screen.
TEST_F(TerminalTest, TerminalIsGivenBackOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* mode;
    const char* end;  // signal to send, or keys to press
    bool signal;
    int status;
  } ways[] = {
      {"normal exit", "keys", "C-q", false, 0},  {"fatal error exit", "fatal", "", false, 34},
      {"SIGINT", "wait", "INT", true, 130},      {"SIGTERM", "wait", "TERM", true, 143},
      {"SIGHUP", "wait", "HUP", true, 129},      {"SIGQUIT", "wait", "QUIT", true, 131},
      {"SIGABRT", "wait", "ABRT", true, 134},    {"SIGSEGV", "wait", "SEGV", true, 139},
      {"SIGBUS", "wait", "BUS", true, 135},      {"SIGFPE", "wait", "FPE", true, 136},
      {"SIGILL", "wait", "ILL", true, 132},      {"uncaught exception", "throw", "t", false, 134},
      // Every other signal whose default action ends the process, by number
      // (the shell's kill need not know their names).
      {"SIGUSR1", "wait", "10", true, 138},      {"SIGUSR2", "wait", "12", true, 140},
      {"SIGPIPE", "wait", "13", true, 141},      {"SIGALRM", "wait", "14", true, 142},
      {"SIGTRAP", "wait", "5", true, 133},       {"SIGXCPU", "wait", "24", true, 152},
      {"SIGPROF", "wait", "27", true, 155},      {"SIGPWR", "wait", "30", true, 158},
      {"SIGSYS", "wait", "31", true, 159},       {"SIGRTMIN", "wait", "34", true, 162},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Tmux t;
    ASSERT_TRUE(t.start("env PS1='sh> ' bash --norc --noprofile -i"));
    ASSERT_TRUE(t.wait_screen("sh>"));
    std::string status = t.report_path() + ".status";
    // Through sh -c, so the status is recorded even after a signal (an
    // interactive bash would drop the rest of the line).
    // No core files from the signals that dump one.
    t.keys(quote("sh -c " + quote("ulimit -c 0; " + t.demo(w.mode) + "; echo status=$? > " + status)) + " Enter");
    ASSERT_TRUE(t.wait_report("ready"));
    if (*w.end) {
      EXPECT_EQ(t.display("#{alternate_on}"), "1");
    }
    std::string rep = t.report();
    long pid = std::stol(rep.substr(rep.find("pid ") + 4));
    if (w.signal)
      std::system(("kill -" + std::string(w.end) + " " + std::to_string(pid)).c_str());
    else if (*w.end)
      t.keys(w.end);
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
      ended = read_file(status).find("status=") != std::string::npos;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(read_file(status), "status=" + std::to_string(w.status) + "\n");
    EXPECT_EQ(t.display("#{alternate_on}"), "0");
    EXPECT_EQ(t.display("#{cursor_flag}"), "1");
    EXPECT_EQ(t.display("#{keypad_flag}"), "0");
    std::string modes = t.report_path() + ".stty";
    t.keys(quote("stty -a > " + modes + "; echo typed-$((40+2))") + " Enter");
    ASSERT_TRUE(t.wait_screen("typed-42"));
    std::string stty = read_file(modes);
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    std::remove(status.c_str());
    std::remove(modes.c_str());
  }
}

// A program that ignores SIGHUP (nohup, a mailer that starts it) loses its
// terminal: the key reader says so once and then waits without spinning,
// with and without idle calls.
TEST_F(TerminalTest, EndOfInputIsOneEventAndNothingSpins) {
  for (const char* idle : {"", " idle"}) {
    SCOPED_TRACE(idle);
    Tmux t;
    ASSERT_TRUE(t.start("sh -c " + quote("trap '' HUP; " + t.demo("gone") + idle)));
    ASSERT_TRUE(t.wait_report("ready"));
    t.keys("x");
    t.run("kill-pane -t t");
    // Two seconds of reading after the end, then the figures.
    for (int i = 0; i < 500 && t.report().find("gone ") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string r = t.report();
    size_t at = r.find("gone ");
    ASSERT_NE(at, std::string::npos) << r;
    int events = 0, keys = 0;
    long cpu = -1;
    ASSERT_EQ(std::sscanf(r.c_str() + at, "gone %d %d %ld", &events, &keys, &cpu), 3);
    EXPECT_EQ(events, 1);
    EXPECT_GE(keys, 5);    // an Esc now and then lets screens unwind
    EXPECT_LE(keys, 40);   // but at most about ten a second
    EXPECT_LT(cpu, 600);   // two seconds of waiting are not two seconds of work
  }
}

TEST_F(TerminalTest, ResizeKeepsTheScreenSizeConsistent) {
  Tmux t;
  std::string status = t.report_path() + ".status";
  ASSERT_TRUE(t.start("sh -c " + quote(t.demo("resize") + "; echo status=$? > " + status + "; sleep 30")));
  ASSERT_TRUE(t.wait_report("ready"));
  // Asks for the size until the new one has reached the program: a loaded
  // machine may take a while to deliver the resize.
  auto size_seen = [&](int rows, int cols) {
    size_t reported = t.report().size();
    std::string size = std::to_string(rows) + "x" + std::to_string(cols);
    for (int i = 0; i < 100; ++i) {
      t.keys("r");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (t.report().find(size + " console " + size, reported) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(size_seen(25, 80));
  t.run("resize-window -t t -x 100 -y 30");
  EXPECT_TRUE(size_seen(30, 100));
  EXPECT_TRUE(t.wait_screen("30x100"));
  // A burst of resizes while it draws; the size it reads afterwards is the
  // terminal's.
  for (int i = 0; i < 10; ++i) {
    t.run("resize-window -t t -x " + std::to_string(30 + i * 7) + " -y " + std::to_string(8 + i));
    t.keys("r");
  }
  t.run("resize-window -t t -x 40 -y 10");
  EXPECT_TRUE(size_seen(10, 40));
  // Down to one cell, and up again past where it started: each time the
  // size the screen layer reports is the terminal's, and the picture is
  // drawn at that size.
  struct {
    int rows, cols;
  } sizes[] = {{1, 1}, {2, 3}, {1, 1}, {40, 120}, {3, 2}, {30, 90}};
  for (auto z : sizes) {
    t.run("resize-window -t t -x " + std::to_string(z.cols) + " -y " + std::to_string(z.rows));
    EXPECT_TRUE(size_seen(z.rows, z.cols)) << z.rows << "x" << z.cols;
  }
  auto cells = parse_cells(t.capture(true));
  EXPECT_EQ(cell_at(cells, 0, 0).ch, "╔");
  EXPECT_EQ(cell_at(cells, 0, 89).ch, "╗");
  EXPECT_EQ(cell_at(cells, 29, 89).ch, "╝");
  EXPECT_EQ(cell_at(cells, 1, 1).ch, "3");  // "30x90 ..."
  t.keys("C-q");
  for (int i = 0; i < 200 && read_file(status).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(read_file(status), "status=0\n");
  std::remove(status.c_str());
}

// An 8-colour terminal has 64 colour pairs for the 64 combinations: every
// one shows in its own colours (bright foregrounds as bold), whatever order
// they were drawn in.
TEST_F(TerminalTest, EveryColourCombinationShowsOnAnEightColourTerminal) {
  Tmux t;
  ASSERT_TRUE(t.start("env TERM=linux " + t.demo("colours")));
  ASSERT_TRUE(t.wait_report("ready"));
  // The pane may show the picture a little after the program has drawn it:
  // the last combination on the screen says it is all there.
  std::vector<std::vector<Cell>> cells;
  ktr_test::wait_until([&] {
    cells = parse_cells(t.capture(true));
    return cell_at(cells, 7, 15).ch == "X";
  });
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      SCOPED_TRACE("fg " + std::to_string(fg) + " bg " + std::to_string(bg));
      Cell c = cell_at(cells, bg, fg);
      EXPECT_EQ(c.ch, "X");
      EXPECT_EQ(c.bold, (fg & 8) != 0);
      if ((fg & 7) == 7 && bg == 0 && c.fg == -1 && c.bg == -1) continue;  // the terminal's own grey on black
      EXPECT_EQ(c.fg, ansi(fg & 7));
      EXPECT_EQ(c.bg, ansi(bg));
    }
  }
  t.keys("C-q");
}

// Without a UTF-8 locale the boxes come from the terminal's own line set
// (tmux shows those cells as the set's letters: l, q, k, x, m, j).
TEST_F(TerminalTest, BoxesUseTheTerminalLineSetOutsideUtf8) {
  Tmux t;
  ASSERT_TRUE(t.start(t.demo("screens"), "C"));
  ASSERT_TRUE(t.wait_report("stage 0"));
  std::string screen = t.capture(false);
  EXPECT_EQ(screen.substr(0, 18), "lqqqqqqqqqqqqqqk  ");
  EXPECT_NE(screen.find("x set 1        x"), std::string::npos);  // double lines drawn single
  EXPECT_NE(screen.find("shades aaa0"), std::string::npos);
}

TEST_F(TerminalTest, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Tmux t;
  ASSERT_TRUE(t.start(t.demo("suspend")));
  ASSERT_TRUE(t.wait_report("ready"));
  std::string drawn = t.capture(true);
  t.keys("s");
  ASSERT_TRUE(t.wait_report("suspended"));
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(t.display("#{cursor_flag}"), "1");
  t.keys("typed-by-the-user Enter");
  EXPECT_TRUE(t.wait_report("got:typed-by-the-user"));  // a whole line: the terminal's normal mode
  ASSERT_TRUE(t.wait_report("resumed"));
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
  EXPECT_EQ(shown_cells(t.capture(true)), shown_cells(drawn));
}

// What each step of the "costs" demo sent ("costs NAME BYTES WRITES" lines).
std::map<std::string, std::pair<long, long>> parse_costs(const std::string& text) {
  std::map<std::string, std::pair<long, long>> costs;
  std::istringstream in(text);
  std::string word, name;
  long bytes, writes;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    if (l >> word >> name >> bytes >> writes && word == "costs") costs[name] = {bytes, writes};
  }
  return costs;
}

// Every change of the screen goes out as one update, as dear as what curses
// itself sends for the same screens with one refresh each (a Python curses
// program replays them on the same kind of terminal).
TEST_F(TerminalTest, EachScreenChangeCostsNoMoreThanOneCursesRefresh) {
  if (std::system("python3 -c 'import curses' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Python curses";
  Tmux demo;
  ASSERT_TRUE(demo.start(demo.demo("costs")));
  ASSERT_TRUE(demo.wait_report("done"));
  auto ours = parse_costs(demo.report());
  Tmux reference;
  std::string out = reference.report_path() + ".curses";
  ASSERT_TRUE(reference.start("python3 " + std::string(KTR_SOURCE_DIR) + "/tests/foundation/ui/curses_costs.py " +
                              demo.report_path() + ".screens " + out));
  std::string done;
  for (int i = 0; i < 500 && done.find("done") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = read_file(out);
  }
  auto ref = parse_costs(done);
  std::remove(out.c_str());
  std::remove((demo.report_path() + ".screens").c_str());
  const char* steps[] = {"first-draw",   "one-character", "window-open", "teletype-line", "window-slide",
                         "window-move",  "window-close",  "menu-bar",    "menu-pulldown"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(ours.count(step) && ref.count(step));
    auto [bytes, writes] = ours[step];
    auto [ref_bytes, ref_writes] = ref[step];
    EXPECT_GT(bytes, 0);
    EXPECT_LE(bytes * 2, ref_bytes * 3) << bytes << " bytes against " << ref_bytes;
    EXPECT_LE(writes * 2, ref_writes * 3) << writes << " writes against " << ref_writes;
  }
}

// Without a terminal no key can come: a test finds none waiting (so work
// that stops on a typed Esc runs on), and every wait is answered with Esc.
TEST(NoTerminal, WaitsForKeysEndWithoutATerminal) {
  std::string report = "/tmp/ktr-ui-notty-" + std::to_string(Tmux::getpid_for_name());
  std::remove(report.c_str());
  std::string cmd = "timeout 20 " + binary_dir() + "/ui_demo notty " + report + " </dev/null >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string got = read_file(report);
  EXPECT_NE(got.find("headless keytest 0000 waits 011B 011B 011B"), std::string::npos) << got;
  std::remove(report.c_str());
}

TEST_F(TerminalTest, OutsideTextCannotControlTheTerminalOrTheWindow) {
  Tmux t;
  ASSERT_TRUE(t.start(t.demo("text")));
  ASSERT_TRUE(t.wait_report("ready"));
  std::string screen = t.capture(false);
  EXPECT_NE(screen.find("Subj: ←EWhi←[2J←]0;owned• end"), std::string::npos) << screen;
  EXPECT_NE(t.display("#{pane_title}"), "owned");
  EXPECT_NE(screen.find("┌"), std::string::npos);
}

}  // namespace
