// The area-list scan over JAM areas: 200 areas of 5,000 messages each,
// scanned for counts and last-read (scan_area) and for personal mail
// (scan_area_pm), beside the time it takes just to read each area's ".jdx"
// and ".jhr" files once, which no scan can beat by much.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_format.h"
#include "platform/file.h"

namespace {

constexpr int kAreas = 200;
constexpr uint32_t kMessages = 5000;

std::string append_subfield(uint16_t lo, const std::string& data) {
  std::string s;
  jam_append_subfield(s, lo, data);
  return s;
}

// Writes one area's files: every 100th message is to the user, the user has
// read the first half.
void write_area(const std::string& base) {
  JamBaseHeader bh;
  bh.make_new(1700000000);
  bh.set_active_msgs(kMessages);
  std::string jhr(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size());
  std::string jdx, jdt;
  const uint32_t me = jam_name_crc("Sysop Name");
  const uint32_t all = jam_name_crc("All");
  for (uint32_t i = 0; i < kMessages; ++i) {
    bool mine = i % 100 == 7;
    std::string sf = append_subfield(JAMSF_SENDERNAME, "Some Sender") +
                     append_subfield(JAMSF_RECEIVERNAME, mine ? "Sysop Name" : "All") +
                     append_subfield(JAMSF_SUBJECT, "A subject of ordinary length") +
                     append_subfield(JAMSF_MSGID, "2:250/1 " + std::to_string(0x10000000 + i));
    std::string body = "A short body line.\r";
    JamMsgHeader h;
    h.subfield_len = uint32_t(sf.size());
    h.date_written = 1700000000 + i;
    h.message_number = 1 + i;
    h.attribute = JAM_TYPEECHO;
    h.offset = uint32_t(jdt.size());
    h.txt_len = uint32_t(body.size());
    uint8_t raw[JAM_MSG_HDR_SIZE];
    h.encode(raw);
    uint8_t idx[JAM_IDX_SIZE];
    JamIndexRec{mine ? me : all, uint32_t(jhr.size())}.encode(idx);
    jdx.append(reinterpret_cast<const char*>(idx), sizeof idx);
    jhr.append(reinterpret_cast<const char*>(raw), sizeof raw);
    jhr += sf;
    jdt += body;
  }
  uint8_t lr[JAM_LR_SIZE];
  JamLastread{me, me, kMessages / 2, kMessages / 2}.encode(lr);
  std::ofstream(base + ".jhr", std::ios::binary) << jhr;
  std::ofstream(base + ".jdx", std::ios::binary) << jdx;
  std::ofstream(base + ".jdt", std::ios::binary) << jdt;
  std::ofstream(base + ".jlr", std::ios::binary).write(reinterpret_cast<const char*>(lr), sizeof lr);
}

struct Bases {
  std::string dir;
  std::vector<std::unique_ptr<JamArea>> areas;
  std::vector<std::unique_ptr<KTag>> lists;

  Bases() {
    char tmpl[] = "/tmp/ktr_jam_bench_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    kmb_settings.user_names = {"Sysop Name"};
    JamInit(dir.c_str(), 0);
    for (int i = 0; i < kAreas; ++i) {
      std::string base = dir + "/area" + std::to_string(i);
      write_area(base);
      auto a = std::make_unique<JamArea>();
      a->strings = {"AREA" + std::to_string(i), "", base};
      a->area_kind = AREA_ECHO;
      a->msgbase_type = MT_JAM;
      lists.push_back(std::make_unique<KTag>());
      a->msgno_list = lists.back().get();
      lists.push_back(std::make_unique<KTag>());
      a->pm_list = lists.back().get();
      areas.push_back(std::move(a));
    }
  }
  ~Bases() {
    JamExit();
    std::filesystem::remove_all(dir);
  }
};

Bases& bases() {
  static Bases b;
  return b;
}

void read_whole(const std::string& path, std::vector<char>& buf) {
  int fd = platform::open_file(path.c_str(), platform::open_rdonly, platform::share_deny_none, 0);
  if (fd < 0) return;
  int64_t n = platform::handle_length(fd);
  buf.resize(size_t(n > 0 ? n : 0));
  platform::read_file(fd, buf.data(), buf.size());
  platform::close_file(fd);
}

// The limit: each area's index and headers read once, nothing decoded.
void BM_ReadJdxAndJhrOnce(benchmark::State& state) {
  Bases& b = bases();
  std::vector<char> buf;
  for (auto _ : state) {
    for (auto& a : b.areas) {
      read_whole(a->base_path() + ".jdx", buf);
      read_whole(a->base_path() + ".jhr", buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ReadJdxAndJhrOnce)->Unit(benchmark::kMillisecond);

// Counts and last-read positions of every area.
void BM_ScanAreaCounts(benchmark::State& state) {
  Bases& b = bases();
  for (auto _ : state) {
    for (auto& a : b.areas) {
      a->scan_area();
      benchmark::DoNotOptimize(a->lastread_index);
    }
  }
  if (b.areas[0]->msgno_list->second_count() != kMessages ||
      b.areas[0]->lastread_index != kMessages / 2)
    state.SkipWithError("the scan counted wrongly");
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ScanAreaCounts)->Unit(benchmark::kMillisecond);

// The same with the personal mail after the last-read mark.
void BM_ScanAreaPersonal(benchmark::State& state) {
  Bases& b = bases();
  for (auto _ : state) {
    for (auto& a : b.areas) {
      a->scan_area_pm();
      benchmark::DoNotOptimize(a->pm_list->count());
    }
  }
  if (b.areas[0]->pm_list->count() != kMessages / 200)
    state.SkipWithError("the personal scan found the wrong messages");
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ScanAreaPersonal)->Unit(benchmark::kMillisecond);

}  // namespace
