// The area-list scan over JAM areas: 200 areas of 5,000 messages each,
// scanned for counts and last-read (scan_area) and for personal mail
// (scan_area_pm), beside the time it takes just to read each area's ".jdx"
// and ".jhr" files once, which no scan can beat by much.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "bench/area_scan.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_format.h"

namespace {

using ktr_bench::kScanMessages;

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
  bh.set_active_msgs(kScanMessages);
  std::string jhr(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size());
  std::string jdx, jdt;
  const uint32_t me = jam_name_crc("Sysop Name");
  const uint32_t all = jam_name_crc("All");
  for (uint32_t i = 0; i < kScanMessages; ++i) {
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
  JamLastread{me, me, kScanMessages / 2, kScanMessages / 2}.encode(lr);
  std::ofstream(base + ".jhr", std::ios::binary) << jhr;
  std::ofstream(base + ".jdx", std::ios::binary) << jdx;
  std::ofstream(base + ".jdt", std::ios::binary) << jdt;
  std::ofstream(base + ".jlr", std::ios::binary).write(reinterpret_cast<const char*>(lr), sizeof lr);
}

ktr_bench::ScanBases<JamArea>& bases() {
  static ktr_bench::ScanBases<JamArea> b(
      "jam", MT_JAM, [](const std::string& dir) { JamInit(dir.c_str(), 0); }, JamExit, write_area);
  return b;
}

// The limit: each area's index and headers read once, nothing decoded.
void BM_ReadJdxAndJhrOnce(benchmark::State& state) {
  ktr_bench::read_files_once(state, bases(), ".jdx", ".jhr");
}
BENCHMARK(BM_ReadJdxAndJhrOnce)->Unit(benchmark::kMillisecond);

void BM_ScanAreaCounts(benchmark::State& state) { ktr_bench::scan_counts(state, bases()); }
BENCHMARK(BM_ScanAreaCounts)->Unit(benchmark::kMillisecond);

void BM_ScanAreaPersonal(benchmark::State& state) { ktr_bench::scan_personal(state, bases()); }
BENCHMARK(BM_ScanAreaPersonal)->Unit(benchmark::kMillisecond);

}  // namespace
