// A block of 50,000 lines in the internal editor cut into the paste buffer
// and pasted back (the anchor on the first line, the cursor on the last),
// beside a plain copy of those lines' bytes into strings of their own. The
// cut and paste should stay within ten times the copy.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "compose/internal_editor.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "message/line_list.h"
#include "message/reader_msg.h"

namespace {

constexpr int kLines = 50000;

struct Setup {
  Setup() {
    ResetCfgDefaults(cfg, "/tmp/");
    CFG = &cfg;
    EDIT = &edit;
    edit.save_interval = 0;
    mem_init();
    Line* last = nullptr;
    for (int i = 0; i < kLines; ++i) {
      Line* l = AddLineAt(nullptr, ("line " + std::to_string(i) + " of the block, with a few words more\n").c_str(), 0);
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
  KestroCfg cfg;
  KestroCfgEdit edit;
  ReaderMsg msg;
  std::unique_ptr<IEclass> editor;
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_CutAndPaste(benchmark::State& state) {
  IEclass& e = *setup().editor;
  for (auto _ : state) {
    EditGoTopMsg(e);
    EditBlockAnchor(e);
    // The whole text; the empty line a cut of everything leaves goes with it
    // the next time.
    EditGoBotMsg(e);
    EditBlockCut(e);
    EditBlockPaste(e);
    Editfreepastebuf();
  }
  state.counters["lines"] = static_cast<double>(CountLines(e.findfirstline()));
}
BENCHMARK(BM_CutAndPaste)->Unit(benchmark::kMillisecond);

void BM_CopyTheBytes(benchmark::State& state) {
  IEclass& e = *setup().editor;
  for (auto _ : state) {
    std::vector<std::string> copy;
    copy.reserve(kLines);
    for (const Line* l = e.findfirstline(); l; l = l->next) copy.emplace_back(l->txt);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyTheBytes)->Unit(benchmark::kMillisecond);

}  // namespace
