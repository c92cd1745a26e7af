// The editor run on keys: typing, saving and dropping, quitting, the start
// line, and the recovery file that keeps an unfinished message.
#include <filesystem>
#include <string>

#include "config/edit_settings.h"
#include "config/key_names.h"
#include "foundation/util/app_hooks.h"
#include "tests/compose/editor/editor_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace {

using ktr_test::EditorTest;
using Lines = std::vector<std::string>;

// Takes the left script by value and appends the right one, so a test can chain typed() text and
// single keys into the one key list that run() is given.
std::vector<kkey> operator+(std::vector<kkey> a, const std::vector<kkey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class EditorRun : public EditorTest {
 protected:
  std::string recovery() { return (env.cfg.dir / "KESTRO.MSG").string(); }
  // The marker stands on a line of its own with CR LF; the caller gives the text with its own CR
  // LF line ends.
  std::string marker_file(const std::string& text) { return std::string(kUnfinishedMarker) + "\r\n" + text; }
};

TEST_F(EditorRun, TypedTextIsSavedWithAltSF2OrCtrlZ) {
  for (const kkey save : {kkey{KEY_ALT_S}, kkey{KEY_F2}, kkey{KEY_CTRL_Z}}) {
    ReaderMsg m;
    int32_t line = 0;
    EXPECT_EQ(run(m, typed("Hello world") + std::vector<kkey>{KEY_ENTER} + typed("Second") + std::vector<kkey>{save},
                  &line),
              EDIT_QUIT_SAVE)
        << save;
    // "Second" was typed without a closing Enter, yet its line is saved ending in a newline too.
    EXPECT_EQ(texts(m), Lines({"Hello world\n", "Second\n"}));
    // The number handed in counts lines from 0, the one handed back from 1: the cursor ends on the
    // second line, index 1, so 2 comes back.
    EXPECT_EQ(line, 2);
    // The editor's file holds the text without the unfinished marker.
    EXPECT_EQ(ktr_test::read_file(recovery()), "Hello world\r\nSecond\r\n");
  }
}

TEST_F(EditorRun, EscAsksAndDrops) {
  ReaderMsg m;
  EXPECT_EQ(run(m, typed("text") + std::vector<kkey>{KEY_ESC, 'y'}), EDIT_QUIT_DROP);
  // No keeps editing.
  ReaderMsg n;
  // The 'n' is used up as the answer and stays out of the text, so typing goes on behind the "a"
  // and gives "ab".
  EXPECT_EQ(run(n, typed("a") + std::vector<kkey>{KEY_ESC, 'n'} + typed("b") + std::vector<kkey>{KEY_ALT_S}),
            EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(n), Lines({"ab\n"}));
}

TEST_F(EditorRun, AskExitSetsTheQuitFlag) {
  ReaderMsg m;
  // Alt-X takes two answers here: 'y', then 'n', after which the run still ends as a save.
  EXPECT_EQ(run(m, typed("a") + std::vector<kkey>{KEY_ALT_X, 'y', 'n'}), EDIT_QUIT_SAVE);
  EXPECT_EQ(kkbd.quit, 2048);
  // kkbd is shared by all runs, so the flag is cleared before the next run is checked for leaving
  // it at 0.
  kkbd.quit = 0;
  ReaderMsg n;
  EXPECT_EQ(run(n, std::vector<kkey>{KEY_ALT_X, 'n'} + typed("b") + std::vector<kkey>{KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(kkbd.quit, 0);
  EXPECT_EQ(texts(n), Lines({"b\n"}));
}

TEST_F(EditorRun, TimeOutSavesOrKeepsTheTextForNextTime) {
  ReaderMsg m;
  EXPECT_EQ(run(m, typed("abc") + std::vector<kkey>{KEY_CTRL_Q}), EDIT_QUIT_SAVE);
  EXPECT_EQ(kkbd.quit, 1);
  kkbd.quit = 0;
  // With timeout_save at 0 the same Ctrl-Q returns a drop, but the text stays in the recovery file
  // under the marker, which lets a later run offer it.
  env.cfg.cfg.timeout_save = 0;
  ReaderMsg n;
  EXPECT_EQ(run(n, typed("kept") + std::vector<kkey>{KEY_CTRL_Q}), EDIT_QUIT_DROP);
  EXPECT_EQ(ktr_test::read_file(recovery()), marker_file("kept\r\n"));
}

TEST_F(EditorRun, AStartLineBelowTheWindow) {
  ReaderMsg m;
  Lines text;
  for (int i = 0; i < 40; ++i) text.push_back("line " + std::to_string(i) + "\n");
  lines(m, text);
  int32_t line = 30;
  EXPECT_EQ(run(m, {KEY_DOWN, KEY_ALT_S}, &line), EDIT_QUIT_SAVE);
  // Index 30 plus one Down is index 31, handed back as 32.
  EXPECT_EQ(line, 32);
  ReaderMsg empty;
  EXPECT_EQ(run(empty, {KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(empty), Lines({"\n"}));
}

TEST_F(EditorRun, AnUnfinishedMessageIsOfferedAndLoaded) {
  // The marker is written out rather than taken from kUnfinishedMarker, so this test also ties the
  // constant to the text found on disk.
  ktr_test::write_file(recovery(), std::string("+$!$+ KESTRO INTERNAL EDITOR: UNFINISHED MESSAGE!\r\n") +
                                       "Left over\r\nfrom before\r\n");
  ReaderMsg m;
  lines(m, {"new\n"});
  EXPECT_EQ(run(m, {'x', KEY_ALT_S}), EDIT_QUIT_SAVE);  // any key but Esc loads it
  EXPECT_EQ(texts(m), Lines({"Left over\n", "from before\n"}));
  // The save rewrote the file without the marker; otherwise the next run would offer the finished
  // message again.
  EXPECT_FALSE(HoldsUnfinishedMessage(recovery().c_str()));
}

TEST_F(EditorRun, EscAtTheOfferKeepsTheUnfinishedMessageAside) {
  const std::string unfinished = marker_file("precious text\r\n");
  ktr_test::write_file(recovery(), unfinished);
  ReaderMsg m;
  lines(m, {"new\n"});
  // Esc answers the offer and does not reach the editor, where it would ask about dropping the
  // text.
  EXPECT_EQ(run(m, {KEY_ESC, KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(m), Lines({"new\n"}));
  EXPECT_EQ(ktr_test::read_file((env.cfg.dir / "KESTRO.001").string()), unfinished);
  EXPECT_EQ(ktr_test::read_file(recovery()), "new\r\n");
  // A second one goes beside the first.
  ktr_test::write_file(recovery(), unfinished);
  // KESTRO.001 is taken by now, so the second copy must get the next number instead of overwriting
  // it.
  EXPECT_EQ(run(m, {KEY_ESC, KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(ktr_test::read_file((env.cfg.dir / "KESTRO.002").string()), unfinished);
}

TEST_F(EditorRun, AFailedSaveKeepsTheCopyThereWas) {
  const std::string old = marker_file("the old copy\r\n");
  ktr_test::write_file(recovery(), old);
  ReaderMsg m;
  lines(m, {std::string(200, 'n') + "\n"});
  auto e = editor(m);
  {
    // The 200 characters alone exceed 64, so the save fails; the limit ends with this block, and
    // the same call below then succeeds.
    ktr_test::FileSizeLimit limit(64);
    Editsavefile(*e, 0x400);
  }
  EXPECT_EQ(ktr_test::read_file(recovery()), old);
  Editsavefile(*e, 0x400);
  EXPECT_EQ(ktr_test::read_file(recovery()), marker_file(std::string(200, 'n') + "\r\n"));
}

// -1 means the hook was not called.
int g_exit_kind = -1;
void record_exit(int kind) { g_exit_kind = kind; }

TEST_F(EditorRun, ARangeCheckSavesTheTextAndEndsOnlyOnEsc) {
  // The hooks are global: they are copied here and put back at the end, or later tests would run
  // with record_exit.
  const AppHooks saved = app_hooks();
  app_hooks().error_exit = record_exit;
  ReaderMsg m;
  lines(m, {"safe text\n"});
  auto e = editor(m);
  g_exit_kind = -1;
  // The check reads a key: 'x' returns to the caller without the exit hook, though the text is
  // already saved under the marker.
  kbd_stuff('x');
  e->rangecheck("__row > maxrow", 30, 17, __FILE__, __LINE__, true);
  EXPECT_EQ(g_exit_kind, -1);
  EXPECT_EQ(ktr_test::read_file(recovery()), marker_file("safe text\r\n"));
  kbd_stuff(KEY_ESC);
  e->rangecheck("__row > maxrow", 30, 17, __FILE__, __LINE__, true);
  EXPECT_EQ(g_exit_kind, 12);
  app_hooks() = saved;
}

}  // namespace
