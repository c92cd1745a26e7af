#include "foundation/ui/kkbd.h"

#include <new>

#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/dates.h"
#include "platform/console.h"

KKbd kkbd;
int32_t kbd_hotkeys_off = 0;

namespace {

int32_t real_clock() { return static_cast<int32_t>(msecs_since_start()); }

int32_t (*g_clock)() = real_clock;

// The longest single wait of the idle loop, so a clock that a test drives
// (or one that jumped) is looked at again soon.
constexpr int32_t kMaxIdleWaitMs = 50;

constexpr kkey kEsc = 0x011B;
constexpr int32_t kEscLookEvery = 64;

}  // namespace

int32_t kbd_now_ms() { return g_clock(); }

void kbd_set_clock(int32_t (*now)()) { g_clock = now ? now : real_clock; }

uint8_t kbd_scancode(uint8_t c) { return platform::us_scan_code(c); }

uint16_t kbd_raw_read(int32_t mode) {
  platform::Console& con = platform::console();
  mode %= 16;
  if (mode == 2) return con.shift_state() & 0x0F;
  platform::KeyEvent ev;
  uint16_t raw;
  if (mode == 0) {
    raw = con.read_key().raw;
  } else {
    if (!con.peek_key(ev)) return 0;
    raw = ev.raw;
  }
  if (raw == 0) return 0xFFFF;
  if ((raw >> 8) == 0xE0) raw = static_cast<uint16_t>(0x1C00 | (raw & 0xFF));
  else if ((raw & 0xFF) == 0xE0 && (raw >> 8) != 0) raw &= 0xFF00;
  return raw;
}

kkey kbd_translate(uint16_t raw) {
  uint8_t ch = raw & 0xFF, scan = raw >> 8;
  if (ch == 0 || ch > 0x7F) {
    if (ch == 0xE0 && scan != 0) return static_cast<kkey>(raw & 0xFF00);
    return raw;
  }
  if ((ch == 8 && scan == 0x0E) || (ch == 9 && scan == 0x0F) || ((ch == 10 || ch == 13) && scan == 0x1C) ||
      (ch == 27 && scan == 0x01))
    return raw;
  // The keypad's + - * keep their own scan codes, or the pick lists' keypad
  // keys (0x4E2B, 0x4A2D, 0x372A) could never be told from '+', '-', '*'.
  if ((ch == '+' && scan == 0x4E) || (ch == '-' && scan == 0x4A) || (ch == '*' && scan == 0x37)) return raw;
  if ((ch == 10 || ch == 13) && scan == 0xE0) return static_cast<kkey>(0x1C00 | ch);
  return static_cast<kkey>((kbd_scancode(ch) << 8) | ch);
}

kkey kbd_getkey(int32_t mode) { return kbd_translate(kbd_raw_read(mode)); }

kkey kbd_keyhit() { return kbd_getkey(1); }

void kbd_flush() {
  // The end of input is not a key to drop: whoever waits next must see it.
  for (kkey k; (k = kbd_keyhit()) != 0;) {
    if (k == KKEY_NONE && kbd_input_gone()) return;
    kbd_getkey(0);
  }
}

bool kbd_input_gone() { return platform::console().input_gone(); }

void kbd_stuff(kkey key) {
  if (kkbd.queue_count >= KBD_STUFF_LIMIT) return;
  if (kkbd.stuffing) {
    if (kkbd.played_keys >= KBD_STUFF_LIMIT) return;
    ++kkbd.played_keys;
  }
  auto* n = new kbd_stuff_rec;
  n->key = key;
  n->play = kkbd.stuffing;
  n->prev = kkbd.queue_tail;
  if (kkbd.queue_tail)
    kkbd.queue_tail->next = n;
  else
    kkbd.queue_head = n;
  kkbd.queue_tail = n;
  ++kkbd.queue_count;
}

namespace {

// Takes the node at the head of the queue out and frees it.
void drop_head() {
  kbd_stuff_rec* n = kkbd.queue_head;
  kkbd.queue_head = n->next;
  if (kkbd.queue_head)
    kkbd.queue_head->prev = nullptr;
  else
    kkbd.queue_tail = nullptr;
  --kkbd.queue_count;
  delete n;
}

// Drops every played key from the queue; keys stuffed outside a play stay.
void drop_played_keys() {
  for (kbd_stuff_rec* n = kkbd.queue_head; n;) {
    kbd_stuff_rec* next = n->next;
    if (n->play) {
      (n->prev ? n->prev->next : kkbd.queue_head) = n->next;
      (n->next ? n->next->prev : kkbd.queue_tail) = n->prev;
      --kkbd.queue_count;
      delete n;
    }
    n = next;
  }
}

bool in_play(const kbd_play* play, kkey key, uint32_t kind) {
  for (; play; play = play->outer.get())
    if (play->key == key && play->kind == kind) return true;
  return false;
}

// Runs a hot key's or menu item's handler with the keys it stuffs as the
// play of `key`, begun by `from`.
void run_as_play(win_handler handler, kkey key, const std::shared_ptr<const kbd_play>& from) {
  std::shared_ptr<const kbd_play> saved = std::move(kkbd.stuffing);
  kkbd.stuffing = std::make_shared<const kbd_play>(kbd_play{key, KBD_PLAY_HOTKEY, from});
  kbd_call_handler(handler);
  kkbd.stuffing = std::move(saved);
}

}  // namespace

void kbd_clear_stuffed() {
  while (kkbd.queue_head) drop_head();
}

bool kbd_playing(kkey key, uint32_t kind) { return in_play(kkbd.key_play.get(), key, kind); }

bool kbd_stuff_play(kkey key, uint32_t kind, const kkey* keys, size_t count) {
  if (kbd_playing(key, kind)) return false;
  std::shared_ptr<const kbd_play> saved = kkbd.stuffing;
  const std::shared_ptr<const kbd_play>& from = saved ? saved : kkbd.key_play;
  kkbd.stuffing = std::make_shared<const kbd_play>(kbd_play{key, kind, from});
  for (size_t i = 0; i < count; ++i) kbd_stuff(keys[i]);
  kkbd.stuffing = std::move(saved);
  return true;
}

kkey kbd_peek() {
  if (kkbd.queue_head) {
    kkbd.last_from_queue = 1;
    return kkbd.queue_head->key;
  }
  kkbd.last_from_queue = 0;
  return kbd_keyhit();
}

int32_t kbd_set_hotkey(kkey key, win_handler handler, kkey result) {
  kbd_hotkey* n = kkbd.hotkeys;
  while (n && n->key != key) n = n->next;
  if (!handler) {
    if (!n) return 2;
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    if (kkbd.hotkeys == n) kkbd.hotkeys = n->next;
    if (kkbd.running_hotkey == n) kkbd.running_hotkey = nullptr;
    delete n;
    return 0;
  }
  if (n) {
    n->handler = handler;
    return 0;
  }
  n = new (std::nothrow) kbd_hotkey;
  if (!n) return 1;
  n->key = key;
  n->handler = handler;
  n->result = result;
  n->next = kkbd.hotkeys;
  if (kkbd.hotkeys) kkbd.hotkeys->prev = n;
  kkbd.hotkeys = n;
  return 0;
}

kbd_hotkey* kbd_swap_hotkeys(kbd_hotkey* head) {
  kbd_hotkey* old = kkbd.hotkeys;
  kkbd.hotkeys = head;
  return old;
}

void kbd_free_hotkeys() {
  while (kkbd.hotkeys) {
    kbd_hotkey* n = kkbd.hotkeys;
    kkbd.hotkeys = n->next;
    if (kkbd.running_hotkey == n) kkbd.running_hotkey = nullptr;
    delete n;
  }
}

kkey kbd_key_tolower(kkey key) {
  uint8_t ch = key & 0xFF;
  if (ch >= 'A' && ch <= 'Z') return static_cast<kkey>(key + 32);
  return key;
}

void kbd_note_keytime() { kkbd.last_key_ms = kbd_now_ms(); }

void kbd_reset_idle() { kkbd.last_idle_ms = kbd_now_ms(); }

void kbd_call_handler(win_handler handler) {
  int32_t start, end, row, col;
  vid_get_cursor_type(start, end);
  vid_get_cursor(row, col);
  menu_rec* menu = kwin.current_menu;
  if (handler) handler();
  kwin.current_menu = menu;
  vid_goto(row, col);
  vid_set_cursor_type(start, end);
}

menu_item_rec* menu_find_hotkey(menu_rec* menu, kkey key) {
  if (!menu) return nullptr;
  for (menu_item_rec* it = menu->last_item; it; it = it->next) {
    if (it->hot_key == key && !(it->flags & ITEM_DISABLED) && it->select_handler) return it;
    if (it->sub_menu) {
      if (menu_item_rec* m = menu_find_hotkey(it->sub_menu, key)) return m;
    }
  }
  return nullptr;
}

void kbd_remap_cursor(int32_t shift, kkey& key) {
  struct Row {
    kkey key, alt, ctrl;
  };
  static const Row kTable[] = {
      {0x4700, 0x9700, 0}, {0x4800, 0x9800, 0x8D00}, {0x4900, 0x9900, 0},
      {0x4B00, 0x9B00, 0}, {0x4D00, 0x9D00, 0},      {0x4F00, 0x9F00, 0},
      {0x5000, 0xA000, 0x9100}, {0x5100, 0xA100, 0}, {0x5200, 0xA200, 0x9200},
      {0x5300, 0xA300, 0x9300}, {0x7700, 0x9700, 0}, {0x7500, 0x9F00, 0},
  };
  for (const Row& r : kTable) {
    if (r.key != key) continue;
    if (shift & 8)
      key = r.alt;
    else if ((shift & 4) && r.ctrl)
      key = r.ctrl;
    return;
  }
}

kkey kbd_read(int32_t mode) {
  for (;;) {
    if (kkbd.idle_on && !kbd_peek()) {
      for (;;) {
        int32_t now = kbd_now_ms();
        int32_t elapsed = now - kkbd.last_idle_ms;
        if (elapsed < 0) {
          kkbd.last_idle_ms = now;
          elapsed = kkbd.idle_interval + 1;
        }
        if (elapsed > kkbd.idle_interval) {
          kkbd.last_idle_ms = now;
          if (kkbd.idle_callback) {
            kkbd.in_idle_callback = 1;
            kkbd.idle_callback();
            kkbd.in_idle_callback = 0;
          }
          if (mode != 0) kbd_stuff(KKEY_IDLE_TICK);
          elapsed = 0;
        }
        if (kbd_peek()) break;
        // Give up the processor until a key comes or the next idle call is
        // due, whichever is first.
        int32_t wait = kkbd.idle_interval - elapsed + 1;
        if (wait < 1) wait = 1;
        if (wait > kMaxIdleWaitMs) wait = kMaxIdleWaitMs;
        // A resized terminal ends the wait of a screen that takes idle ticks
        // at once with one: such a screen looks at the screen size on every
        // tick and lays itself out again before anything is shown.
        platform::Console& con = platform::console();
        con.set_wake_on_resize(mode != 0);
        con.wait_key(wait);
        con.set_wake_on_resize(false);
        if (mode != 0 && con.take_resize_note()) {
          kbd_stuff(KKEY_IDLE_TICK);
          break;
        }
        if (kbd_peek()) break;
      }
    }
    // Played keys give way to an Esc typed meanwhile. The terminal is looked
    // at only now and then, so that a macro of ordinary length is played
    // without a look at it.
    bool esc_typed = false;
    if (kkbd.queue_head && kkbd.queue_head->play && ++kkbd.played_run % kEscLookEvery == 0 &&
        kbd_keyhit() == kEsc) {
      drop_played_keys();
      esc_typed = true;
    }
    kkey key;
    std::shared_ptr<const kbd_play> play;
    if (kkbd.queue_head && !esc_typed) {
      kkbd.last_from_queue = 1;
      key = kkbd.queue_head->key;
      play = std::move(kkbd.queue_head->play);
      drop_head();
    } else {
      kkbd.last_from_queue = 0;
      kkbd.played_keys = 0;
      kkbd.played_run = 0;
      key = kbd_getkey(0);
      int32_t shift = kbd_getkey(2) & 0x0F;
      if (kkbd.cursor_remap_off == 0 && shift) kbd_remap_cursor(shift, key);
    }
    kkbd.key_play = play;
    if (key != KKEY_IDLE_TICK) kbd_note_keytime();
    // A hot key reached again from the keys it played is the plain key.
    if (kbd_hotkeys_off == 0 && !in_play(play.get(), key, KBD_PLAY_HOTKEY)) {
      kbd_hotkey* n = kkbd.hotkeys;
      while (n && n->key != key) n = n->next;
      if (n) {
        kkbd.running_hotkey = n;
        kkey result = n->result;  // the handler may unbind its own node
        run_as_play(n->handler, key, play);
        key = (result == 0 || result >= KKEY_COMMAND_FIRST) ? 0 : result;
      } else if (kwin.root_menu) {
        if (menu_item_rec* item = menu_find_hotkey(kwin.root_menu, key)) {
          run_as_play(item->select_handler, key, play);
          key = 0;
        }
      }
    }
    if (key != 0) return key;
  }
}

kkey kbd_wait() {
  kbd_flush();
  return kbd_read(0);
}

kkey kbd_wait_ms(int32_t ms) {
  kbd_flush();
  int32_t deadline = kbd_now_ms() + ms;
  for (;;) {
    if (kbd_peek()) return kbd_read(0);
    int32_t left = deadline - kbd_now_ms();
    if (left <= 0) return KKEY_NONE;
    platform::console().wait_key(left < kMaxIdleWaitMs ? left : kMaxIdleWaitMs);
  }
}
