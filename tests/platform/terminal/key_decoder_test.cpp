#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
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
    // Modified keys spelled out (xterm's modifyOtherKeys, "CSI u").
    {"Ctrl-Enter modifyOtherKeys", "\x1b[27;5;13~", 0x1C0A},
    {"Ctrl-Enter CSI u", "\x1b[13;5u", 0x1C0A},
    {"Ctrl-Tab modifyOtherKeys", "\x1b[27;5;9~", 0x9400},
    {"Ctrl-Tab CSI u", "\x1b[9;5u", 0x9400},
    {"Ctrl-Backspace CSI u", "\x1b[127;5u", 0x0E7F},
    {"Alt-Enter CSI u", "\x1b[13;3u", 0x1C00},
    {"Ctrl-A CSI u", "\x1b[97;5u", 0x0001},
    // The keypad in application mode.
    {"keypad 5", "\x1b[E", 0x4C00},
    {"keypad 5 ss3", "\x1bOE", 0x4C00},
    {"keypad 5 linux", "\x1b[G", 0x4C00},
    {"keypad +", "\x1bOk", 0x4E2B},
    {"keypad -", "\x1bOm", 0x4A2D},
    {"keypad *", "\x1bOj", 0x372A},
    {"keypad 4", "\x1bOt", 0x0034},
    // rxvt and the Linux console.
    {"Shift-F3 rxvt", "\x1b[25~", 0x5600},
    {"Shift-F10 rxvt", "\x1b[34~", 0x5D00},
    {"Shift-F11 rxvt", "\x1b[23$", 0x8700},
    {"Ctrl-F1 rxvt", "\x1b[11^", 0x5E00},
    {"Ctrl-F3 rxvt", "\x1b[13^", 0x6000},
    {"Alt-Tab", "\x1b\t", 0xA500},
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
  // Unknown sequences, a mouse report: no key, and the key after them
  // still arrives.
  EXPECT_EQ(decode("\x1b[99~x"), (std::vector<uint16_t>{0x78}));
  EXPECT_EQ(decode("\x1b[?1;2cq"), (std::vector<uint16_t>{0x71}));
  // A character without a code page glyph is a key of its own that no
  // screen binds (so it beeps), typed directly or as "CSI u".
  EXPECT_EQ(decode("\xe2\x82\xacz"), (std::vector<uint16_t>{KeyDecoder::kUntypableRaw, 0x7A}));  // euro sign
  EXPECT_EQ(decode("\x1b[8364uz"), (std::vector<uint16_t>{KeyDecoder::kUntypableRaw, 0x7A}));
  // Mouse reports: X10 (three raw bytes after ESC [ M), SGR and urxvt.
  EXPECT_EQ(decode("\x1b[M !!x"), (std::vector<uint16_t>{0x78}));
  EXPECT_EQ(decode("\x1b[M\xff\xc3\xa4q"), (std::vector<uint16_t>{0x71}));
  EXPECT_EQ(decode("\x1b[<0;12;5Mq\x1b[<0;12;5mr"), (std::vector<uint16_t>{0x71, 0x72}));
  EXPECT_EQ(decode("\x1b[32;12;5Ms"), (std::vector<uint16_t>{0x73}));
  // A long run of parameters never grows without end, nor overflows.
  for (const char* intro : {"\x1b[", "\x1bO"}) {
    std::string junk = intro + std::string(5000, '7');
    EXPECT_TRUE(decode(junk, false).empty()) << intro;
    EXPECT_EQ(decode(intro + std::string(40, '7') + "Pz"), (std::vector<uint16_t>{0x3B00, 0x7A})) << intro;
  }
}

// The mouse report's bytes may come in pieces; the report is still one.
TEST(KeyDecoder, AnX10MouseReportInPiecesIsStillSwallowed) {
  KeyDecoder d;
  KeyEvent ev;
  d.feed("\x1b[M ");
  EXPECT_FALSE(d.next(ev, false));
  d.feed("!!a");
  ASSERT_TRUE(d.next(ev, false));
  EXPECT_EQ(ev.raw, 0x61);
}

TEST(KeyDecoder, TheEraseCharacterIsBackspace) {
  KeyDecoder d;
  d.add_backspace_byte(0x08);
  d.add_backspace_byte('a');   // printable: refused
  d.add_backspace_byte(0x0D);  // Enter stays Enter
  d.feed("\x08\x7f" "a\r\x1b\x08");
  std::vector<uint16_t> got;
  KeyEvent ev;
  while (d.next(ev, true)) got.push_back(ev.raw);
  EXPECT_EQ(got, (std::vector<uint16_t>{0x0E08, 0x0E08, 0x61, 0x1C0D, 0x0E00}));
}

// In an 8-bit locale each byte is a letter of that character set: no Alt,
// no waiting for the rest of a UTF-8 sequence.
TEST(KeyDecoder, EightBitLocaleBytesAreLetters) {
  int16_t latin1[128];
  for (int b = 0x80; b <= 0xFF; ++b) {
    int ch = platform::unicode_to_cp437(static_cast<uint32_t>(b));
    latin1[b - 0x80] = static_cast<int16_t>(ch < 0 ? KeyDecoder::kNoChar : ch);
  }
  latin1[0x9F - 0x80] = KeyDecoder::kMetaBit;
  KeyDecoder d;
  d.use_eight_bit_charset(latin1);
  d.feed("\xe4\xfc\xc9\xa4\x9f" "a");  // a-umlaut, u-umlaut, E-acute, currency sign, meta-bit Alt-_, a
  std::vector<uint16_t> got;
  KeyEvent ev;
  while (d.next(ev, false)) got.push_back(ev.raw);
  EXPECT_EQ(got, (std::vector<uint16_t>{0x84, 0x81, 0x90, KeyDecoder::kUntypableRaw, 0x0C00, 0x61}));
}

TEST(KeyDecoder, BuiltinTableJudgesDescribedSequences) {
  EXPECT_TRUE(KeyDecoder::builtin_reads_one_key("\x1bOt"));     // vt100's "F5" is keypad 4
  EXPECT_TRUE(KeyDecoder::builtin_reads_one_key("\x1b\t"));     // linux's back-tab is Alt-Tab
  EXPECT_TRUE(KeyDecoder::builtin_reads_one_key("\x1b[25~"));   // rxvt's "F13"
  EXPECT_FALSE(KeyDecoder::builtin_reads_one_key("\x1b[99~"));  // unknown: the description may add it
  EXPECT_FALSE(KeyDecoder::builtin_reads_one_key("\x1b[A\x1b[B"));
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
