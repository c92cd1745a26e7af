// The message text formatter on a 1 MB message at 80 columns, beside a
// plain memchr split of the same text into lines (the least any line
// builder does); the aim is within ten times the split. Also the
// allocations the formatter makes for its lines alone (records and texts
// carved from the message's blocks), and one tracked allocation with 1,000
// and 64,000 blocks live.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"

namespace {

// About 1 MB of echomail: control lines, paragraphs of words that wrap at
// 80 columns, quoted lines and empty lines.
std::string make_text() {
  std::string t = "\x01MSGID: 2:345/6 12345678\r\x01PID: Bench 1\r";
  const char* words[] = {"the", "message", "text", "formatter", "wraps", "lines", "at", "blanks", "and",
                         "keeps", "quotes", "apart", "from", "the", "rest", "of", "it"};
  unsigned seed = 1;
  while (t.size() < (1u << 20)) {
    seed = seed * 1103515245 + 12345;
    const unsigned kind = (seed >> 16) % 10;
    if (kind == 0) {
      t += "\r";
      continue;
    }
    std::string line = kind < 3 ? "AB> " : "";
    const unsigned n = 6 + (seed >> 8) % 20;
    for (unsigned i = 0; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      if (i) line += ' ';
      line += words[(seed >> 16) % (sizeof words / sizeof *words)];
    }
    t += line + "\r";
  }
  return t + "--- Bench\r * Origin: A bench (2:345/6)\r";
}

struct Setup {
  Setup() {
    ResetCfgDefaults(cfg, "/tmp/");
    CFG = &cfg;
    mem_init();
    text = make_text();
  }
  KestroCfg cfg;
  std::string text;
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_MemchrSplit(benchmark::State& state) {
  const std::string& text = setup().text;
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    lines.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)))) {
      lines.emplace_back(p, static_cast<size_t>(cr - p));
      p = cr + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrSplit);

void BM_FormatLines80(benchmark::State& state) {
  const std::string& text = setup().text;
  ReaderMsg m;
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
  for (auto _ : state) {
    FormatLines(m, 80);
    benchmark::DoNotOptimize(m.line_count);
  }
  state.counters["lines"] = static_cast<double>(CountLines(m.line_list));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormatLines80)->Unit(benchmark::kMillisecond);

// What the formatter's line records and texts cost by themselves: as many
// of each, of the same sizes, carved from the message's blocks and freed
// again.
void BM_LineAllocations(benchmark::State& state) {
  const std::string& text = setup().text;
  ReaderMsg m;
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
  FormatLines(m, 80);
  std::vector<std::string> texts;
  for (const Line* l = m.line_list; l; l = l->next) texts.emplace_back(l->txt);
  ResetMsg(m);
  for (auto _ : state) {
    Line* last = nullptr;
    {
      LineCarver carver(text.size());
      for (const std::string& t : texts) {
        Line* l = carver.new_line();
        carver.set_text(l, t.data(), t.size());
        if (last) InsertLine(l, last, 1);
        last = l;
      }
    }
    FreeLines(last);
  }
  state.counters["lines"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_LineAllocations)->Unit(benchmark::kMillisecond);

// One tracked allocation and its release with `range(0)` blocks live.
void BM_MemMallocWithLiveBlocks(benchmark::State& state) {
  setup();
  std::vector<void*> live(static_cast<size_t>(state.range(0)));
  for (void*& p : live) p = mem_malloc(32, __FILE__, __LINE__);
  for (auto _ : state) {
    void* p = mem_malloc(32, __FILE__, __LINE__);
    benchmark::DoNotOptimize(p);
    mem_free(p, __FILE__, __LINE__);
  }
  for (void* p : live) mem_free(p, __FILE__, __LINE__);
}
BENCHMARK(BM_MemMallocWithLiveBlocks)->Arg(1000)->Arg(64000);

// Growing to `range(0)` live blocks from none: what a long message's lines
// cost the allocator one after another.
void BM_MemMallocGrowing(benchmark::State& state) {
  setup();
  std::vector<void*> live(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (void*& p : live) p = mem_malloc(32, __FILE__, __LINE__);
    for (void* p : live) mem_free(p, __FILE__, __LINE__);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * live.size()));
}
BENCHMARK(BM_MemMallocGrowing)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace
