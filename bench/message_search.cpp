// Searching a JAM area of 100,000 messages as the reader does it on a
// headless screen: the find over header and text for a term no message
// holds (every message read), and marking by a term that 1 % of the bodies
// hold; beside them `LC_ALL=C grep -c -F -i` over the area's ".jdt", the
// plain scan of the same texts the search is measured against.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/jam_bench_base.h"
#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "platform/console.h"
#include "reader/message_marks.h"
#include "reader/message_search.h"

extern char** environ;

namespace {

constexpr uint32_t kMessages = 100000;

struct Site {
  std::string dir, base;
  KestroCfg cfg;
  JamArea* driver = new JamArea;  // the area holds it for the whole run
  Area area{driver};

  Site() {
    char tmpl[] = "/tmp/ktr_message_search_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    base = dir + "/area";
    std::string body, marked;
    for (int l = 0; l < 15; ++l) body += "A body line of some ordinary length for a message in an echo.\r";
    marked = body + "Here the needleword stands in the text.\r";
    // One message in a hundred holds the term; each is written in one go.
    JamBaseHeader bh;
    bh.make_new(1700000000);
    bh.set_active_msgs(kMessages);
    std::string jhr(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size()), jdx, jdt;
    for (uint32_t i = 0; i < kMessages; ++i) {
      std::string sf;
      jam_append_subfield(sf, JAMSF_SENDERNAME, "Some Sender");
      jam_append_subfield(sf, JAMSF_RECEIVERNAME, "All");
      jam_append_subfield(sf, JAMSF_SUBJECT, "A subject of ordinary length");
      jam_append_subfield(sf, JAMSF_MSGID, "2:250/1 " + std::to_string(0x10000000 + i));
      const std::string& text = i % 100 == 37 ? marked : body;
      JamMsgHeader h;
      h.subfield_len = uint32_t(sf.size());
      h.message_number = 1 + i;
      h.attribute = JAM_TYPEECHO;
      h.date_written = h.date_processed = 1700000000 + i;
      h.offset = uint32_t(jdt.size());
      h.txt_len = uint32_t(text.size());
      uint8_t raw[JAM_MSG_HDR_SIZE], idx[JAM_IDX_SIZE];
      h.encode(raw);
      JamIndexRec{jam_name_crc("All"), uint32_t(jhr.size())}.encode(idx);
      jdx.append(reinterpret_cast<const char*>(idx), sizeof idx);
      jhr.append(reinterpret_cast<const char*>(raw), sizeof raw);
      jhr += sf;
      jdt += text;
    }
    std::ofstream(base + ".jhr", std::ios::binary) << jhr;
    std::ofstream(base + ".jdx", std::ios::binary) << jdx;
    std::ofstream(base + ".jdt", std::ios::binary) << jdt;
    std::ofstream(base + ".jlr", std::ios::binary);
    ResetCfgDefaults(cfg, dir + "/");
    CFG = &cfg;
    kmb_settings.user_names = {"Sysop Name"};
    JamInit(dir.c_str(), 0);
    driver->strings = {"BENCH", "A bench area", base};
    driver->area_kind = AREA_ECHO;
    driver->msgbase_type = MT_JAM;
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    AA = &area;
    AreaOpen(area);
  }
  ~Site() {
    AreaClose(area);
    AA = nullptr;
    JamExit();
    CFG = nullptr;
    std::filesystem::remove_all(dir);
  }
};

Site& the_site() {
  static Site s;
  return s;
}

void BM_FindAbsentTermHeaderAndText(benchmark::State& state) {
  Site& s = the_site();
  ReaderMsg msg;
  for (auto _ : state) {
    s.driver->lastread_index = 1;
    last_found_msgno = 0;
    if (FindString(msg, "absentword", SEARCH_HEADER | SEARCH_BODY) != 0) state.SkipWithError("found");
  }
  ResetMsg(msg);
}
BENCHMARK(BM_FindAbsentTermHeaderAndText)->Unit(benchmark::kMillisecond);

// The same with every message formatted before it is tested: what the raw
// test saves.
void BM_FindAbsentTermFormattingEveryMessage(benchmark::State& state) {
  Site& s = the_site();
  ReaderMsg msg;
  search_raw_pretest = false;
  for (auto _ : state) {
    s.driver->lastread_index = 1;
    last_found_msgno = 0;
    if (FindString(msg, "absentword", SEARCH_HEADER | SEARCH_BODY) != 0) state.SkipWithError("found");
  }
  search_raw_pretest = true;
  ResetMsg(msg);
}
BENCHMARK(BM_FindAbsentTermFormattingEveryMessage)->Unit(benchmark::kMillisecond);

void BM_MarkByTermInOnePercent(benchmark::State& state) {
  Site& s = the_site();
  for (auto _ : state) {
    s.area.marks.resize(0);
    s.driver->lastread_index = 1;
    kbd_stuff(0x1C0D);  // the marking string box: Enter takes the string
    const uint32_t marked = MarkBySearch(102, "needleword");
    if (marked != kMessages / 100) state.SkipWithError("marked a wrong number");
  }
}
BENCHMARK(BM_MarkByTermInOnePercent)->Unit(benchmark::kMillisecond);

void BM_GrepJdt(benchmark::State& state) {
  Site& s = the_site();
  const std::string jdt = s.base + ".jdt";
  for (auto _ : state) {
    pid_t pid;
    const char* argv[] = {"grep", "-c", "-F", "-i", "needleword", jdt.c_str(), nullptr};
    const std::string lc = "LC_ALL=C";
    const char* env[] = {lc.c_str(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, "grep", &fa, nullptr, const_cast<char* const*>(argv), const_cast<char* const*>(env)) != 0) {
      state.SkipWithError("grep did not start");
      break;
    }
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_GrepJdt)->Unit(benchmark::kMillisecond);

}  // namespace
