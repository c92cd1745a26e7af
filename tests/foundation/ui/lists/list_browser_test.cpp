#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/list_browser.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

constexpr kkey kEsc = 0x011B, kUp = 0x4800, kDown = 0x5000, kPgUp = 0x4900, kPgDn = 0x5100,
               kHome = 0x4700, kEnd = 0x4F00, kCtrlUp = 0x8D00, kCtrlDown = 0x9100;

// What the callbacks saw, as a text of events.
struct Log {
  std::string events;
  int ticks = 0;
  int before_moves = 0;
  kkey remap_from = 0, remap_to = 0;  // the key handler turns one key into another
};

Log& log_of(list_browser* lb) { return *static_cast<Log*>(lb->user); }

// Appends one event, a letter and a number, to the log (appending keeps a
// Release build free of a false overlap warning).
void note(list_browser* lb, char what, long long n) {
  std::string& e = log_of(lb).events;
  e += what;
  e += std::to_string(n);
  e += ' ';
}

void on_open(list_browser* lb) { log_of(lb).events += "open "; }
void on_close(list_browser* lb) { log_of(lb).events += "close"; }
void on_before(list_browser* lb) { ++log_of(lb).before_moves; }
void on_draw(list_browser* lb) {
  if (lb->drawing_current) return;  // the highlight is drawn after every key
  note(lb, 'n', lb->current_index);
}
void on_page(list_browser* lb) {
  note(lb, 'p', lb->current_index - lb->current_row);
}
void on_scroll(list_browser* lb, int32_t dir) { note(lb, 's', dir); }
int32_t on_key(list_browser* lb, kkey* key) {
  Log& l = log_of(lb);
  if (*key == KKEY_IDLE_TICK) {
    ++l.ticks;
    return 1;
  }
  if (l.remap_from && *key == l.remap_from) {
    *key = l.remap_to;
    return 1;
  }
  if (*key == kEsc) {
    lb->result = 42;
    return 0;
  }
  *key = 0;
  return 1;
}

const list_browser_ops kOps = {on_open, on_close, on_before, nullptr, on_draw, on_page, on_scroll, on_key};

struct Pos {
  uint32_t index, row;
  bool operator==(const Pos& o) const { return index == o.index && row == o.row; }
};

class ListBrowser : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    win_open(2, 2, 9, 40, 0, 7, 7, -1, -1);  // 6 interior rows
  }
  // Lines 0-19 in a window of rows 0-5, from (index, row).
  list_browser browser(uint32_t index, uint32_t row, int32_t wrap = 0) {
    list_browser lb;
    lb.user = &log_;
    lb.last_index = 19;
    lb.first_index = 0;
    lb.last_row = 5;
    lb.current_index = index;
    lb.current_row = row;
    lb.wrap_around = wrap;
    return lb;
  }
  Pos run(list_browser& lb, std::initializer_list<kkey> ks) {
    for (kkey k : ks) kbd_stuff(k);
    kbd_stuff(kEsc);
    EXPECT_EQ(browse_list(&lb, &kOps), 42);
    return {lb.current_index, lb.current_row};
  }
  Log log_;
};

std::ostream& operator<<(std::ostream& o, const Pos& p) {
  return o << "(" << p.index << ", " << p.row << ")";
}

TEST_F(ListBrowser, MovementTable) {
  struct Case {
    uint32_t index, row;
    int32_t wrap;
    std::vector<kkey> keys;
    uint32_t want_index, want_row;
  };
  const Case cases[] = {
      {0, 0, 0, {kUp}, 0, 0},            // nothing above the first line
      {0, 0, 1, {kUp}, 19, 5},           // wrap: the last line, on the bottom row
      {19, 5, 1, {kDown}, 0, 0},         // and back
      {19, 5, 0, {kDown}, 19, 5},
      {3, 3, 0, {kDown, kDown, kDown}, 6, 5},  // the last Down scrolls
      {10, 0, 0, {kUp}, 9, 0},
      {10, 2, 0, {kPgUp}, 8, 0},
      {10, 0, 0, {kPgUp}, 5, 0},  // a page back; the old top line becomes the bottom line
      {3, 0, 0, {kPgUp}, 0, 0},
      {10, 2, 0, {kPgDn}, 13, 5},
      {13, 5, 0, {kPgDn}, 18, 5},
      {17, 5, 0, {kPgDn}, 19, 2},  // the old bottom line becomes the top line
      {19, 1, 0, {kPgDn}, 19, 5},
      {12, 4, 0, {kHome}, 0, 0},
      {2, 1, 0, {kEnd}, 19, 5},
      {16, 1, 0, {kEnd}, 19, 4},  // the last line was on the page
      {10, 3, 0, {kCtrlUp}, 9, 3},
      {10, 3, 0, {kCtrlDown}, 11, 3},
      {3, 3, 0, {kCtrlUp}, 3, 3},  // the first line is already at the top
  };
  for (const Case& c : cases) {
    list_browser lb = browser(c.index, c.row, c.wrap);
    std::vector<kkey> ks = c.keys;
    for (kkey k : ks) kbd_stuff(k);
    kbd_stuff(kEsc);
    browse_list(&lb, &kOps);
    EXPECT_EQ((Pos{lb.current_index, lb.current_row}), (Pos{c.want_index, c.want_row}))
        << "case " << (&c - cases);
  }
}

TEST_F(ListBrowser, CallbacksInOrder) {
  list_browser lb = browser(5, 5);
  EXPECT_EQ(run(lb, {kDown, kHome}), (Pos{0, 0}));
  // The old line is drawn normal before the move; the scroll brings line 6
  // in; Home from a page that does not show line 0 redraws it.
  EXPECT_EQ(log_.events, "open n5 s1 n6 p0 close");
  EXPECT_EQ(log_.before_moves, 2);
}

TEST_F(ListBrowser, KeyHandlerMayHandBackAMovementKey) {
  log_.remap_from = 'j';
  log_.remap_to = kDown;
  list_browser lb = browser(0, 0);
  EXPECT_EQ(run(lb, {'j', 'j', 'x'}), (Pos{2, 2}));
  EXPECT_EQ(log_.before_moves, 2);  // as if Down had been pressed
}

// A handler that leaves a key it does not know as it was.
int32_t leaves_unknown_keys(list_browser* lb, kkey* key) {
  ++log_of(lb).ticks;
  if (*key == kEsc) {
    lb->result = 42;
    return 0;
  }
  return 1;
}

TEST_F(ListBrowser, AKeyHandedBackUnchangedIsNotHandedAgain) {
  list_browser_ops ops = kOps;
  ops.key = leaves_unknown_keys;
  list_browser lb = browser(0, 0);
  kbd_stuff('x');
  kbd_stuff(kDown);
  kbd_stuff(kEsc);
  EXPECT_EQ(browse_list(&lb, &ops), 42);
  EXPECT_EQ(log_.ticks, 2);  // 'x' once, then Esc
  EXPECT_EQ((Pos{lb.current_index, lb.current_row}), (Pos{1, 1}));
}

TEST_F(ListBrowser, IdleTicksReachTheKeyHandlerAndHelpIsPushed) {
  help_block = help_definition{};
  kwin.help_def = &help_block;
  kwin.help_category = 7;
  list_browser lb = browser(0, 0);
  lb.help_category = 300;
  kbd_stuff(KKEY_IDLE_TICK);
  kbd_stuff(KKEY_IDLE_TICK);
  run(lb, {kDown});
  EXPECT_EQ(log_.ticks, 2);
  EXPECT_EQ(kwin.help_category, 7);  // popped again
  EXPECT_EQ(help_block.stack_top, -1);
  kwin.help_def = nullptr;
}

}  // namespace
