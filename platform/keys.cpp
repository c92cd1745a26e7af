#include "platform/keys.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr uint8_t kScan[128] = {
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

// PC scan codes of the logical keys: plain, Ctrl, Alt (Shift: see below).
struct KeyCodes {
  uint8_t plain, shift, ctrl, alt;
};
constexpr KeyCodes kCodes[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    // Cursor keys: Shift gives the plain code on a PC.
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
    {0x4C, 0x4C, 0x8F, 0x4C},
};

// xterm's modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t shift_from_param(long m) {
  if (m < 2) return 0;
  long bits = m - 1;
  uint8_t s = 0;
  if (bits & 1) s |= kShiftLeft;
  if (bits & 2) s |= kShiftAlt;
  if (bits & 4) s |= kShiftCtrl;
  if (bits & 8) s |= kShiftAlt;
  return s;
}

KeyEvent key(TermKey k, int shift) {
  auto s = static_cast<uint8_t>(shift);
  return KeyEvent{pc_key_code(k, s), s};
}

// The cursor keys and F1-F4 by the final letter that both "ESC [" and
// "ESC O" sequences use for them.
bool cursor_letter_key(char final, uint8_t shift, KeyEvent& out) {
  switch (final) {
    case 'A': out = key(TermKey::kUp, shift); return true;
    case 'B': out = key(TermKey::kDown, shift); return true;
    case 'C': out = key(TermKey::kRight, shift); return true;
    case 'D': out = key(TermKey::kLeft, shift); return true;
    case 'H': out = key(TermKey::kHome, shift); return true;
    case 'F': out = key(TermKey::kEnd, shift); return true;
    case 'E': out = key(TermKey::kCentre, shift); return true;
    case 'P': out = key(TermKey::kF1, shift); return true;
    case 'Q': out = key(TermKey::kF2, shift); return true;
    case 'R': out = key(TermKey::kF3, shift); return true;
    case 'S': out = key(TermKey::kF4, shift); return true;
    default: return false;
  }
}

// A key given by its character code and modifiers (the "CSI u" and
// modifyOtherKeys forms): the PC code that key has with those modifiers.
bool modified_char_key(long code, uint8_t shift, KeyEvent& out) {
  bool ctrl = shift & kShiftCtrl, alt = shift & kShiftAlt, sh = shift & kShiftLeft;
  uint16_t raw;
  switch (code) {
    case 13: raw = alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D; break;
    case 9: raw = alt ? 0xA500 : ctrl ? 0x9400 : sh ? 0x0F00 : 0x0F09; break;
    case 27: raw = alt ? 0x0100 : 0x011B; break;
    case 8: case 127: raw = alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08; break;
    case 32: raw = alt ? 0x3920 : ctrl ? 0x0300 : 0x0020; break;
    default:
      if (code > 32 && code < 127) {
        auto c = static_cast<unsigned char>(code);
        if (sh && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        if (alt) {
          raw = pc_alt_code(c);
        } else if (ctrl) {
          if ((c & 0x40) == 0) return false;  // Ctrl with a digit or sign: no PC key
          raw = c & 0x1F;
        } else {
          raw = c;
        }
      } else if (code >= 160 && code < 0x110000) {
        int ch = unicode_to_cp437(static_cast<uint32_t>(code));
        if (alt || ctrl) return false;
        raw = ch < 0 ? KeyDecoder::kUntypableRaw : static_cast<uint16_t>(ch);
      } else {
        return false;  // keys of the keypad and the like by private numbers
      }
      if (raw == 0) return false;
  }
  out = KeyEvent{raw, shift};
  return true;
}

// The key of a CSI sequence "ESC [ params final"; false when unknown.
bool csi_key(const std::string& params, char final, uint8_t extra, KeyEvent& out) {
  long p[4] = {0, 0, 0, 0};
  int np = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (np < 4 && p[np] < 100000) p[np] = p[np] * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      if (np < 3) ++np;
    } else {
      return false;  // private markers (<, =, >, ?) and the like: not keys
    }
  }
  (void)any;
  uint8_t shift = static_cast<uint8_t>(shift_from_param(p[1]) | extra);
  // A key with its modifiers spelled out: "CSI code ; mods u" and xterm's
  // modifyOtherKeys "CSI 27 ; mods ; code ~".
  if (final == 'u') return modified_char_key(p[0], shift, out);
  if (final == '~' && p[0] == 27 && np >= 2) return modified_char_key(p[2], shift, out);
  if (cursor_letter_key(final, shift, out)) return true;
  switch (final) {
    case 'G': out = key(TermKey::kCentre, shift); return true;  // Linux console keypad 5
    case 'Z': out = KeyEvent{0x0F00, kShiftLeft}; return true;
    // rxvt: shifted arrows.
    case 'a': out = key(TermKey::kUp, kShiftLeft | extra); return true;
    case 'b': out = key(TermKey::kDown, kShiftLeft | extra); return true;
    case 'c': out = key(TermKey::kRight, kShiftLeft | extra); return true;
    case 'd': out = key(TermKey::kLeft, kShiftLeft | extra); return true;
    case '~': case '^': case '$': case '@': break;
    default: return false;
  }
  if (final == '^') shift |= kShiftCtrl;
  if (final == '$') shift |= kShiftLeft;
  if (final == '@') shift |= kShiftCtrl | kShiftLeft;
  TermKey k;
  switch (p[0]) {
    case 1: case 7: k = TermKey::kHome; break;
    case 2: k = TermKey::kIns; break;
    case 3: k = TermKey::kDel; break;
    case 4: case 8: k = TermKey::kEnd; break;
    case 5: k = TermKey::kPgUp; break;
    case 6: k = TermKey::kPgDn; break;
    case 11: k = TermKey::kF1; break;
    case 12: k = TermKey::kF2; break;
    case 13: k = TermKey::kF3; break;
    case 14: k = TermKey::kF4; break;
    case 15: k = TermKey::kF5; break;
    case 17: k = TermKey::kF6; break;
    case 18: k = TermKey::kF7; break;
    case 19: k = TermKey::kF8; break;
    case 20: k = TermKey::kF9; break;
    case 21: k = TermKey::kF10; break;
    case 23: k = TermKey::kF11; break;
    case 24: k = TermKey::kF12; break;
    // rxvt and the Linux console: Shift-F3 to Shift-F10 (their Shift-F1 and
    // Shift-F2 are F11 and F12).
    case 25: k = TermKey::kF3; shift |= kShiftLeft; break;
    case 26: k = TermKey::kF4; shift |= kShiftLeft; break;
    case 28: k = TermKey::kF5; shift |= kShiftLeft; break;
    case 29: k = TermKey::kF6; shift |= kShiftLeft; break;
    case 31: k = TermKey::kF7; shift |= kShiftLeft; break;
    case 32: k = TermKey::kF8; shift |= kShiftLeft; break;
    case 33: k = TermKey::kF9; shift |= kShiftLeft; break;
    case 34: k = TermKey::kF10; shift |= kShiftLeft; break;
    default: return false;
  }
  out = key(k, shift);
  return true;
}

// The key of "ESC O [modifier] final" (application cursor and keypad mode).
bool ss3_key(long mod, char final, uint8_t extra, KeyEvent& out) {
  uint8_t shift = static_cast<uint8_t>(shift_from_param(mod) | extra);
  if (cursor_letter_key(final, shift, out)) return true;
  switch (final) {
    case 'M': out = KeyEvent{0x1C0D, shift}; return true;  // keypad Enter
    // rxvt: Ctrl with the arrows.
    case 'a': out = key(TermKey::kUp, kShiftCtrl | extra); return true;
    case 'b': out = key(TermKey::kDown, kShiftCtrl | extra); return true;
    case 'c': out = key(TermKey::kRight, kShiftCtrl | extra); return true;
    case 'd': out = key(TermKey::kLeft, kShiftCtrl | extra); return true;
    default: break;
  }
  // Keypad in application mode: + - * with the keypad's own scan codes,
  // the other keys as the characters they stand for.
  switch (final) {
    case 'j': out = KeyEvent{0x372A, shift}; return true;
    case 'k': out = KeyEvent{0x4E2B, shift}; return true;
    case 'm': out = KeyEvent{0x4A2D, shift}; return true;
    default: break;
  }
  static const char kPad[] = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') {
    out = KeyEvent{static_cast<uint16_t>(static_cast<unsigned char>(kPad[final - 'j'])), shift};
    return true;
  }
  if (final == 'X') {
    out = KeyEvent{'=', shift};
    return true;
  }
  return false;
}

// One plain byte below 0x80 as a raw key.
KeyEvent ascii_key(unsigned char c) {
  switch (c) {
    case 0x0D: return KeyEvent{0x1C0D, 0};
    case 0x09: return KeyEvent{0x0F09, 0};
    case 0x7F: return KeyEvent{0x0E08, 0};
    case 0x1B: return KeyEvent{0x011B, 0};
    case 0x00: return KeyEvent{0x0300, kShiftCtrl};
    default: break;
  }
  uint8_t shift = (c < 0x20) ? kShiftCtrl : 0;
  if (c >= 'A' && c <= 'Z') shift = kShiftLeft;
  return KeyEvent{c, shift};
}

// Length of the UTF-8 sequence that lead byte b starts; 0 when b cannot
// start one.
size_t utf8_length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

uint8_t us_scan_code(unsigned char c) { return c < 128 ? kScan[c] : 0; }

uint16_t pc_key_code(TermKey k, uint8_t shift) {
  const KeyCodes& c = kCodes[static_cast<int>(k)];
  uint8_t scan = c.plain;
  if (shift & kShiftAlt)
    scan = c.alt;
  else if (shift & kShiftCtrl)
    scan = c.ctrl;
  else if (shift & (kShiftLeft | kShiftRight))
    scan = c.shift;
  return static_cast<uint16_t>(scan << 8);
}

uint16_t pc_alt_code(unsigned char c) {
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + (c - '1')) << 8);
  switch (c) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case 0x7F: case 0x08: return 0x0E00;
    case 0x0D: return 0x1C00;
    case 0x09: return 0xA500;
    case ' ': return 0x3920;
    default: break;
  }
  if (c == 0 || c >= 0x7F) return 0;
  return static_cast<uint16_t>(kScan[c] << 8);
}

void KeyDecoder::feed(const char* bytes, size_t n) { buf_.append(bytes, n); }

void KeyDecoder::add_sequence(const std::string& bytes, KeyEvent ev) {
  if (bytes.size() >= 2) extra_[bytes] = ev;
}

bool KeyDecoder::builtin_reads_one_key(const std::string& bytes) {
  KeyDecoder d;
  d.feed(bytes);
  KeyEvent ev;
  return d.next(ev, true) && !d.pending();
}

void KeyDecoder::add_backspace_byte(unsigned char c) {
  if (c == 0 || c >= 0x20 || c == 0x09 || c == 0x0D || c == 0x1B) return;
  backspace_bytes_ |= 1u << c;
}

void KeyDecoder::use_eight_bit_charset(const int16_t table[128]) {
  eight_bit_ = true;
  for (int i = 0; i < 128; ++i) high_[i] = table[i];
}

KeyDecoder::Step KeyDecoder::decode(KeyEvent& out, size_t& used, bool timed_out) const {
  const std::string& b = buf_;
  const auto c0 = static_cast<unsigned char>(b[0]);

  if (c0 == 0x1B) {
    // Exact sequences of this terminal first; a prefix of one waits.
    bool prefix_of_extra = false;
    for (auto it = extra_.lower_bound(b.substr(0, 1)); it != extra_.end() && it->first[0] == '\x1b';
         ++it) {
      if (b.compare(0, it->first.size(), it->first) == 0) {
        out = it->second;
        used = it->first.size();
        return Step::kKey;
      }
      if (it->first.compare(0, b.size(), b) == 0) prefix_of_extra = true;
    }
    if (b.size() == 1) {
      if (!timed_out) return Step::kNeedMore;
      out = KeyEvent{0x011B, 0};
      used = 1;
      return Step::kKey;
    }
    const auto c1 = static_cast<unsigned char>(b[1]);
    size_t start = 1;
    uint8_t alt = 0;
    if (c1 == 0x1B) {
      // ESC ESC [ ...: Alt with a cursor or function key.
      if (b.size() == 2) {
        if (!timed_out) return Step::kNeedMore;
        out = KeyEvent{0x011B, 0};
        used = 1;
        return Step::kKey;
      }
      if (b[2] != '[' && b[2] != 'O') {
        out = KeyEvent{0x011B, 0};
        used = 1;
        return Step::kKey;
      }
      start = 2;
      alt = kShiftAlt;
    }
    const char intro = b[start];
    if (intro == '[' || intro == 'O') {
      size_t i = start + 1;
      if (i >= b.size()) {
        if (!timed_out) return Step::kNeedMore;
        // A lone "ESC [" that stays alone is Alt-[ (or Alt-O).
        out = KeyEvent{pc_alt_code(static_cast<unsigned char>(intro)), kShiftAlt};
        used = start + 1;
        return Step::kKey;
      }
      if (intro == '[') {
        // An X10 mouse report: ESC [ M and three bytes of button and place,
        // which must not be read as typed text.
        if (b[i] == 'M') {
          if (i + 3 >= b.size() && !timed_out) return Step::kNeedMore;
          used = std::min(b.size(), i + 4);
          return Step::kDrop;
        }
        // Linux console function keys: ESC [ [ A .. E.
        if (b[i] == '[') {
          if (i + 1 >= b.size()) return timed_out ? (used = i + 1, Step::kDrop) : Step::kNeedMore;
          char f = b[i + 1];
          used = i + 2;
          if (f >= 'A' && f <= 'E') {
            out = key(static_cast<TermKey>(static_cast<int>(TermKey::kF1) + (f - 'A')), alt);
            return Step::kKey;
          }
          return Step::kDrop;
        }
        std::string params;
        while (i < b.size()) {
          auto c = static_cast<unsigned char>(b[i]);
          if (c >= 0x30 && c <= 0x3F) {
            params.push_back(static_cast<char>(c));
            ++i;
            continue;
          }
          if (c >= 0x20 && c <= 0x2F && c != '$') {  // intermediates: no key uses them
            ++i;
            continue;
          }
          break;
        }
        if (i >= b.size()) {
          if (!timed_out && params.size() < 32) return Step::kNeedMore;
          used = b.size();
          return Step::kDrop;
        }
        auto fc = static_cast<unsigned char>(b[i]);
        used = i + 1;
        // rxvt ends shifted keys with '$'.
        if ((fc < 0x40 || fc > 0x7E) && fc != '$') return Step::kDrop;
        if (!csi_key(params, static_cast<char>(fc), alt, out)) return Step::kDrop;
        return Step::kKey;
      }
      // SS3: an optional modifier digit, then the final character. A run of
      // digits from line noise neither overflows nor grows without end.
      long mod = 0;
      size_t first_digit = i;
      while (i < b.size() && b[i] >= '0' && b[i] <= '9') {
        if (mod < 100000) mod = mod * 10 + (b[i] - '0');
        ++i;
      }
      if (i >= b.size()) {
        if (!timed_out && i - first_digit < 32) return Step::kNeedMore;
        used = b.size();
        return Step::kDrop;
      }
      used = i + 1;
      if (!ss3_key(mod, b[i], alt, out)) return Step::kDrop;
      return Step::kKey;
    }
    if (prefix_of_extra && !timed_out) return Step::kNeedMore;
    // ESC and one more byte: Alt with that key.
    if (c1 < 0x80) {
      uint16_t code = pc_alt_code(c1);
      used = 2;
      if (code == 0) return Step::kDrop;
      out = KeyEvent{code, kShiftAlt};
      return Step::kKey;
    }
    out = KeyEvent{0x011B, 0};
    used = 1;
    return Step::kKey;
  }

  if (c0 < 0x80) {
    out = c0 < 0x20 && (backspace_bytes_ >> c0 & 1) ? KeyEvent{0x0E08, 0} : ascii_key(c0);
    used = 1;
    return Step::kKey;
  }

  if (eight_bit_) {
    used = 1;
    int16_t ch = high_[c0 - 0x80];
    if (ch == kNoChar) {
      out = KeyEvent{kUntypableRaw, 0};
      return Step::kKey;
    }
    if (ch != kMetaBit) {
      out = KeyEvent{static_cast<uint16_t>(ch & 0xFF), 0};
      return Step::kKey;
    }
    uint16_t code = pc_alt_code(static_cast<unsigned char>(c0 & 0x7F));
    if (code == 0) return Step::kDrop;
    out = KeyEvent{code, kShiftAlt};
    return Step::kKey;
  }

  // UTF-8 text, mapped back to the code page.
  size_t len = utf8_length(c0);
  bool complete = len != 0 && b.size() >= len;
  if (len != 0 && !complete) {
    bool valid_so_far = true;
    for (size_t i = 1; i < b.size(); ++i)
      if ((static_cast<unsigned char>(b[i]) & 0xC0) != 0x80) valid_so_far = false;
    if (valid_so_far && !timed_out) return Step::kNeedMore;
  }
  if (complete) {
    uint32_t cp = c0 & (0xFF >> (len + 1));
    bool ok = true;
    for (size_t i = 1; i < len; ++i) {
      auto c = static_cast<unsigned char>(b[i]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      used = len;
      int ch = unicode_to_cp437(cp);
      out = KeyEvent{ch < 0 ? kUntypableRaw : static_cast<uint16_t>(ch), 0};
      return Step::kKey;
    }
  }
  // Not UTF-8: a terminal that sets the meta bit for Alt.
  used = 1;
  uint16_t code = pc_alt_code(static_cast<unsigned char>(c0 & 0x7F));
  if (code == 0) return Step::kDrop;
  out = KeyEvent{code, kShiftAlt};
  return Step::kKey;
}

bool KeyDecoder::next(KeyEvent& out, bool timed_out) {
  while (!buf_.empty()) {
    size_t used = 0;
    Step s = decode(out, used, timed_out);
    if (s == Step::kNeedMore) return false;
    if (used == 0) used = 1;
    buf_.erase(0, used);
    if (s == Step::kKey) return true;
  }
  return false;
}

}  // namespace platform
