// Every key of the PC key list, as each common kind of terminal sends it,
// read by ui_demo in a tmux pane under that terminal's TERM (so its terminal
// description and tty settings are the ones in force), byte for byte as the
// terminal would send them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

using ktr_test::TmuxSession;

struct Key {
  std::string name;
  std::string bytes;
  unsigned code;  // what kbd_read gives
};

const char* const kFkeyTail[12] = {"P", "Q", "R", "S", "15", "17", "18", "19", "20", "21", "23", "24"};
const unsigned kFPlain[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
const unsigned kFShift[12] = {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88};
const unsigned kFCtrl[12] = {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A};
const unsigned kFAlt[12] = {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C};

// Keys every terminal sends alike.
std::vector<Key> plain_keys() {
  return {
      {"Tab", "\t", 0x0F09},      {"Enter", "\r", 0x1C0D},   {"Ctrl-A", "\x01", 0x1E01},
      {"Ctrl-J", "\n", 0x240A},   {"a", "a", 0x1E61},        {"A", "A", 0x1E41},
      {"7", "7", 0x0837},         {"Alt-X", "\x1bx", 0x2D00}, {"Alt-1", "\x1b" "1", 0x7800},
      {"Alt-Enter", "\x1b\r", 0x1C00},
  };
}

// xterm and those that follow it (tmux, screen): F1-F4 in SS3 form, the
// modifiers as the second parameter, the cursor keys in application mode.
std::vector<Key> xterm_keys(const std::string& home, const std::string& end) {
  std::vector<Key> k = plain_keys();
  for (int i = 0; i < 12; ++i) {
    std::string t = kFkeyTail[i];
    bool ss3 = i < 4;
    k.push_back({"F" + std::to_string(i + 1), ss3 ? "\x1bO" + t : "\x1b[" + t + "~", kFPlain[i] << 8});
    auto mod = [&](const char* m) { return ss3 ? "\x1b[1;" + std::string(m) + t : "\x1b[" + t + ";" + m + "~"; };
    k.push_back({"Shift-F" + std::to_string(i + 1), mod("2"), kFShift[i] << 8});
    k.push_back({"Ctrl-F" + std::to_string(i + 1), mod("5"), kFCtrl[i] << 8});
    k.push_back({"Alt-F" + std::to_string(i + 1), mod("3"), kFAlt[i] << 8});
  }
  std::vector<Key> more = {
      {"Up", "\x1bOA", 0x4800},           {"Down", "\x1bOB", 0x5000},        {"Right", "\x1bOC", 0x4D00},
      {"Left", "\x1bOD", 0x4B00},         {"Home", home, 0x4700},            {"End", end, 0x4F00},
      {"Ins", "\x1b[2~", 0x5200},         {"Del", "\x1b[3~", 0x5300},        {"PgUp", "\x1b[5~", 0x4900},
      {"PgDn", "\x1b[6~", 0x5100},        {"Ctrl-Up", "\x1b[1;5A", 0x8D00},  {"Ctrl-Down", "\x1b[1;5B", 0x9100},
      {"Ctrl-Left", "\x1b[1;5D", 0x7300}, {"Ctrl-Right", "\x1b[1;5C", 0x7400}, {"Ctrl-Home", "\x1b[1;5H", 0x7700},
      {"Ctrl-End", "\x1b[1;5F", 0x7500},  {"Ctrl-PgUp", "\x1b[5;5~", 0x8400}, {"Ctrl-PgDn", "\x1b[6;5~", 0x7600},
      {"Ctrl-Ins", "\x1b[2;5~", 0x9200},  {"Ctrl-Del", "\x1b[3;5~", 0x9300}, {"Alt-Up", "\x1b[1;3A", 0x9800},
      {"Alt-Left", "\x1b[1;3D", 0x9B00},  {"Alt-Home", "\x1b[1;3H", 0x9700}, {"Alt-PgDn", "\x1b[6;3~", 0xA100},
      {"Alt-Del", "\x1b[3;3~", 0xA300},   {"Shift-Tab", "\x1b[Z", 0x0F00},   {"Backspace", "\x7f", 0x0E08},
      {"Ctrl-H", "\x08", 0x2308},         {"Alt-Backspace", "\x1b\x7f", 0x0E00},
      {"Alt-Tab", "\x1b\t", 0xA500},      {"keypad Enter", "\x1bOM", 0x1C0D}, {"keypad 5", "\x1bOE", 0x4C00},
      {"keypad +", "\x1bOk", 0x4E2B},     {"keypad -", "\x1bOm", 0x4A2D},    {"keypad *", "\x1bOj", 0x372A},
      {"Ctrl-Enter", "\x1b[27;5;13~", 0x1C0A}, {"Ctrl-Tab", "\x1b[27;5;9~", 0x9400},
      {"Ctrl-Enter CSI u", "\x1b[13;5u", 0x1C0A},
      {"mouse click", "\x1b[M !!", 0},  // swallowed: no key at all
  };
  k.insert(k.end(), more.begin(), more.end());
  return k;
}

// rxvt and urxvt: F-keys by number with '~', '$' (Shift), '^' (Ctrl) and '@'
// (Ctrl-Shift); Shift-F1/F2 are F11/F12; Alt as an ESC prefix.
std::vector<Key> rxvt_keys() {
  std::vector<Key> k = plain_keys();
  const char* num[12] = {"11", "12", "13", "14", "15", "17", "18", "19", "20", "21", "23", "24"};
  const char* shifted[8] = {"25", "26", "28", "29", "31", "32", "33", "34"};
  for (int i = 0; i < 12; ++i) {
    std::string f = std::to_string(i + 1);
    k.push_back({"F" + f, "\x1b[" + std::string(num[i]) + "~", kFPlain[i] << 8});
    k.push_back({"Ctrl-F" + f, "\x1b[" + std::string(num[i]) + "^", kFCtrl[i] << 8});
    k.push_back({"Alt-F" + f, "\x1b\x1b[" + std::string(num[i]) + "~", kFAlt[i] << 8});
    if (i >= 2 && i < 10) k.push_back({"Shift-F" + f, "\x1b[" + std::string(shifted[i - 2]) + "~", kFShift[i] << 8});
  }
  std::vector<Key> more = {
      {"Shift-F11", "\x1b[23$", 0x8700}, {"Shift-F12", "\x1b[24$", 0x8800}, {"Up", "\x1b[A", 0x4800},
      {"Down", "\x1b[B", 0x5000},        {"Right", "\x1b[C", 0x4D00},       {"Left", "\x1b[D", 0x4B00},
      {"Home", "\x1b[7~", 0x4700},       {"End", "\x1b[8~", 0x4F00},        {"Ins", "\x1b[2~", 0x5200},
      {"Del", "\x1b[3~", 0x5300},        {"PgUp", "\x1b[5~", 0x4900},       {"PgDn", "\x1b[6~", 0x5100},
      {"Shift-Up", "\x1b[a", 0x4800},    {"Ctrl-Up", "\x1bOa", 0x8D00},     {"Ctrl-Left", "\x1bOd", 0x7300},
      {"Ctrl-Home", "\x1b[7^", 0x7700},  {"Ctrl-Del", "\x1b[3^", 0x9300},   {"Ctrl-PgDn", "\x1b[6^", 0x7600},
      {"Alt-Up", "\x1b\x1b[A", 0x9800},  {"Alt-Del", "\x1b\x1b[3~", 0xA300}, {"Shift-Tab", "\x1b[Z", 0x0F00},
      {"Backspace", "\x7f", 0x0E08},     {"Ctrl-H", "\x08", 0x2308},        {"keypad +", "\x1bOk", 0x4E2B},
      {"keypad -", "\x1bOm", 0x4A2D},    {"keypad *", "\x1bOj", 0x372A},    {"keypad Enter", "\x1bOM", 0x1C0D},
      {"Alt-Tab", "\x1b\t", 0xA500},
  };
  k.insert(k.end(), more.begin(), more.end());
  return k;
}

// The Linux console: F1-F5 as ESC [ [ letter, Shift-F3 to Shift-F10 as its
// F13-F20, normal cursor keys, keypad 5 as ESC [ G; its back-tab is ESC Tab,
// which is Alt-Tab.
std::vector<Key> linux_keys() {
  std::vector<Key> k = plain_keys();
  const char* num[12] = {"[A", "[B", "[C", "[D", "[E", "17~", "18~", "19~", "20~", "21~", "23~", "24~"};
  const char* shifted[8] = {"25", "26", "28", "29", "31", "32", "33", "34"};
  for (int i = 0; i < 12; ++i) {
    std::string f = std::to_string(i + 1);
    k.push_back({"F" + f, "\x1b[" + std::string(num[i]), kFPlain[i] << 8});
    if (i >= 2 && i < 10) k.push_back({"Shift-F" + f, "\x1b[" + std::string(shifted[i - 2]) + "~", kFShift[i] << 8});
  }
  std::vector<Key> more = {
      {"Up", "\x1b[A", 0x4800},    {"Down", "\x1b[B", 0x5000},       {"Right", "\x1b[C", 0x4D00},
      {"Left", "\x1b[D", 0x4B00},  {"Home", "\x1b[1~", 0x4700},      {"End", "\x1b[4~", 0x4F00},
      {"Ins", "\x1b[2~", 0x5200},  {"Del", "\x1b[3~", 0x5300},       {"PgUp", "\x1b[5~", 0x4900},
      {"PgDn", "\x1b[6~", 0x5100}, {"keypad 5", "\x1b[G", 0x4C00},   {"Alt-Tab", "\x1b\t", 0xA500},
      {"Alt-Up", "\x1b\x1b[A", 0x9800}, {"Backspace", "\x7f", 0x0E08}, {"Ctrl-H", "\x08", 0x2308},
  };
  k.insert(k.end(), more.begin(), more.end());
  return k;
}

// A VT100: PF1-PF4, the keypad in application mode (which its description
// calls F5-F10), Backspace as ^H.
std::vector<Key> vt100_keys() {
  std::vector<Key> k = plain_keys();
  for (int i = 0; i < 4; ++i) k.push_back({"F" + std::to_string(i + 1), "\x1bO" + std::string(kFkeyTail[i]), kFPlain[i] << 8});
  std::vector<Key> more = {
      {"Up", "\x1bOA", 0x4800},         {"Down", "\x1bOB", 0x5000},      {"Right", "\x1bOC", 0x4D00},
      {"Left", "\x1bOD", 0x4B00},       {"keypad 0", "\x1bOp", 0x0B30},  {"keypad 1", "\x1bOq", 0x0231},
      {"keypad 4", "\x1bOt", 0x0534},   {"keypad 5", "\x1bOu", 0x0635},  {"keypad 6", "\x1bOv", 0x0736},
      {"keypad 8", "\x1bOx", 0x0938},   {"keypad 9", "\x1bOy", 0x0A39},  {"keypad ,", "\x1bOl", 0x332C},
      {"keypad .", "\x1bOn", 0x342E},   {"keypad -", "\x1bOm", 0x4A2D},  {"keypad Enter", "\x1bOM", 0x1C0D},
      {"Backspace", "\x08", 0x0E08},    {"Delete byte", "\x7f", 0x0E08},
  };
  k.insert(k.end(), more.begin(), more.end());
  return k;
}

std::string hex_args(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += std::string(" ") + b;
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The codes ui_demo reported after "ready".
std::vector<unsigned> codes_in(const std::string& report) {
  std::vector<unsigned> codes;
  size_t at = report.find("ready\n");
  if (at == std::string::npos) return codes;
  std::istringstream in(report.substr(at + 6));
  for (std::string line; std::getline(in, line);) codes.push_back(static_cast<unsigned>(std::stoul(line, nullptr, 16)));
  return codes;
}

// Sends every key's bytes to ui_demo in a pane with `env` in force (TERM,
// locale, a shell line run first) and checks what it read, key by key.
void expect_keys(const std::string& env, const std::vector<Key>& keys) {
  ktr_test::TempDir dir;
  std::string report = dir.path() + "/report";
  TmuxSession t;
  ASSERT_TRUE(t.start("sh -c " + TmuxSession::quote(env + " exec " + ktr_test::helper_path("ui_demo") + " keys " + report)));
  for (int i = 0; i < 500 && read_file(report).find("ready\n") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string all;
  size_t expected = 0;
  for (const Key& k : keys) {
    all += k.bytes;
    if (k.code) ++expected;
  }
  t.run("send-keys -t t -H" + hex_args(all));
  std::vector<unsigned> got;
  for (int i = 0; i < 500; ++i) {
    got = codes_in(read_file(report));
    if (got.size() >= expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  size_t g = 0;
  for (const Key& k : keys) {
    if (!k.code) continue;
    ASSERT_LT(g, got.size()) << "nothing read for " << k.name << " and after it";
    EXPECT_EQ(got[g], k.code) << k.name << std::hex << ": got 0x" << got[g] << ", expected 0x" << k.code;
    if (got[g] != k.code) return;  // the rest would be out of step
    ++g;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(codes_in(read_file(report)).size(), expected) << "keys read that nobody pressed";
}

class TerminalKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalKeys, Tmux) { expect_keys("TERM=tmux-256color", xterm_keys("\x1b[1~", "\x1b[4~")); }
TEST_F(TerminalKeys, Xterm256) { expect_keys("TERM=xterm-256color", xterm_keys("\x1bOH", "\x1bOF")); }
TEST_F(TerminalKeys, Xterm) { expect_keys("TERM=xterm", xterm_keys("\x1bOH", "\x1bOF")); }
TEST_F(TerminalKeys, Screen) { expect_keys("TERM=screen", xterm_keys("\x1b[1~", "\x1b[4~")); }
TEST_F(TerminalKeys, LinuxConsole) { expect_keys("TERM=linux", linux_keys()); }
TEST_F(TerminalKeys, Vt100) { expect_keys("TERM=vt100", vt100_keys()); }
TEST_F(TerminalKeys, Rxvt) { expect_keys("TERM=rxvt", rxvt_keys()); }
TEST_F(TerminalKeys, RxvtUnicode) { expect_keys("TERM=rxvt-unicode", rxvt_keys()); }

// A tty whose erase character is ^H: that is Backspace, whatever the
// description says.
TEST_F(TerminalKeys, TtyEraseCharacterIsBackspace) {
  expect_keys("TERM=xterm-256color; stty erase '^H';",
              {{"Backspace as ^H", "\x08", 0x0E08}, {"Backspace as DEL", "\x7f", 0x0E08}, {"a", "a", 0x1E61}});
}

// Typed letters in the locale's own character set: UTF-8, and an 8-bit
// locale made for the test (ISO-8859-1), where no byte is Alt.
TEST_F(TerminalKeys, LettersFollowTheLocaleCharacterSet) {
  expect_keys("TERM=xterm-256color LC_ALL=C.UTF-8",
              {{"a umlaut", "\xc3\xa4", 0x0084}, {"u umlaut", "\xc3\xbc", 0x0081}, {"sharp s", "\xc3\x9f", 0x00E1}});
  ktr_test::TempDir locales;
  std::string made = "localedef -i en_US -f ISO-8859-1 " + locales.path() + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  ASSERT_EQ(std::system(made.c_str()), 0) << "the locales package must be installed";
  expect_keys("TERM=xterm-256color LOCPATH=" + locales.path() + " LC_ALL=en_US.ISO-8859-1",
              {{"a umlaut", "\xe4", 0x0084}, {"u umlaut", "\xfc", 0x0081}, {"sharp s", "\xdf", 0x00E1},
               {"E acute", "\xc9", 0x0090}, {"Alt-X still", "\x1bx", 0x2D00}});
}

// The plain ASCII locale names no character for bytes from 0x80 up: each is
// the code page character of its own code, neither UTF-8 (an a-umlaut sent
// as UTF-8 is two characters) nor Alt with the meta bit (0xF8 was Alt-X).
TEST_F(TerminalKeys, HighBytesInTheAsciiLocaleAreTheirOwnCharacters) {
  expect_keys("TERM=xterm-256color LANG=C LC_ALL=C",
              {{"lowest high byte", "\x80", 0x0080}, {"Latin-1 a umlaut", "\xe4", 0x00E4},
               {"UTF-8 lead byte", "\xc3", 0x00C3}, {"UTF-8 second byte", "\xa4", 0x00A4},
               {"meta-bit x", "\xf8", 0x00F8}, {"highest byte", "\xff", 0x00FF},
               {"a", "a", 0x1E61}, {"Alt-X still", "\x1bx", 0x2D00}});
}

}  // namespace
