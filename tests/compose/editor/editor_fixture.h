// The editor tests' set-up: a configuration with the default keys, an echo
// area, a display margin of their choice, messages made of editor lines, and
// an editor object over the headless screen, or the whole editor run on
// keys stuffed into the keyboard queue.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compose/internal_editor.h"
#include "foundation/ui/kkbd.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "services/build_info.h"
#include "tests/compose/compose_env.h"
#include "tests/message/message_test_env.h"

namespace ktr_test {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.plain_area(AREA_ECHO, "ECHO");
    env.cfg.cfg.display_margin_now = 30;
    OpenPostingScreen();
  }
  void TearDown() override {
    ClosePostingScreen();
  }

  // Gives `m` the editor lines `texts` ("\n" ends a line hard).
  static void lines(ReaderMsg& m, const std::vector<std::string>& texts) {
    FreeMsgLines(m);
    Line* last = nullptr;
    for (const std::string& t : texts) {
      Line* l = AddLineAt(nullptr, t.c_str(), 0);
      l->type = 0;
      if (last)
        InsertLine(l, last, 1);
      else
        m.line_list = l;
      last = l;
    }
  }
  static std::vector<std::string> texts(const ReaderMsg& m) {
    std::vector<std::string> out;
    for (const Line* l = FirstLine(m.line_list); l; l = l->next) out.push_back(l->txt);
    return out;
  }

  // An editor on `m` as EditStart sets it up, cursor on the first line.
  std::unique_ptr<IEclass> editor(ReaderMsg& m) {
    auto e = std::make_unique<IEclass>(0, 29, 6, 23, 5);
    e->msg = &m;
    e->currline = m.line_list;
    e->text_margin = 30;
    e->quote_margin = 30;
    for (Line* l = m.line_list; l; l = l->next) e->setlinetype(l);
    return e;
  }
  // Moves the cursor of `e` to line `line` (0-based), column `col`.
  static void place(IEclass& e, int line, int col) {
    e.currline = FirstLine(e.currline);
    e.thisrow = 0;
    e.row = 0;
    for (int i = 0; i < line; ++i) EditGoDown(e);
    e.col = col;
  }
  static void type(IEclass& e, const std::string& s) {
    for (char c : s) e.insertchar(c);
  }

  // Runs the whole editor on `m` with `keys` queued; the result code.
  int32_t run(ReaderMsg& m, const std::vector<kkey>& keys, int32_t* line = nullptr) {
    for (kkey k : keys) kbd_stuff(k);
    int32_t start = 0;
    const int32_t code = RunInternalEditor(256, line ? line : &start, m);
    kbd_clear_stuffed();
    return code;
  }
  static std::vector<kkey> typed(const std::string& s) {
    std::vector<kkey> k;
    for (char c : s) k.push_back(static_cast<kkey>(static_cast<unsigned char>(c)));
    return k;
  }

  ReaderEnv env;
};

}  // namespace ktr_test
