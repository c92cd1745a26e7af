// A text file of 10 MB imported into the internal editor (lines read,
// disguised, typed and fitted into their margins; a fifth of them long
// paragraphs that wrap), beside `cat` copying the same file to /dev/null.
// The import should stay within ten times what cat takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "compose/internal_editor.h"
#include "config/area_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kFileBytes = 10u << 20;

struct Setup {
  Setup() {
    ResetCfgDefaults(cfg, (dir.path() + "/").c_str());
    CFG = &cfg;
    EDIT = &edit;
    edit.save_interval = 0;
    mem_init();
    // An echo area, as the editor always has one.
    driver.area_kind = AREA_ECHO;
    driver.strings = {"BENCH", "A bench area", dir.path() + "/"};
    AreaDefaultSettings(area);
    AA = &area;
    // Lines of words, every fifth a paragraph of about 400 characters, and
    // now and then the end of a message that the import disguises.
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs",
                                        "message", "Origin", "area", "seen", "node", "point", "echo"};
    static const char* const ends[] = {"--- Tosser 1.0\n", " * Origin: Somewhere (2:250/1)\n",
                                       "SEEN-BY: 250/1 2 3\n"};
    std::string text;
    uint32_t seed = 1;
    for (int line = 0; text.size() < kFileBytes; ++line) {
      if (line % 40 == 39) {
        text += ends[(line / 40) % 3];
        continue;
      }
      const size_t want = line % 5 == 4 ? 400 : 72;
      std::string l;
      while (l.size() < want) {
        seed = seed * 1103515245u + 12345u;
        l += words[(seed >> 16) % (sizeof words / sizeof words[0])];
        l += ' ';
      }
      l.back() = '\n';
      text += l;
    }
    path = dir.path() + "/import.txt";
    ktr_test::write_file(path, text);
    msg.line_list = AddLineAt(nullptr, "\n", 0);
    editor = std::make_unique<IEclass>(0, 79, 6, 23, 5);
    editor->msg = &msg;
    editor->currline = msg.line_list;
    editor->text_margin = 80;
    editor->quote_margin = 75;
  }
  ktr_test::TempDir dir;
  KestroCfg cfg;
  SepArea driver;
  Area area{&driver};
  KestroCfgEdit edit;
  ReaderMsg msg;
  std::unique_ptr<IEclass> editor;
  std::string path;
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_Import(benchmark::State& state) {
  Setup& s = setup();
  IEclass& e = *s.editor;
  size_t lines = 0;
  for (auto _ : state) {
    Line* last = Editimportfile(e, e.currline, s.path, false, false);
    benchmark::DoNotOptimize(last);
    // Back to the one empty line for the next round.
    state.PauseTiming();
    Line* first = e.currline->next;
    e.currline->next = nullptr;
    if (first) {
      first->prev = nullptr;
      lines = CountLines(first);
      FreeLines(first);
    }
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

void BM_Cat(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    if (ktr_test::run_program({"cat", s.path}, "/dev/null", 60) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond);

}  // namespace
