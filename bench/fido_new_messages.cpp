// Saving new *.MSG messages: 1,000 at a time into an empty folder and into
// one of 20,000 messages. A new message takes its number by an exclusive
// create, and its name is looked for in other spellings first; that look-up
// must not read the folder, so both folders cost about the same.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNew = 1000;

void BM_NewMessages(benchmark::State& state) {
  const int existing = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/ktr_fido_bench_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  const std::string dir = tmpl;
  {
    std::string header(190, '\0');
    std::memcpy(&header[0], "Someone", 7);
    for (int i = 2; i < existing + 2; ++i)
      std::ofstream(dir + "/" + std::to_string(i) + ".msg", std::ios::binary) << header << "text\r";
  }
  kmb_settings.user_names = {"Sysop Name"};
  FidoInit("LASTREAD", 1, 0, 0, dir.c_str());
  KTag list, pm;
  FidoArea area;
  area.strings = {"BENCH", "", dir + "/"};
  area.area_kind = AREA_ECHO;
  area.msgbase_type = MT_FTS1;
  area.msgno_list = &list;
  area.pm_list = &pm;
  area.open();
  const uint32_t before = list.count();
  for (auto _ : state) {
    for (int i = 0; i < kNew; ++i) {
      KMsg m{};
      std::strcpy(m.from_name, "Sysop Name");
      std::strcpy(m.to_name, "All");
      std::strcpy(m.subject, "A new message");
      m.attr.word[0] = ATTR_LOC;
      m.text = kmsg_alloc_text(64);
      std::strcpy(m.text, "A short body line.\r");
      if (!area.save_msg(KMSG_NEW, &m)) state.SkipWithError("a save failed");
      kmsg_reset(m);
    }
    state.PauseTiming();
    for (uint32_t p = list.count(); p > before; --p) {
      fs::remove(dir + "/" + std::to_string(list.at(p)) + ".msg");
      list.del_at(p);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNew);
  area.close();
  FidoExit();
  fs::remove_all(dir);
}
BENCHMARK(BM_NewMessages)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
