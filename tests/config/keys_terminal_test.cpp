// The key file, its macros and the help window in a real terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

using ktr_test::helper_path;
using ktr_test::TempDir;
using ktr_test::TmuxSession;
using ktr_test::wait_for_file;

// Runs the key_demo helper inside a tmux session and drives it with keystrokes, checking both the
// screen and the lines the helper appends to a report file. Tests that need a key or help file
// write it into the temporary home first, because the helper loads both once at start-up. They
// then wait for "ready" before sending keys.
class KeysTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
  // The text in before goes unquoted in front of the helper's command line, so it can hold shell
  // commands such as stty that set up the terminal first.
  std::string command(const std::string& mode, const std::string& before = "") {
    return before + helper_path("key_demo") + " " + TmuxSession::quote(home_.path()) + " " +
           TmuxSession::quote(report()) + " " + mode;
  }
  std::string report() const { return home_.file("report.txt"); }
  // Waits for a line of the report file.
  bool wait_report(const std::string& line) {
    // Polls for up to about 10 seconds (200 times 50 ms). The added leading newline lets the first
    // line match too, and the trailing one rejects a partly written line.
    for (int i = 0; i < 200; ++i) {
      if (("\n" + home_.read("report.txt")).find("\n" + line + "\n") != std::string::npos) return true;
      usleep(50000);
    }
    return false;
  }
  TempDir home_;
};

TEST_F(KeysTerminal, AnEverywhereMacroOnAHotKeyTypesIntoAForm) {
  home_.write("KESTKEYS.CFG",
              "; macros that work on every screen\n"
              "F5 MACROEVERYWHERE \"jOE bloggs\"\n"
              "F6 MACROEVERYWHERE TAB \"3:57/0\" ENTER\n");
  TmuxSession t(command("form"));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(wait_report("ready"));
  // The helper reports "ready" before it enters the form, so the Node field's initial text is
  // awaited as well.
  ASSERT_TRUE(t.wait_for("2:240/1"));
  t.keys("F5");
  // The Name field uses CASE_PROPER, which turns the macro's "jOE bloggs" into this.
  ASSERT_TRUE(t.wait_for("Joe Bloggs"));
  // TAB moves to Node, whose MODE_REPLACE lets the typed text replace 2:240/1, and ENTER ends the
  // form with ok=1.
  t.keys("F6");
  EXPECT_TRUE(wait_report("ok=1 name=Joe Bloggs node=3:57/0")) << home_.read("report.txt");
}

TEST_F(KeysTerminal, HelpWindowPagesCrossReferencesAndTheScreenBelow) {
  home_.write("KESTHELP.CFG",
              "Help texts of the demo.\r\n"
              "*B 5,Five\r\n"
              "First page of five: see ^Editor^, ^Reader^ or ^Nowhere^.\r\n"
              "*P\r\n"
              "Second page of five.\r\n"
              "*E\r\n"
              "*B 7,Editor\r\n"
              "The editor page.\r\n"
              "*E\r\n"
              "*B 8,Reader\r\n"
              "The reader page.\r\n"
              "*E\r\n");
  TmuxSession t(command("form"));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(wait_report("ready"));
  ASSERT_TRUE(t.wait_for("2:240/1"));
  // The current category is 0 and the stack holds 5 and 0: F1 shows 5.
  t.keys("F1");
  ASSERT_TRUE(t.wait_for("First page of five"));
  EXPECT_TRUE(t.wait_for(" Five "));
  EXPECT_TRUE(t.wait_for(" PgDn "));
  t.keys("PageDown");
  ASSERT_TRUE(t.wait_for("Second page of five."));
  EXPECT_TRUE(t.wait_for(" PgUp "));
  t.keys("PageUp");
  ASSERT_TRUE(t.wait_for("First page of five"));
  // E and R reach the cross-references; Enter jumps.
  t.keys("E");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("The editor page."));
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("Name:"));
  t.keys("F1");
  ASSERT_TRUE(t.wait_for("First page of five"));
  // N picks the reference to Nowhere, which has no *B block in the help file.
  t.keys("N");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("Help category not found:  Nowhere"));
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("First page of five"));  // the old category from its first page
  t.keys("R");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("The reader page."));
  // Another key closes help and reaches the form below.
  t.type("q");
  ASSERT_TRUE(t.wait_for("Name: Q"));
  EXPECT_EQ(t.capture().find("The reader page."), std::string::npos);
  t.keys("Escape");
  // Escape gives ok=0 and leaves the caller's buffers alone: name is still empty although Q was on
  // screen.
  EXPECT_TRUE(wait_report("ok=0 name= node=2:240/1")) << home_.read("report.txt");
}

TEST_F(KeysTerminal, BackspaceDeletesLeftOnATerminalWhoseEraseKeyIsDelete) {
  TmuxSession t(command("keys", "stty erase '^?'; exec "));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(wait_report("ready"));
  // Sends the raw byte, so that the erase setting decides what it means.
  t.run("send-keys -t t -H 7f");
  EXPECT_TRUE(wait_report("0E08 EDITDELLEFT")) << home_.read("report.txt");
  t.keys("C-q");
  EXPECT_TRUE(wait_report("1011 EDITQUITNOW"));
}

// A terminal whose erase key sends ^H: the terminal layer takes the tty's
// erase character as Backspace.
TEST_F(KeysTerminal, BackspaceDeletesLeftOnATerminalWhoseEraseKeyIsCtrlH) {
  TmuxSession t(command("keys", "stty erase '^H'; exec "));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(wait_report("ready"));
  t.run("send-keys -t t -H 08");
  // Untranslated, ^H would arrive as Ctrl-H, which has no default editor binding, and the report
  // would show "-" instead of a command.
  EXPECT_TRUE(wait_report("0E08 EDITDELLEFT")) << home_.read("report.txt");
}

}  // namespace
