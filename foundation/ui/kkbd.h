// The keyboard layer and key reader: terminal keys as 16-bit PC key codes
// (kkey.h), a queue of keys stuffed by the program, hot keys whose handlers
// run from inside the key reader, and the idle mechanism (a callback once
// per interval while no key waits, and idle ticks for callers that ask).
//
// Every key any screen reads comes through kbd_read or kbd_wait_ms.
//
// Keys on a terminal (platform/keys.h has the byte sequences and, in full,
// which keys a terminal cannot tell apart): F1-F12 with Shift, Ctrl and
// Alt; Home, End, PgUp, PgDn, Ins, Del and the arrows with Ctrl and Alt
// (Shift gives the plain key; the shift state shows it); Alt+letter, digit
// or punctuation (ESC prefix, or the meta bit in a UTF-8 locale);
// Ctrl+letter; Backspace 0x0E08 (the byte 0x7F, and the erase character of
// the terminal description and of the tty, so ^H where that is ^H), Enter
// 0x1C0D, Tab 0x0F09, Shift-Tab 0x0F00, Esc 0x011B (a lone ESC after a
// short delay); the keypad in application mode: 5 0x4C00, + 0x4E2B,
// - 0x4A2D, * 0x372A (these keep the keypad's scan codes through
// kbd_translate). Keys that a terminal sends as the same bytes cannot be
// told apart and give the plain key: Tab and Ctrl-I both 0x0F09, Enter and
// Ctrl-M both 0x1C0D, Esc and Ctrl-[ both 0x011B, and Backspace and Ctrl-H
// both 0x0E08 where the erase character is ^H (elsewhere Ctrl-H gives
// 0x2308); Ctrl-J gives 0x240A. Ctrl-Enter 0x1C0A, Ctrl-Tab 0x9400 and
// Ctrl-Backspace 0x0E7F come only from terminals that report modified keys
// (modifyOtherKeys, "CSI u"); elsewhere they send Enter, Tab and Backspace.
// Typed text arrives as code page 437 characters, read by the locale's
// character set (UTF-8 or an 8-bit one); characters the code page lacks are
// dropped. In the plain ASCII locale ("C"), a typed byte from 0x80 up is
// the code page character of the same code (0xE4 gives 0x00E4).
//
// End of input. When the terminal hangs up or its input ends while the
// program runs (a closed window or a dropped line, with SIGHUP ignored as
// under nohup or a mailer or door that starts the program), the keys that
// came before are read as usual, then kbd_read, kbd_wait and kbd_wait_ms
// report it once as KKEY_NONE (0xFFFF, the time-out code of kbd_wait_ms;
// kbd_flush leaves it waiting), and kbd_input_gone() is true from then on.
// The application takes its time-out road on it (its idle handler and key
// getters look at kbd_input_gone(): leave the screens, write the marks,
// end). Until it has left, the reader never spins: an Esc (0x011B) waits
// every 100 ms, so menus, questions and forms unwind as after Esc, and idle
// callbacks and ticks keep their interval.
//
// Single-threaded: handlers and the idle callback run on the caller's
// thread from inside kbd_read, and may themselves open windows and read keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/ui/kkey.h"
#include "foundation/ui/menu_records.h"

// Played keys. A hot key's handler, and a screen's macro (kbd_stuff_play),
// stuff keys as one play: the key that started it, a kind (the macro's
// category, KBD_PLAY_HOTKEY for a hot key) and the play the starting key
// itself came from. Every stuffed key remembers its play, so a macro that is
// reached again from its own keys, however deep, is not played again: a hot
// key met inside its own play is taken as the plain key, and kbd_stuff_play
// refuses. So no macro runs for ever, whatever a key file says.
struct kbd_play {
  kkey key = 0;
  uint32_t kind = 0;
  std::shared_ptr<const kbd_play> outer;
};
inline constexpr uint32_t KBD_PLAY_HOTKEY = 0;

// The most keys the stuffed-key queue holds, and the most keys plays stuff
// for one typed key; further keys are dropped, so macros that play each
// other many levels deep take neither the memory nor the time.
inline constexpr int32_t KBD_STUFF_LIMIT = 4096;

// A stuffed key waiting in the queue (oldest first), with the play it
// belongs to (null for keys stuffed outside any play).
struct kbd_stuff_rec {
  kbd_stuff_rec* prev = nullptr;
  kbd_stuff_rec* next = nullptr;
  kkey key = 0;
  std::shared_ptr<const kbd_play> play;
};

// A hot key: its handler runs from inside kbd_read wherever the program
// waits. Result key 0 (or a command code >= 0xFE00) consumes the key.
struct kbd_hotkey {
  kbd_hotkey* next = nullptr;
  kbd_hotkey* prev = nullptr;
  kkey key = 0;
  win_handler handler = nullptr;
  kkey result = 0;
};

// The keyboard object. One global instance, `kkbd`; it owns the nodes of
// the stuffed-key queue and of the installed hot-key list.
struct KKbd {
  kbd_stuff_rec* queue_head = nullptr;  // oldest stuffed key; screens read it
  kbd_stuff_rec* queue_tail = nullptr;  // newest stuffed key
  int32_t queue_count = 0;              // keys in the queue, at most KBD_STUFF_LIMIT
  // The play that kbd_stuff gives new keys (set while a hot key's handler
  // runs, and inside kbd_stuff_play), and the play of the key kbd_read took
  // last (null for a typed key).
  std::shared_ptr<const kbd_play> stuffing;
  std::shared_ptr<const kbd_play> key_play;
  int32_t played_keys = 0;  // keys plays stuffed since the last typed key
  int32_t played_run = 0;   // played keys taken since the last typed key
  kbd_hotkey* hotkeys = nullptr;        // newest hot-key node
  kbd_hotkey* running_hotkey = nullptr;  // node whose handler kbd_read is calling
  int32_t modal_read = 0;
  int32_t last_from_queue = 0;
  int32_t cursor_remap_off = 1;
  int32_t idle_on = 0;
  int32_t idle_interval = 0;  // milliseconds
  int32_t last_idle_ms = 0;
  win_handler idle_callback = nullptr;
  int32_t last_key_ms = 0;
  int32_t in_idle_callback = 0;
  int32_t quit = 0;  // the application's; only zeroed here
};

extern KKbd kkbd;

// While non-zero, kbd_read runs neither hot keys nor menu-item hot keys.
extern int32_t kbd_hotkeys_off;

// The US keyboard scan code of character c; 0 for 128-255.
uint8_t kbd_scancode(uint8_t c);
// One keyboard read: mode 0 waits for a key, 1 looks at the waiting key
// without removing it (0 when none), 2 gives the shift state (1 right
// Shift, 2 left Shift, 4 Ctrl, 8 Alt). The raw key is scan << 8 | char.
uint16_t kbd_raw_read(int32_t mode);
// The kkey of a raw key (scan codes of characters 1-127 from the table).
kkey kbd_translate(uint16_t raw);
kkey kbd_getkey(int32_t mode);
kkey kbd_keyhit();
// Drops the keys waiting at the keyboard (not the stuffed ones); stops at
// the end-of-input event.
void kbd_flush();
// True once the terminal's input has ended (see above).
bool kbd_input_gone();
// Appends a key to the stuffed-key queue, as a key of the play being
// stuffed (see kbd_play); dropped when the queue holds KBD_STUFF_LIMIT keys,
// or when plays have stuffed that many since the last typed key.
void kbd_stuff(kkey key);
void kbd_clear_stuffed();
// True when the key kbd_read took last comes, at any depth, from the play
// that `key` started as `kind`.
bool kbd_playing(kkey key, uint32_t kind);
// Stuffs `count` keys as the play of the macro that `key` starts as `kind`,
// begun by the key kbd_read took last. False, and nothing stuffed, when
// that key comes from this very play (kbd_playing).
bool kbd_stuff_play(kkey key, uint32_t kind, const kkey* keys, size_t count);
// The key at the head of the queue, else the waiting keyboard key (0 when
// none); removes nothing.
kkey kbd_peek();
// Binds (or, with a null handler, unbinds) a hot key. 0 done, 1 out of
// memory, 2 unbinding a key that is not bound. Rebinding keeps the result.
int32_t kbd_set_hotkey(kkey key, win_handler handler, kkey result);
// Installs another hot-key list; returns the old one, which the caller owns.
kbd_hotkey* kbd_swap_hotkeys(kbd_hotkey* head);
void kbd_free_hotkeys();
// An upper-case letter key as lower case (the scan byte unchanged).
kkey kbd_key_tolower(kkey key);
void kbd_note_keytime();
void kbd_reset_idle();
// Runs a handler, keeping the cursor shape and position and the current
// menu as they were.
void kbd_call_handler(win_handler handler);
// The selectable item with this hot key and a select handler, depth first
// from the most recently added item; null when none.
menu_item_rec* menu_find_hotkey(menu_rec* menu, kkey key);
// Alt/Ctrl cursor-key remapping by the shift state (see the table of the
// cursor keys); other keys unchanged.
void kbd_remap_cursor(int32_t shift, kkey& key);
// The key reader. Mode 1 also hands back KKEY_IDLE_TICK once per idle
// interval while idle processing is on, and at once when the terminal was
// resized (the screen then looks at the new size before anything of the old
// layout is shown; see platform::Console::set_wake_on_resize). Stuffed keys
// come before the terminal's, except that an Esc typed while played keys
// are taken (looked for every 64 of them) drops the played keys that wait
// and comes next: a user can always stop a long macro. A hot key whose key
// comes from its own play (see kbd_play) is not run again: the key is
// returned as it is.
kkey kbd_read(int32_t mode);
// kbd_flush, then kbd_read(0).
kkey kbd_wait();
// A waiting key as kbd_read(0) gives it, or KKEY_NONE when none came within
// ms milliseconds. The idle callback does not run while it waits.
kkey kbd_wait_ms(int32_t ms);

// The millisecond count the idle timing uses (milliseconds since start).
int32_t kbd_now_ms();
// Replaces that clock (tests); null puts the real one back.
void kbd_set_clock(int32_t (*now)());
