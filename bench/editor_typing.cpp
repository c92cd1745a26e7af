// Typing in the internal editor on a text of 100,000 lines: a character
// typed (and taken back) and a line split (and joined again) on the first
// and on the last line, beside the walk from the first line to the cursor
// that counting the cursor's line anew after each command would cost.
// Typing must cost the same wherever the cursor stands.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compose/internal_editor.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "message/line_list.h"
#include "message/reader_msg.h"

namespace {

constexpr int kLines = 100000;

struct Setup {
  Setup() {
    ResetCfgDefaults(cfg, "/tmp/");
    CFG = &cfg;
    EDIT = &edit;
    edit.save_interval = 0;
    mem_init();
    Line* last = nullptr;
    for (int i = 0; i < kLines; ++i) {
      Line* l = AddLineAt(nullptr, ("line " + std::to_string(i) + " of a long text\n").c_str(), 0);
      l->type = 0;
      if (last)
        InsertLine(l, last, 1);
      else
        msg.line_list = l;
      last = l;
    }
    editor = std::make_unique<IEclass>(0, 79, 6, 23, 5);
    editor->msg = &msg;
    editor->currline = msg.line_list;
    editor->text_margin = 80;
    editor->quote_margin = 75;
  }
  // The cursor on the first line (at_end false) or the last, column 4.
  IEclass& at(bool at_end) {
    IEclass& e = *editor;
    if (at_end)
      EditGoBotMsg(e);
    else
      EditGoTopMsg(e);
    e.col = 4;
    return e;
  }
  KestroCfg cfg;
  KestroCfgEdit edit;
  ReaderMsg msg;
  std::unique_ptr<IEclass> editor;
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_TypeAChar(benchmark::State& state) {
  IEclass& e = setup().at(state.range(0) != 0);
  for (auto _ : state) {
    e.insertchar('x');
    EditDelLeft(e);
  }
  benchmark::DoNotOptimize(e.thisrow);
}
BENCHMARK(BM_TypeAChar)->Arg(0)->Arg(1);

void BM_SplitAndJoin(benchmark::State& state) {
  IEclass& e = setup().at(state.range(0) != 0);
  for (auto _ : state) {
    EditNewline(e);
    EditDelLeft(e);
  }
  benchmark::DoNotOptimize(e.thisrow);
}
BENCHMARK(BM_SplitAndJoin)->Arg(0)->Arg(1);

// What counting the line from the first one costs on the last line.
void BM_CountFromTheFirstLine(benchmark::State& state) {
  IEclass& e = setup().at(true);
  for (auto _ : state) benchmark::DoNotOptimize(e.countrow(e.currline));
}
BENCHMARK(BM_CountFromTheFirstLine);

}  // namespace
