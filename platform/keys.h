// Terminal key decoding: the bytes a terminal sends for a key press, turned
// into the 16-bit PC key codes (scan code << 8 | character) that the
// keyboard layer reads.
//
// What comes out is the "raw key" a PC keyboard service would give:
//  - printable text: the character with scan code 0 (the keyboard layer
//    fills in the scan code of characters 1-127 from its own table). Bytes
//    from 0x80 up are read by the locale's character set: UTF-8, or, in an
//    8-bit locale (ISO-8859-1 and the like), one byte per character; either
//    way mapped back to code page 437 as the screen maps it out. In the
//    plain ASCII locale ("C", "POSIX"), which names no character for them,
//    each such byte is the code page 437 character of the same code (0xE4
//    arrives as 0x00E4), never UTF-8 and never Alt. Only in a UTF-8 locale
//    is a byte that starts no valid UTF-8 Alt with the meta bit. A
//    character the code page does not have (the euro sign) arrives as
//    kUntypableRaw, a key that no screen binds, so it is heard (the error
//    beep of an unbound key) rather than lost without a sign;
//  - Ctrl+letter: the control character 1-26 with scan code 0;
//  - Enter 0x1C0D, Tab 0x0F09, Backspace 0x0E08 (the byte 0x7F, and the
//    byte the terminal description and the tty name as erase, often ^H),
//    Esc 0x011B, Shift-Tab 0x0F00, Ctrl-Space 0x0300; where the terminal
//    reports them (xterm's modifyOtherKeys, the "CSI u" form): Ctrl-Enter
//    0x1C0A, Ctrl-Tab 0x9400, Ctrl-Backspace 0x0E7F;
//  - Alt+key (ESC prefix, or in a UTF-8 locale a byte with the meta bit):
//    the key's scan code with character 0 (Alt-X 0x2D00, Alt-1 0x7800,
//    Alt-Backspace 0x0E00, Alt-Enter 0x1C00, Alt-Tab 0xA500);
//  - F1-F12 plain, with Shift, Ctrl or Alt; Home, End, PgUp, PgDn, Ins, Del
//    and the arrows plain, with Ctrl or Alt: the PC extended codes
//    (character 0). Shift with a cursor key gives the plain key, and the
//    shift state tells the Shift;
//  - the keypad in application mode: 5 0x4C00, + 0x4E2B, - 0x4A2D,
//    * 0x372A, Enter 0x1C0D; its digits and other keys as their characters.
// Mouse reports (X10, SGR, urxvt) and other sequences that are no key are
// swallowed whole, never typed as text.
//
// The escape sequences are read by one built-in table that knows the
// layouts of xterm and its followers (tmux, screen, the VTE terminals),
// the Linux console and rxvt/urxvt; the terminal description only adds
// sequences that the table does not know, so a description cannot turn a
// key into another (vt100 names the keypad keys F5-F10, rxvt's and linux's
// "F13" is Shift-F3, linux's back-tab is Alt-Tab).
//
// Keys that a terminal sends as the same bytes cannot be told apart and come
// out as the plain key: Tab and Ctrl-I (0x0F09), Enter and Ctrl-M (0x1C0D),
// Esc and Ctrl-[ (0x011B), Backspace and Ctrl-? (0x0E08); where the erase
// character is ^H (vt100, a tty set to "stty erase ^H"), Ctrl-H and
// Backspace are both 0x0E08, elsewhere Ctrl-H is the control character 8
// (the keyboard layer makes it 0x2308). Ctrl-J is the control character 10
// (0x240A). Without modifyOtherKeys or "CSI u", Ctrl-Enter, Ctrl-Tab and
// Ctrl-Backspace send what Enter, Tab and Backspace (or Ctrl-H) send. On
// the Linux console and rxvt, Shift-F1 and Shift-F2 are F11 and F12; on the
// Linux console Alt-F1 to Alt-F12 switch consoles and never reach the
// program. The keypad's digits, '.'
// and '/' are their characters, and without application mode its + - *
// and 5 are too; no terminal reports NumLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace platform {

// Shift-state bits, as the PC keyboard reports them.
enum : uint8_t {
  kShiftRight = 1,
  kShiftLeft = 2,
  kShiftCtrl = 4,
  kShiftAlt = 8,
};

// One decoded key: the raw PC key code and the shift keys held with it (as
// far as the terminal tells them).
struct KeyEvent {
  uint16_t raw = 0;
  uint8_t shift = 0;
};

// Turns a stream of terminal bytes into key events. Owns its byte buffer;
// holds no terminal. Not thread-safe (nothing here is).
class KeyDecoder {
 public:
  KeyDecoder() = default;

  // Appends bytes read from the terminal.
  void feed(const char* bytes, size_t n);
  void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }

  // Takes the next key from the buffered bytes. Returns false when none is
  // complete yet. The buffered bytes may be the start of a longer sequence
  // (a lone ESC, a half escape sequence, a partial UTF-8 character); they
  // wait for more bytes unless `timed_out` says that no more came within the
  // escape delay: then ESC alone is Esc, ESC and a character is Alt+that
  // character, and an incomplete UTF-8 lead byte is a meta key.
  // Bytes that form no key (unknown sequences) are dropped; a character the
  // code page lacks gives kUntypableRaw.
  bool next(KeyEvent& out, bool timed_out);

  // True when bytes are buffered that have not made a key yet.
  bool pending() const { return !buf_.empty(); }

  // Adds an exact byte sequence that this terminal sends for a key (from its
  // terminal description); it takes precedence over the built-in decoding.
  // Sequences of fewer than two bytes are ignored.
  void add_sequence(const std::string& bytes, KeyEvent ev);

  // True when the built-in decoding alone reads `bytes` as exactly one key
  // (the caller then leaves the table's reading alone).
  static bool builtin_reads_one_key(const std::string& bytes);

  // Makes the control byte c (the terminal's or the tty's erase character)
  // Backspace 0x0E08. Bytes that already mean another key (NUL, Tab, Enter,
  // Esc) and printable bytes are refused; 0x7F is Backspace anyway.
  void add_backspace_byte(unsigned char c);

  // How bytes from 0x80 up are read. By default: UTF-8 when valid, else a
  // meta-bit Alt (the UTF-8 locale). With a table, one byte is one
  // character: entry b - 0x80 is the code page 437 character of byte b,
  // kNoChar when the code page has none (kUntypableRaw), or kMetaBit
  // when the byte is no character of the locale (Alt with the meta bit).
  static constexpr int16_t kNoChar = -1;
  static constexpr int16_t kMetaBit = -2;
  // The key of a typed character that code page 437 cannot hold: a scan
  // code no PC key has, with character 0.
  static constexpr uint16_t kUntypableRaw = 0xA600;
  void use_eight_bit_charset(const int16_t table[128]);

 private:
  // Result of one decoding attempt at the start of the buffer.
  enum class Step { kKey, kNeedMore, kDrop };
  Step decode(KeyEvent& out, size_t& used, bool timed_out) const;

  std::string buf_;
  std::map<std::string, KeyEvent> extra_;
  uint32_t backspace_bytes_ = 0;  // bit c: control byte c is Backspace
  bool eight_bit_ = false;
  int16_t high_[128] = {};
};

// Logical keys of the escape sequences, combined with shift bits into PC
// codes by pc_key_code.
enum class TermKey {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kCentre,  // keypad 5 without NumLock
};

// The PC key code of a logical key with the given shift bits (Alt wins over
// Ctrl, Ctrl over Shift).
uint16_t pc_key_code(TermKey key, uint8_t shift);

// The scan code of the key that types ASCII character c (0-127) on a US
// PC keyboard; 0 for 128-255.
uint8_t us_scan_code(unsigned char c);

// The PC code of Alt with the ASCII character c (letters either case,
// digits, punctuation, Backspace 0x7F, Enter, Tab); 0 when there is none.
uint16_t pc_alt_code(unsigned char c);

}  // namespace platform
