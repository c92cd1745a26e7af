#include "ui_fixture.h"

namespace {

using KbdTest = UiTest;

int g_calls = 0;
void count_call() { ++g_calls; }
void other_call() { g_calls += 100; }

int32_t g_fake_now = 0;
int32_t fake_clock() { return g_fake_now += 600; }

TEST_F(KbdTest, TranslationOfRawKeys) {
  struct {
    uint16_t raw;
    kkey key;
  } cases[] = {
      {0x000D, 0x320D},  // Ctrl-M
      {0x1C0D, 0x1C0D},  // Enter
      {0xE00D, 0x1C0D},  // keypad Enter
      {0x0E7F, 0x0E7F},  // Ctrl-Backspace
      {0x0E08, 0x0E08},  // Backspace
      {0x0008, 0x2308},  // Ctrl-H
      {0x47E0, 0x4700},  // grey Home
      {0x1E84, 0x1E84},  // a national letter keeps its scan code
      {0x0061, 0x1E61},
      {0x0001, 0x1E01},  // Ctrl-A
      {0x4E2B, 0x4E2B},  // keypad + keeps the keypad's scan code
      {0x4A2D, 0x4A2D},  // keypad -
      {0x372A, 0x372A},  // keypad *
      {0x002B, 0x0D2B},  // '+' of the main keys
      {0x1C0A, 0x1C0A},  // Ctrl-Enter
  };
  for (auto c : cases) EXPECT_EQ(kbd_translate(c.raw), c.key) << std::hex << c.raw;
  EXPECT_EQ(kbd_scancode('z'), 0x2C);
  EXPECT_EQ(kbd_scancode(200), 0);
  EXPECT_EQ(kbd_key_tolower(0x1E41), 0x1E61);
}

// The keys a terminal sends arrive as the PC codes screens bind.
TEST_F(KbdTest, TerminalBytesReachTheReaderAsPcKeys) {
  struct {
    const char* bytes;
    kkey key;
  } cases[] = {
      {"\x1bOP", 0x3B00},    {"\x1b[15;2~", 0x5800}, {"\x1b[1;5D", 0x7300}, {"\x1bx", 0x2D00},
      {"\x01", 0x1E01},      {"\x7f", 0x0E08},       {"\x1b[1~", 0x4700},   {"\x1b[6~", 0x5100},
      {"\r", 0x1C0D},        {"\x1b", 0x011B},       {"\t", 0x0F09},        {"\x1b[Z", 0x0F00},
      {"\xc3\xa4", 0x0084},
  };
  for (auto c : cases) {
    platform::console().push_input(c.bytes);
    EXPECT_EQ(kbd_read(0), c.key) << c.bytes + 1;
  }
}

TEST_F(KbdTest, HotKeys) {
  g_calls = 0;
  ASSERT_EQ(kbd_set_hotkey(0x1E61, count_call, 0xFF20), 0);
  ASSERT_EQ(kbd_set_hotkey(0x1E61, other_call, 0), 0);  // handler replaced, result kept
  ASSERT_EQ(kbd_set_hotkey(0x3062, count_call, 0x3064), 0);
  platform::console().push_input("abc");
  EXPECT_EQ(kbd_read(0), 0x3064);  // 'a' was consumed, 'b' handed back as 'd'
  EXPECT_EQ(g_calls, 101);
  EXPECT_EQ(kbd_read(0), 0x2E63);
  EXPECT_EQ(kbd_set_hotkey(0x1E61, nullptr, 0), 0);
  EXPECT_EQ(kbd_set_hotkey(0x1E61, nullptr, 0), 2);
  kbd_hotkeys_off = 1;
  platform::console().push_input("b");
  EXPECT_EQ(kbd_read(0), 0x3062);
  kbd_hotkeys_off = 0;

  // Menu-item hot keys of the root menu, searched depth first.
  menu_rec root, sub;
  menu_item_rec top, inner, disabled;
  inner.hot_key = 0x2D00;
  inner.select_handler = count_call;
  disabled.hot_key = 0x2D00;
  disabled.select_handler = other_call;
  disabled.flags = ITEM_DISABLED;
  sub.last_item = &disabled;
  disabled.next = &inner;
  top.sub_menu = &sub;
  root.last_item = &top;
  kwin.root_menu = &root;
  g_calls = 0;
  platform::console().push_input("\x1bxq");
  EXPECT_EQ(kbd_read(0), 0x1071);
  EXPECT_EQ(g_calls, 1);
  kwin.root_menu = nullptr;
}

TEST_F(KbdTest, StuffedKeysComeFirst) {
  kbd_stuff(0x011B);
  kbd_stuff(0x1C0D);
  platform::console().push_input("a");
  EXPECT_EQ(kbd_peek(), 0x011B);
  EXPECT_EQ(kkbd.last_from_queue, 1);
  EXPECT_EQ(kbd_read(0), 0x011B);
  EXPECT_EQ(kbd_read(0), 0x1C0D);
  EXPECT_EQ(kbd_read(0), 0x1E61);
  EXPECT_EQ(kkbd.last_from_queue, 0);
  kbd_stuff(1);
  kbd_clear_stuffed();
  EXPECT_EQ(kkbd.queue_head, nullptr);
}

TEST_F(KbdTest, IdleTicksOncePerIntervalWithoutMovingTheKeyTime) {
  g_fake_now = 0;
  kbd_set_clock(fake_clock);
  g_calls = 0;
  kkbd.idle_on = 1;
  kkbd.idle_interval = 1000;
  kkbd.idle_callback = count_call;
  kbd_reset_idle();
  kkbd.last_key_ms = 7;
  EXPECT_EQ(kbd_read(1), KKEY_IDLE_TICK);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(kkbd.last_key_ms, 7);
  int32_t first = kkbd.last_idle_ms;
  EXPECT_EQ(kbd_read(1), KKEY_IDLE_TICK);
  EXPECT_GT(kkbd.last_idle_ms - first, 1000);
  // A clock that goes back runs the callback at the next pass.
  kkbd.last_idle_ms = g_fake_now + 1000000;
  EXPECT_EQ(kbd_read(1), KKEY_IDLE_TICK);
  EXPECT_EQ(g_calls, 3);
  // A key waiting beats the idle loop.
  platform::console().push_input("k");
  EXPECT_EQ(kbd_read(1), 0x256B);
  EXPECT_GT(kkbd.last_key_ms, 7);
}

TEST_F(KbdTest, WaitWithTimeOut) {
  EXPECT_EQ(kbd_wait_ms(0), KKEY_NONE);
  EXPECT_EQ(kbd_wait_ms(30), KKEY_NONE);
  kbd_stuff(0x3B00);
  EXPECT_EQ(kbd_wait_ms(0), 0x3B00);
}

TEST_F(KbdTest, CursorRemapTable) {
  struct {
    int shift;
    kkey in, out;
  } cases[] = {{4, 0x4800, 0x8D00}, {8, 0x7500, 0x9F00}, {4, 0x4700, 0x4700},
               {12, 0x5300, 0xA300}, {0, 0x4800, 0x4800}, {8, 0x1E61, 0x1E61}};
  for (auto c : cases) {
    kkey k = c.in;
    kbd_remap_cursor(c.shift, k);
    EXPECT_EQ(k, c.out) << std::hex << c.in;
  }
}

}  // namespace
