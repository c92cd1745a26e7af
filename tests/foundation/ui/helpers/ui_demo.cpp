// A small program that drives the screen, window and keyboard layers on a
// real terminal, for the tmux tests. Usage: ui_demo MODE REPORT-FILE
//
//   screens  stage by stage on each key 'n': the border sets and colours;
//            a window with a shadow over them; that window slid and moved;
//            the window closed again. Writes "stage N" to the report file
//            after each stage is on the screen.
//   keys     writes the code of every key read ("%04X" per line) until Ctrl-Q;
//            shows a count of idle calls (every 100 ms).
//   wait     draws a box and reads keys for ever (the signal test kills it).
//   resize   on each key 'r' takes the terminal size again and reports
//            "ROWSxCOLS" and what the screen layer reads; Ctrl-Q ends.
//   fatal    ends through the fatal error exit.
//   throw    on 't' throws an exception that nobody catches.
//   colours  every attribute without blink, an 'X' in row bg, column fg
//            (0-15) from the top left, after a screen in other colours.
//   gone     reads keys (with idle calls every 100 ms when a third argument
//            "idle" is given); once the terminal's input has ended, reads on
//            for two seconds and writes "gone EVENTS KEYS CPU-MS".
//   notty    (run without a terminal) tests for a waiting key, then waits
//            for keys in every way, and reports what it got.
//   text     writes outside text (with ESC codes) through the safe form.
//   suspend  on 's' gives the terminal back to a shell that reads a line,
//            then takes it again.
//   costs    draws a series of screens (first draw, one character, a window
//            opened, written, slid, moved, closed, a menu bar and its
//            pull-down), one terminal update each, and writes
//            "costs NAME BYTES WRITES" per step (what the process wrote, from
//            /proc/self/io) to the report and every screen as it stood to
//            REPORT-FILE.screens, then "done".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>
#include <stdexcept>
#include <string>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "platform/cp437.h"
#include "tests/support/process_io.h"

namespace {

const char* g_report = nullptr;

void report(const std::string& line) {
  platform::console().flush();
  FILE* f = std::fopen(g_report, "a");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

void wait_for(kkey key) {
  while (kbd_read(0) != key) {
  }
}

void draw_border_sets() {
  vid_clear(0x07);
  static const int kAttrs[8] = {0x1F, 0x2E, 0x4F, 0x70, 0x07, 0x3F, 0x5E, 0x0A};
  for (int set = 0; set < 8; ++set) {
    int row = (set / 4) * 6, col = (set % 4) * 20;
    vid_box(row, col, row + 4, col + 15, set, kAttrs[set], -1);
    char label[16];
    std::snprintf(label, sizeof label, "set %d", set);
    vid_print(row + 2, col + 2, kAttrs[set], label);
  }
  vid_print(13, 0, 0x07, "shades \xb0\xb1\xb2\xdb arrows \x18\x19\x1a\x1b letters \x84\x94\x81\x82\xe1");
  vid_print(14, 0, 0xC9, "bright red on light grey, blink bit");
  vid_goto(20, 5);
}

int run_screens() {
  draw_border_sets();
  report("stage 0");
  wait_for(0x316E);
  win_open(3, 10, 10, 40, 1, 0x1F, 0x17, -1, -1);
  win_title(" Over ", 2, 0x1E);
  win_puts("A window with\na shadow");
  win_shadow(0x08);
  report("stage 1");
  wait_for(0x316E);
  for (int i = 0; i < 4; ++i) win_slide(3);
  win_move(12, 30);
  report("stage 2");
  wait_for(0x316E);
  win_move(3, 10);
  win_close();
  vid_goto(20, 5);
  report("stage 3");
  wait_for(0x316E);
  return 0;
}

int g_idle_calls = 0;

void count_idle() {
  char line[32];
  std::snprintf(line, sizeof line, "idle %d", ++g_idle_calls);
  vid_print(2, 0, 0x07, line);
}

int run_keys() {
  // The idle callback runs while the reader waits on the terminal; a short
  // interval keeps the test quick.
  kkbd.idle_on = 1;
  kkbd.idle_interval = 100;
  kkbd.idle_callback = count_idle;
  kbd_reset_idle();
  vid_clear(0x07);
  vid_print(0, 0, 0x07, "press keys; Ctrl-Q ends");
  report("ready");
  for (;;) {
    kkey k = kbd_read(0);
    char line[8];
    std::snprintf(line, sizeof line, "%04X", k);
    vid_print(1, 0, 0x0F, line);
    report(line);
    if (k == 0x1011) return 0;
  }
}

long cpu_ms() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000L + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

int run_gone(bool idle) {
  if (idle) {
    kkbd.idle_on = 1;
    kkbd.idle_interval = 100;
    kkbd.idle_callback = count_idle;
    kbd_reset_idle();
  }
  draw_border_sets();
  report("ready");
  int events = 0, keys = 0;
  int32_t since = 0;
  long cpu_at = 0;
  for (;;) {
    kkey k = kbd_read(0);
    if (k == KKEY_NONE && kbd_input_gone()) {
      if (events++ == 0) {
        since = kbd_now_ms();
        cpu_at = cpu_ms();
      }
      continue;
    }
    if (!events) continue;
    ++keys;
    if (kbd_now_ms() - since >= 2000) break;
  }
  char line[64];
  std::snprintf(line, sizeof line, "gone %d %d %ld", events, keys, cpu_ms() - cpu_at);
  report(line);
  return 0;
}

int run_colours() {
  vid_clear(0x1F);  // the combinations drawn first must not be the ones looked at
  vid_print(20, 0, 0x4E, "other colours first");
  report("drawn");
  kbd_wait_ms(100);
  vid_clear(0x07);
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) vid_putc(bg, fg, bg << 4 | fg, 'X');
  report("ready");
  wait_for(0x1011);
  return 0;
}

int run_wait() {
  draw_border_sets();
  report("ready");
  for (;;) kbd_read(0);
}

int run_resize() {
  vid_clear(0x17);
  report("ready");
  for (;;) {
    kkey k = kbd_read(0);
    if (k == 0x1011) return 0;
    if ((k & 0xFF) != 'r') continue;
    kvid.refresh_state();
    vid_clear(0x17);
    vid_box(0, 0, kvid.screen_rows - 1, kvid.screen_cols - 1, 1, 0x1F, -1);
    char line[64];
    std::snprintf(line, sizeof line, "%dx%d console %dx%d", kvid.screen_rows, kvid.screen_cols,
                  platform::console().rows(), platform::console().cols());
    vid_print(1, 1, 0x1F, line);
    report(line);
  }
}

int run_suspend() {
  draw_border_sets();
  report("ready");
  wait_for(0x1F73);  // s
  kvid.suspend();
  report("suspended");
  // Another program has the terminal now, in its normal modes.
  std::string child = std::string("read line; echo \"got:$line\" >> ") + g_report;
  if (std::system(child.c_str()) != 0) return 5;
  if (!kvid.resume()) return 4;
  report("resumed");
  wait_for(0x1011);
  return 0;
}

int run_text() {
  vid_clear(0x07);
  win_open(2, 2, 8, 40, 0, 0x1F, 0x17, -1, -1);
  // A subject as it may come in a message: an ESC code that would clear the
  // window, and a terminal escape sequence.
  win_puts_plain("Subj: \x1b" "EWhi\x1b[2J\x1b]0;owned\x07 end");
  report("ready");
  wait_for(0x1011);
  return 0;
}

using ktr_test::io_now;
using ktr_test::IoCount;

IoCount g_step_start;

// Ends a step: one terminal update, then what it cost and the screen it
// left, for the reference run of curses on the same screens.
void end_step(const char* name) {
  platform::Console& con = platform::console();
  kvid.flush();
  IoCount now = io_now();
  char line[96];
  std::snprintf(line, sizeof line, "costs %s %lld %lld", name, now.bytes - g_step_start.bytes,
                now.writes - g_step_start.writes);
  if (FILE* f = std::fopen((std::string(g_report) + ".screens").c_str(), "a")) {
    bool block = con.cursor_end() - con.cursor_start() >= 3;
    std::fprintf(f, "step %s %d %d %d %d %d %d %d\n", name, con.rows(), con.cols(), con.cursor_row(),
                 con.cursor_col(), con.cursor_end() != 0, block, con.intensity());
    for (int r = 0; r < con.rows(); ++r) {
      for (int c = 0; c < con.cols(); ++c) {
        uint16_t cell = con.get(r, c);
        std::fprintf(f, "%s%X,%X", c ? " " : "", platform::cp437_to_unicode(cell & 0xFF), cell >> 8);
      }
      std::fputc('\n', f);
    }
    std::fclose(f);
  }
  report(line);
  g_step_start = io_now();
}

int g_bar_entered = 0, g_pulldown_entered = 0;
void on_bar_item() {
  if (g_bar_entered++ == 0) end_step("menu-bar");
}
void on_pulldown_item() {
  if (g_pulldown_entered++ == 0) end_step("menu-pulldown");
}

int run_costs() {
  g_step_start = io_now();
  if (!kvid.start(platform::ConsoleKind::kTerminal)) return 3;
  draw_border_sets();
  end_step("first-draw");
  vid_putc(20, 40, 0x1E, 'X');
  end_step("one-character");
  win_open(3, 10, 12, 50, 1, 0x1F, 0x17, -1, -1);
  win_title(" Over ", 2, 0x1E);
  win_shadow(0x08);
  end_step("window-open");
  win_puts("A line of text as a message box writes it, ending here.\n");
  end_step("teletype-line");
  win_slide(3);
  end_step("window-slide");
  win_move(4, 21);
  end_step("window-move");
  win_close();
  end_step("window-close");
  KMnu m;
  m.set_border(5, 0x70);
  m.set_colors(0x70, 0x74, 0x78, 0x1F, 0x08);
  m.set_position(0, 0, 80, 1);
  m.begin(MENU_BAR);
  m.item(1, "F File ");
  m.set_item_hooks(on_bar_item, nullptr);
  m.set_border(0, 0x70);
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(11, "O Open ");
  m.set_item_hooks(on_pulldown_item, nullptr);
  m.item(12, "S Save ");
  m.item(13, "X Exit ");
  m.end();
  m.item(2, "E Edit ");
  m.end();
  // Stuffed keys: the menu reads them without waiting, so each step's
  // update is the one its handler asks for.
  kbd_stuff(0x5000);
  kbd_stuff(0x011B);
  kbd_stuff(0x011B);
  m.start();
  kvid.stop();
  report("done");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ui_demo MODE REPORT-FILE\n");
    return 2;
  }
  g_report = argv[2];
  if (std::string(argv[1]) == "notty") {
    // Run without a terminal: every wait for a key must still end.
    kvid.start(platform::ConsoleKind::kAuto);
    kbd_flush();
    kkey test = kbd_keyhit();
    kkey a = kbd_wait();
    kkey b = kbd_wait_ms(5000);
    kkbd.idle_on = 1;
    kkbd.idle_interval = 1000;
    kkey c = kbd_read(1);
    char line[64];
    std::snprintf(line, sizeof line, "%s keytest %04X waits %04X %04X %04X",
                  platform::console().is_terminal() ? "tty" : "headless", test, a, b, c);
    report(line);
    return 0;
  }
  if (std::string(argv[1]) == "costs") return run_costs();
  if (!kvid.start(platform::ConsoleKind::kTerminal)) {
    std::fprintf(stderr, "ui_demo: no terminal\n");
    return 3;
  }
  report("pid " + std::filesystem::read_symlink("/proc/self").string());
  std::string mode = argv[1];
  if (mode == "screens") return run_screens();
  if (mode == "keys") return run_keys();
  if (mode == "wait") return run_wait();
  if (mode == "colours") return run_colours();
  if (mode == "gone") return run_gone(argc > 3 && std::string(argv[3]) == "idle");
  if (mode == "resize") return run_resize();
  if (mode == "text") return run_text();
  if (mode == "suspend") return run_suspend();
  if (mode == "throw") {
    draw_border_sets();
    report("ready");
    wait_for(0x1474);  // t
    throw std::runtime_error("nobody catches this");
  }
  if (mode == "fatal") {
    draw_border_sets();
    report("ready");
    ErrorExit(3);
    return 1;
  }
  return 2;
}
