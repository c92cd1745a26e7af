// The built-in template quoting an original of 5,000 lines (the quote of
// every line with its prefix, requoted lines with one '>' more, the
// greeting and the attribution), beside formatting that original once at
// the quote margin, which every quote does before its template runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "compose/templates.h"
#include "compose/text_services.h"
#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"

namespace {

std::string make_original() {
  std::string t = "\x01MSGID: 2:345/6 12345678\r";
  for (int i = 0; i < 5000; ++i) {
    if (i % 7 == 3)
      t += "AB> an earlier quote of the same thread that the quote takes again\r";
    else if (i % 11 == 5)
      t += "\r";
    else
      t += "A line of the original that the answer quotes, of an ordinary length\r";
  }
  return t + "--- Bench\r * Origin: A bench (2:345/6)\r";
}

struct Setup {
  Setup() {
    ResetCfgDefaults(cfg, "/tmp/");
    CFG = &cfg;
    mem_init();
    text = make_original();
    set(original, text);
    std::strcpy(original.from_name, "Hub Sysop");
    std::strcpy(original.to_name, "All");
    original.written = 1700000000;
    FormatLines(original, -70);
  }
  static void set(ReaderMsg& m, const std::string& text) {
    kmsg_free_text(m.text);
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
  }
  KestroCfg cfg;
  std::string text;
  ReaderMsg original;
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_FormatOriginalAtTheQuoteMargin(benchmark::State& state) {
  Setup& s = setup();
  ReaderMsg m;
  for (auto _ : state) {
    Setup::set(m, s.text);
    FormatLines(m, -70);
    benchmark::DoNotOptimize(m.line_count);
  }
  state.counters["lines"] = static_cast<double>(m.line_count);
}
BENCHMARK(BM_FormatOriginalAtTheQuoteMargin)->Unit(benchmark::kMillisecond);

void BM_ExpandBuiltInTemplateForAQuote(benchmark::State& state) {
  Setup& s = setup();
  ReaderMsg m;
  size_t bytes = 0;
  for (auto _ : state) {
    std::strcpy(m.to_name, "Hub Sysop");
    ExpandTemplate(MAKEMSG_QUOTE, m, s.original, "", 0);
    bytes = std::strlen(m.text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExpandBuiltInTemplateForAQuote)->Unit(benchmark::kMillisecond);

}  // namespace
