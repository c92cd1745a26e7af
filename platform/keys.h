// Terminal key decoding: the bytes a terminal sends for a key press, turned
// into the 16-bit PC key codes (scan code << 8 | character) that the
// keyboard layer reads.
//
// What comes out is the "raw key" a PC keyboard service would give:
//  - printable text (ASCII, and UTF-8 mapped back to code page 437): the
//    character with scan code 0 (the keyboard layer fills in the scan code of
//    characters 1-127 from its own table);
//  - Ctrl+letter: the control character 1-26 with scan code 0;
//  - Enter 0x1C0D, Tab 0x0F09, Backspace 0x0E08 (the terminal's 0x7F),
//    Esc 0x011B, Shift-Tab 0x0F00, Ctrl-Space 0x0300;
//  - Alt+key (ESC prefix, or a byte with the meta bit that is not UTF-8):
//    the key's scan code with character 0 (Alt-X 0x2D00, Alt-1 0x7800,
//    Alt-Backspace 0x0E00, Alt-Enter 0x1C00, Alt-Tab 0xA500);
//  - F1-F12 plain, with Shift, Ctrl or Alt; Home, End, PgUp, PgDn, Ins, Del
//    and the arrows plain, with Ctrl or Alt: the PC extended codes
//    (character 0). Shift with a cursor key gives the plain key, and the
//    shift state tells the Shift.
//
// Keys that a terminal sends as the same bytes cannot be told apart and come
// out as the plain key: Tab and Ctrl-I (0x0F09), Enter and Ctrl-M (0x1C0D),
// Esc and Ctrl-[ (0x011B), Backspace and Ctrl-? (0x0E08). Ctrl-H is the
// control character 8 (the keyboard layer makes it 0x2308), Ctrl-J the
// control character 10 (0x240A). Ctrl-Backspace, Ctrl-Enter and keypad keys
// with NumLock are not distinguishable on most terminals and are not made up.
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
  // Bytes that form no key (unknown sequences, unmappable characters) are
  // dropped.
  bool next(KeyEvent& out, bool timed_out);

  // True when bytes are buffered that have not made a key yet.
  bool pending() const { return !buf_.empty(); }

  // Adds an exact byte sequence that this terminal sends for a key (from its
  // terminal description); it takes precedence over the built-in decoding.
  void add_sequence(const std::string& bytes, KeyEvent ev);

 private:
  // Result of one decoding attempt at the start of the buffer.
  enum class Step { kKey, kNeedMore, kDrop };
  Step decode(KeyEvent& out, size_t& used, bool timed_out) const;

  std::string buf_;
  std::map<std::string, KeyEvent> extra_;
};

// Logical keys of the escape sequences, combined with shift bits into PC
// codes by pc_key_code.
enum class TermKey {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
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
