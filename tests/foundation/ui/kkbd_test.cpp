#include "ui_fixture.h"

#include <vector>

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

// Hot keys whose handlers stuff keys, as everywhere macros do: the keys of
// the running hot key's play (its own key once or twice, the other key of
// a pair that play each other).
constexpr kkey kF5 = 0x3F00, kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200;
void play_own_key() {
  ++g_calls;
  kbd_stuff(kkbd.running_hotkey->key);
}
void play_own_key_twice() {
  play_own_key();
  kbd_stuff(kkbd.running_hotkey->key);
}
void play_other_of_pair() {
  ++g_calls;
  kbd_stuff(kkbd.running_hotkey->key == kF7 ? kF8 : kF7);
}
void play_many() {
  ++g_calls;
  for (int i = 0; i < 3 * KBD_STUFF_LIMIT; ++i) kbd_stuff('x');
}

// A hot key reached again from the keys it played is not run again: its key
// comes back as the plain key, however deep the plays, whether the first
// key was typed or stuffed (a start-up macro); so nothing loops.
TEST_F(KbdTest, AHotKeyReachedFromItsOwnPlayIsThePlainKey) {
  ASSERT_EQ(kbd_set_hotkey(kF5, play_own_key, 0xFFFF), 0);
  ASSERT_EQ(kbd_set_hotkey(kF6, play_own_key_twice, 0xFFFE), 0);
  ASSERT_EQ(kbd_set_hotkey(kF7, play_other_of_pair, 0xFFFD), 0);
  ASSERT_EQ(kbd_set_hotkey(kF8, play_other_of_pair, 0xFFFC), 0);
  const struct {
    const char* typed;  // null: the key is stuffed outside any play
    kkey key;
    std::vector<kkey> read;
    int calls;
  } cases[] = {
      {"\x1b[15~", kF5, {kF5}, 1},
      {nullptr, kF5, {kF5}, 1},
      {"\x1b[17~", kF6, {kF6, kF6}, 1},
      {"\x1b[18~", kF7, {kF7}, 2},
      {nullptr, kF8, {kF8}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    g_calls = 0;
    if (c.typed)
      platform::console().push_input(c.typed);
    else
      kbd_stuff(c.key);
    for (kkey want : c.read) EXPECT_EQ(kbd_read(0), want);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(kkbd.queue_head, nullptr);
  }
  // A plain key between plays is a hot key again.
  g_calls = 0;
  platform::console().push_input("\x1b[15~\x1b[15~");
  EXPECT_EQ(kbd_read(0), kF5);
  EXPECT_EQ(kbd_read(0), kF5);
  EXPECT_EQ(g_calls, 2);
}

// A screen's macro (kbd_stuff_play) that reaches its own key again is
// refused there; another macro's play may start it.
TEST_F(KbdTest, AScreenMacroIsNotPlayedFromItsOwnKeys) {
  const kkey keys[] = {kF5, 'a'};
  kbd_stuff(kF5);
  EXPECT_EQ(kbd_read(0), kF5);
  EXPECT_FALSE(kbd_playing(kF5, 32));
  ASSERT_TRUE(kbd_stuff_play(kF5, 32, keys, 2));
  EXPECT_EQ(kbd_read(0), kF5);
  EXPECT_TRUE(kbd_playing(kF5, 32));
  EXPECT_FALSE(kbd_playing(kF5, 2));
  EXPECT_FALSE(kbd_stuff_play(kF5, 32, keys, 2));
  EXPECT_EQ(kbd_read(0), 'a');
  // The other category's macro of the same key plays, and inside it the
  // first is still refused.
  ASSERT_TRUE(kbd_stuff_play(kF5, 2, keys, 1));
  EXPECT_EQ(kbd_read(0), kF5);
  EXPECT_FALSE(kbd_stuff_play(kF5, 32, keys, 2));
  EXPECT_EQ(kkbd.queue_head, nullptr);
}

// The queue holds at most KBD_STUFF_LIMIT keys, and plays stuff at most that
// many for one typed key; an Esc typed meanwhile stops them, and stuffed
// keys that belong to no play stay.
TEST_F(KbdTest, PlaysAreBoundedAndEscStopsThem) {
  for (int i = 0; i < KBD_STUFF_LIMIT + 10; ++i) kbd_stuff('q');
  EXPECT_EQ(kkbd.queue_count, KBD_STUFF_LIMIT);
  kbd_clear_stuffed();
  EXPECT_EQ(kkbd.queue_count, 0);

  ASSERT_EQ(kbd_set_hotkey(kF7, play_many, 0xFFFF), 0);
  g_calls = 0;
  platform::console().push_input("\x1b[18~");
  EXPECT_EQ(kbd_read(0), 'x');
  EXPECT_EQ(kkbd.queue_count, KBD_STUFF_LIMIT - 1);
  kbd_clear_stuffed();

  // Played keys, then one that no play stuffed, then Esc typed while they
  // are taken: the Esc comes, the played keys are gone, the other stays.
  platform::console().push_input("\x1b[18~");
  EXPECT_EQ(kbd_read(0), 'x');
  kbd_stuff_play(kF8, 1, nullptr, 0);
  kbd_stuff('k');
  platform::console().push_input("\x1b");
  int played = 0;
  kkey k;
  while ((k = kbd_read(0)) == 'x') ++played;
  EXPECT_LT(played, KBD_STUFF_LIMIT - 100);
  EXPECT_EQ(k, 0x011B);
  EXPECT_EQ(kbd_read(0), 'k');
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
