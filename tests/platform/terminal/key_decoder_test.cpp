#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

using platform::KeyDecoder;
using platform::KeyEvent;

namespace {

std::vector<uint16_t> decode(const std::string& bytes, bool timed_out = true) {
  KeyDecoder d;
  d.feed(bytes);
  std::vector<uint16_t> out;
  KeyEvent ev;
  while (d.next(ev, timed_out)) out.push_back(ev.raw);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  uint16_t raw;
};

// What terminals send (xterm, tmux, the Linux console, rxvt) and the PC key
// each must become.
const Case kCases[] = {
    {"F1 ss3", "\x1bOP", 0x3B00},
    {"F1 vt", "\x1b[11~", 0x3B00},
    {"F1 linux", "\x1b[[A", 0x3B00},
    {"F5", "\x1b[15~", 0x3F00},
    {"F10", "\x1b[21~", 0x4400},
    {"F11", "\x1b[23~", 0x8500},
    {"F12", "\x1b[24~", 0x8600},
    {"Shift-F1", "\x1b[1;2P", 0x5400},
    {"Shift-F5", "\x1b[15;2~", 0x5800},
    {"Shift-F12", "\x1b[24;2~", 0x8800},
    {"Ctrl-F1", "\x1b[1;5P", 0x5E00},
    {"Ctrl-F12", "\x1b[24;5~", 0x8A00},
    {"Alt-F1", "\x1b[1;3P", 0x6800},
    {"Alt-F10", "\x1b[21;3~", 0x7100},
    {"Alt-F12", "\x1b[24;3~", 0x8C00},
    {"Up", "\x1b[A", 0x4800},
    {"Up app mode", "\x1bOA", 0x4800},
    {"Down", "\x1b[B", 0x5000},
    {"Right", "\x1b[C", 0x4D00},
    {"Left", "\x1b[D", 0x4B00},
    {"Home", "\x1b[1~", 0x4700},
    {"Home xterm", "\x1b[H", 0x4700},
    {"End", "\x1b[4~", 0x4F00},
    {"End xterm", "\x1bOF", 0x4F00},
    {"Ins", "\x1b[2~", 0x5200},
    {"Del", "\x1b[3~", 0x5300},
    {"PgUp", "\x1b[5~", 0x4900},
    {"PgDn", "\x1b[6~", 0x5100},
    {"Ctrl-Left", "\x1b[1;5D", 0x7300},
    {"Ctrl-Right", "\x1b[1;5C", 0x7400},
    {"Ctrl-Up", "\x1b[1;5A", 0x8D00},
    {"Ctrl-Down", "\x1b[1;5B", 0x9100},
    {"Ctrl-Home", "\x1b[1;5H", 0x7700},
    {"Ctrl-End", "\x1b[1;5F", 0x7500},
    {"Ctrl-PgUp", "\x1b[5;5~", 0x8400},
    {"Ctrl-PgDn", "\x1b[6;5~", 0x7600},
    {"Ctrl-Del", "\x1b[3;5~", 0x9300},
    {"Alt-Left", "\x1b[1;3D", 0x9B00},
    {"Alt-PgDn", "\x1b[6;3~", 0xA100},
    {"Alt-Up by ESC prefix", "\x1b\x1b[A", 0x9800},
    {"Shift-Up is Up", "\x1b[1;2A", 0x4800},
    {"Ctrl-Left rxvt", "\x1bOd", 0x7300},
    {"Ctrl-Del rxvt", "\x1b[3^", 0x9300},
    {"Shift-F5 rxvt", "\x1b[15$", 0x5800},
    {"Shift-Tab", "\x1b[Z", 0x0F00},
    {"Alt-X", "\x1bx", 0x2D00},
    {"Alt-Shift-X", "\x1bX", 0x2D00},
    {"Alt-1", "\x1b" "1", 0x7800},
    {"Alt-0", "\x1b" "0", 0x8100},
    {"Alt-Backspace", "\x1b\x7f", 0x0E00},
    {"Alt-Enter", "\x1b\r", 0x1C00},
    {"Alt-X by meta bit", "\xf8", 0x2D00},
    {"Esc alone", "\x1b", 0x011B},
    {"Backspace", "\x7f", 0x0E08},
    {"Enter", "\r", 0x1C0D},
    {"Tab", "\t", 0x0F09},
    {"Ctrl-A", "\x01", 0x0001},
    {"Ctrl-H", "\x08", 0x0008},
    {"Ctrl-Space", std::string(1, '\0'), 0x0300},
    {"letter", "a", 0x0061},
    {"keypad Enter", "\x1bOM", 0x1C0D},
    {"e acute", "\xc3\xa9", 0x0082},
    {"box corner", "\xe2\x94\x8c", 0x00DA},
    {"shade", "\xe2\x96\x91", 0x00B0},
};

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  for (const Case& c : kCases) {
    auto got = decode(c.bytes);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0], c.raw) << c.name << std::hex << " got 0x" << got[0];
  }
}

TEST(KeyDecoder, SequencesWaitForTheirRestUntilTheEscapeDelay) {
  KeyDecoder d;
  KeyEvent ev;
  d.feed("\x1b[1;5");
  EXPECT_FALSE(d.next(ev, false));  // half a sequence: wait
  d.feed("D");
  ASSERT_TRUE(d.next(ev, false));
  EXPECT_EQ(ev.raw, 0x7300);
  EXPECT_EQ(ev.shift, platform::kShiftCtrl);

  d.feed("\x1b");
  EXPECT_FALSE(d.next(ev, false));
  ASSERT_TRUE(d.next(ev, true));  // nothing followed in time: Esc
  EXPECT_EQ(ev.raw, 0x011B);

  d.feed("\xc3");  // half a UTF-8 letter
  EXPECT_FALSE(d.next(ev, false));
  d.feed("\xbc");
  ASSERT_TRUE(d.next(ev, false));
  EXPECT_EQ(ev.raw, 0x0081);  // u with diaeresis
}

TEST(KeyDecoder, KeysInOneReadComeOutInOrder) {
  EXPECT_EQ(decode("ab\x1b[6~\r\x1b"), (std::vector<uint16_t>{0x61, 0x62, 0x5100, 0x1C0D, 0x011B}));
  // Two lone ESCs are two Esc keys.
  EXPECT_EQ(decode("\x1b\x1b"), (std::vector<uint16_t>{0x011B, 0x011B}));
}

TEST(KeyDecoder, GarbageIsDroppedNotMisread) {
  // Unknown sequences, a mouse report, a character without a code page
  // glyph: no key, and the key after them still arrives.
  EXPECT_EQ(decode("\x1b[99~x"), (std::vector<uint16_t>{0x78}));
  EXPECT_EQ(decode("\x1b[?1;2cq"), (std::vector<uint16_t>{0x71}));
  EXPECT_EQ(decode("\xe2\x82\xacz"), (std::vector<uint16_t>{0x7A}));  // euro sign
  // A long run of parameters never grows without end.
  std::string junk = "\x1b[" + std::string(5000, '1');
  EXPECT_TRUE(decode(junk, false).empty());
}

TEST(KeyDecoder, DescribedSequencesTakePrecedence) {
  KeyDecoder d;
  d.add_sequence("\x1b[25~", KeyEvent{platform::pc_key_code(platform::TermKey::kF3, platform::kShiftLeft),
                                      platform::kShiftLeft});
  d.feed("\x1b[25~");
  KeyEvent ev;
  ASSERT_TRUE(d.next(ev, false));
  EXPECT_EQ(ev.raw, 0x5600);
}

}  // namespace
