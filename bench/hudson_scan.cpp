// The Hudson base under the area-list scan and a full read: 200 boards,
// 64,000 messages. The scan (wide open, scan_area_pm of every board, wide
// close) beside reading MSGIDX, MSGTOIDX, MSGINFO and the LASTREAD record
// once; loading every header in number order beside one read per MSGHDR
// record.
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
#include "msgbase/hudson/hudson_area.h"
#include "platform/file.h"

namespace {

// Builds one synthetic message base in a temporary folder and times the driver on it against plain
// reads of its files. Each benchmark starts with make_base: the first call writes the files, sets
// the user name and starts the driver, and later calls just return the folder. The driver
// benchmarks then go through Board objects from make_boards, while the two baselines read the
// files directly.
constexpr uint32_t kBoards = 200;
constexpr uint32_t kMessages = 64000;

void put(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), std::streamsize(data.size()));
}

// Message i is on board i % 200 + 1; every 50th is to the user, who has read
// the first half of each board.
std::string make_base() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char tmpl[] = "/tmp/ktr_bench_hudson_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  dir = tmpl;
  // Registered after dir is constructed, so it runs before dir is destroyed and can still read the
  // path.
  std::atexit([] { std::filesystem::remove_all(dir); });
  const HudsLayout& L = kHudsonLayout;
  std::string hdr, idx, toidx, txt;
  HudsInfo info;
  info.active.assign(L.boards, 0);
  std::vector<uint32_t> lastread(L.boards, 0);
  for (uint32_t i = 0; i < kMessages; ++i) {
    HudsHeader h;
    h.msgno = i + 1;
    h.board = uint16_t(i % kBoards + 1);
    // One text block per message, appended to txt in the same order, makes the block number equal
    // to i.
    h.start_block = i;
    h.blocks = 1;
    // 50 divides the 200 boards, so these messages all fall on boards 8, 58, 108 and 158: i = 7,
    // 207, 407 and so on fill board 8, all 320 of its messages.
    huds_put_counted(h.to.data(), h.to.size(), 35, i % 50 == 7 ? "Sysop One" : "All");
    huds_put_counted(h.from.data(), h.from.size(), 35, "Some Sender");
    huds_put_counted(h.subject.data(), h.subject.size(), 72, "A subject of ordinary length");
    huds_put_counted(h.date.data(), h.date.size(), 8, "06-15-24");
    huds_put_counted(h.time.data(), h.time.size(), 5, "12:00");
    uint8_t raw[256];
    h.encode(L, raw);
    hdr.append(reinterpret_cast<char*>(raw), L.hdr_size);
    HudsIndexRec{h.msgno, h.board}.encode(L, raw);
    idx.append(reinterpret_cast<char*>(raw), L.idx_size);
    toidx.append(reinterpret_cast<const char*>(h.to.data()), h.to.size());
    std::string block(256, '\0');
    block[0] = 20;
    std::memcpy(&block[1], "A short body line.\r", 20);
    txt += block;
    ++info.active[h.board - 1];
    // Later messages overwrite earlier ones, so each board keeps its highest number from the first
    // half: 31801 for board 1, 32000 for board 200.
    if (i < kMessages / 2) lastread[h.board - 1] = h.msgno;
  }
  info.low = 1;
  info.high = kMessages;
  info.total = kMessages;
  std::string info_raw(L.info_size, '\0'), lr(L.lr_size, '\0');
  info.encode(L, reinterpret_cast<uint8_t*>(info_raw.data()));
  for (uint32_t b = 0; b < L.boards; ++b)
    huds_put(reinterpret_cast<uint8_t*>(&lr[b * 2]), 2, lastread[b]);
  std::string user(158, '\0');
  user[0] = 9;
  std::memcpy(&user[1], "Sysop One", 9);
  put(dir + "/msghdr.bbs", hdr);
  put(dir + "/msgidx.bbs", idx);
  put(dir + "/msgtoidx.bbs", toidx);
  put(dir + "/msgtxt.bbs", txt);
  put(dir + "/msginfo.bbs", info_raw);
  put(dir + "/lastread.bbs", lr);
  put(dir + "/users.bbs", user);
  // The same name stands in the To fields and the users.bbs record above; change all three
  // together.
  kmb_settings.user_names = {"Sysop One"};
  HudsWideInit(dir.c_str(), dir.c_str(), 0, 16000000, 1);
  return dir;
}

// make_boards points area at the list and pm beside it, so a Board must stay at its address; hence
// each one is allocated on its own.
struct Board {
  HudsArea area;
  KTag list, pm;
};

std::vector<std::unique_ptr<Board>> make_boards(const std::string& dir) {
  std::vector<std::unique_ptr<Board>> out;
  for (uint32_t b = 1; b <= kBoards; ++b) {
    auto a = std::make_unique<Board>();
    std::string name = "B";
    name += std::to_string(b);
    a->area.strings = {name, "", dir};
    a->area.area_kind = AREA_ECHO;
    a->area.msgbase_type = MT_HUDSON;
    a->area.board = b;
    a->area.msgno_list = &a->list;
    a->area.pm_list = &a->pm;
    out.push_back(std::move(a));
  }
  return out;
}

// Reads up to n bytes from offset in one call. The open, the buffer's zero fill and the close
// count towards the caller's time.
size_t read_whole(const std::string& path, uint64_t offset, size_t n) {
  int fd = platform::open_file(path.c_str(), platform::open_rdonly, platform::share_deny_none, 0);
  std::vector<char> buf(n);
  platform::seek_file(fd, int64_t(offset), SEEK_SET);
  size_t got = size_t(platform::read_file(fd, buf.data(), n));
  platform::close_file(fd);
  return got;
}

void BM_AreaListScan(benchmark::State& state) {
  std::string dir = make_base();
  auto boards = make_boards(dir);
  for (auto _ : state) {
    // Inside the loop, so every pass pays for opening and closing; the boards are built once,
    // untimed.
    HudsWideOpenAll();
    for (auto& b : boards) b->area.scan_area_pm();
    HudsWideCloseAll();
    benchmark::DoNotOptimize(boards.back()->pm.count());
  }
}
BENCHMARK(BM_AreaListScan)->Unit(benchmark::kMillisecond);

void BM_ReadIndexFilesOnce(benchmark::State& state) {
  std::string dir = make_base();
  for (auto _ : state) {
    // Record sizes are written out here and must match the layout make_base uses: 64,000 index
    // records of 3 bytes are 192,000 bytes.
    size_t n = read_whole(dir + "/msgidx.bbs", 0, kMessages * 3);
    n += read_whole(dir + "/msgtoidx.bbs", 0, kMessages * 36);
    n += read_whole(dir + "/msginfo.bbs", 0, 406);
    n += read_whole(dir + "/lastread.bbs", 0, 400);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadIndexFilesOnce)->Unit(benchmark::kMillisecond);

void BM_LoadEveryHeader(benchmark::State& state) {
  std::string dir = make_base();
  auto boards = make_boards(dir);
  Board& one = *boards.front();
  one.area.open();
  for (auto _ : state) {
    // Asks board 1 for the numbers of the whole base, though just 320 of them (1, 201, 401, ...)
    // are on it.
    for (uint32_t n = 1; n <= kMessages; ++n) {
      KMsg m{};
      m.msgno = n;
      benchmark::DoNotOptimize(one.area.load_hdr(&m));
    }
  }
  one.area.close();
}
BENCHMARK(BM_LoadEveryHeader)->Unit(benchmark::kMillisecond);

void BM_ReadEveryHeaderRecord(benchmark::State& state) {
  std::string dir = make_base();
  std::string path = dir + "/msghdr.bbs";
  int fd = platform::open_file(path.c_str(), platform::open_rdonly, platform::share_deny_none, 0);
  for (auto _ : state) {
    uint8_t rec[187];
    for (uint32_t i = 0; i < kMessages; ++i) {
      // Record i starts at i * 187, the last at 11,967,813. The file stays open across passes, so
      // only seeks and reads are timed.
      platform::seek_file(fd, int64_t(i) * 187, SEEK_SET);
      benchmark::DoNotOptimize(platform::read_file(fd, rec, sizeof rec));
    }
  }
  platform::close_file(fd);
}
BENCHMARK(BM_ReadEveryHeaderRecord)->Unit(benchmark::kMillisecond);

}  // namespace
