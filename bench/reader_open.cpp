// Entering a JAM area of 100,000 messages and showing its first unread
// message, as the reader does it on a headless screen (open the area with
// its settings, load and format the message, paint the header and body
// views, close the area), beside reading that area's ".jdx" once, as `cat`
// and in this process. The aim is within twice the cat. The counter gives
// the heap bytes per message that the open area holds.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/jam_bench_base.h"
#include "bench/process_runs.h"
#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/ktag.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_format.h"
#include "platform/console.h"
#include "platform/file.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/reader_state.h"

namespace {

constexpr uint32_t kMessages = 100000;
constexpr uint32_t kLastRead = 60000;  // the first unread message is the next one

struct Site {
  std::string dir, base;
  KestroCfg cfg;
  JamArea* driver = new JamArea;  // the area holds it for the whole run
  Area area{driver};

  Site() {
    char tmpl[] = "/tmp/ktr_reader_open_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    base = dir + "/area";
    std::string body;
    for (int l = 0; l < 40; ++l) body += "A body line of some ordinary length for a message.\r";
    write_jam_bench_base(base, kMessages, body, 1700000000,
                         [](std::string& sf, uint32_t) { jam_append_subfield(sf, JAMSF_OADDRESS, "2:250/1"); });
    // The last-read record of the user: message 60,000 read.
    JamLastread lr{};
    lr.user_crc = jam_name_crc("Sysop Name");
    lr.user_id = lr.user_crc;
    lr.lastread = lr.highread = kLastRead;
    uint8_t lrraw[JAM_LR_SIZE];
    lr.encode(lrraw);
    std::ofstream(base + ".jlr", std::ios::binary).write(reinterpret_cast<const char*>(lrraw), sizeof lrraw);

    ResetCfgDefaults(cfg, dir + "/");
    CFG = &cfg;
    kmb_settings.user_names = {"Sysop Name"};
    JamInit(dir.c_str(), 0);
    driver->strings = {"BENCH", "A bench area", base};
    driver->area_kind = AREA_ECHO;
    driver->msgbase_type = MT_JAM;
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    header_view.width = 80;
    header_view.open();
    body_view.height = 18;
    body_view.open();
  }
  ~Site() {
    header_view.close();
    body_view.close();
    JamExit();
    CFG = nullptr;
    std::filesystem::remove_all(dir);
  }
};

Site& the_site() {
  static Site s;
  return s;
}

void BM_EnterAreaAndShowFirstUnread(benchmark::State& state) {
  Site& s = the_site();
  ReaderMsg msg;
  for (auto _ : state) {
    AA = &s.area;
    AreaOpen(s.area);
    if (s.driver->lastread_index != kLastRead) state.SkipWithError("not at the last-read message");
    s.driver->lastread_index += 1;
    LoadMessage(msg, DisplayWidth());
    header_view.set_msg(AA, &msg);
    header_view.paint();
    body_view.set_msg(AA, &msg, 0);
    body_view.paint();
    benchmark::DoNotOptimize(msg.line_count);
    s.driver->lastread_index = kLastRead;  // the mark stays where it was
    AreaClose(s.area);
  }
  ResetMsg(msg);
  // What the open area holds on the heap, per message.
  const size_t before = mallinfo2().uordblks;
  AA = &s.area;
  AreaOpen(s.area);
  const size_t open = mallinfo2().uordblks;
  AreaClose(s.area);
  state.counters["heap_bytes_per_message"] = double(open - before) / kMessages;
  AA = nullptr;
}
BENCHMARK(BM_EnterAreaAndShowFirstUnread)->Unit(benchmark::kMillisecond);

void BM_ReadJdxOnce(benchmark::State& state) {
  Site& s = the_site();
  std::vector<char> buf;
  for (auto _ : state) {
    int fd = platform::open_file((s.base + ".jdx").c_str(), platform::open_rdonly, platform::share_deny_none, 0);
    int64_t n = platform::handle_length(fd);
    buf.resize(size_t(n > 0 ? n : 0));
    buf.resize(size_t(std::max<int64_t>(0, platform::read_file(fd, buf.data(), buf.size()))));
    platform::close_file(fd);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_ReadJdxOnce)->Unit(benchmark::kMillisecond);

void BM_CatJdx(benchmark::State& state) {
  Site& s = the_site();
  for (auto _ : state)
    if (ktr_bench::run_cat({s.base + ".jdx"}) != 0) state.SkipWithError("cat failed");
}
BENCHMARK(BM_CatJdx)->Unit(benchmark::kMillisecond);

}  // namespace
