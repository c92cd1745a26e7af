// Nodelist lookups over indexes written by the fixture scripts of
// tests/fixtures/nodelist: find_name and find_address (the user list by name
// only) of random keys, half of them present and half absent,
//   - on a reader opened once ("Open"),
//   - as the browser makes them, open, find and close ("Whole"),
// beside a plain search over the same file through the same reads, which
// finds the position and loads nothing ("Bound"): one read a step of
// halving over sorted records (two for the own kind by address, whose
// address order is a list of record numbers), one read a level of a tree.
// A lookup on an open reader, which also loads the entry it lands on,
// should stay within 1.5 times that bound: the readers keep the blocks they
// read (tree blocks, and blocks of the own kind's sorted records), so the
// blocks every search passes through are read once. Bound and
// Open run at 150,000 entries (the own kind at its limit of 65,536, since
// KESTNODE.KXA holds 16-bit numbers); Whole, and open plus close alone
// ("OpenClose"), also at a tenth of that: open plus close should not grow
// with the number of entries, and a whole lookup only by the steps its
// search adds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/util/byte_order.h"
#include "foundation/util/strings.h"
#include "msgbase/nodelist/frontdoor_reader.h"
#include "msgbase/nodelist/nodelist_file.h"
#include "msgbase/nodelist/own_index_reader.h"
#include "msgbase/nodelist/user_list_reader.h"
#include "msgbase/nodelist/version7_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kEntries = 150000, kFewEntries = 15000;
constexpr int kOwnEntries = 65536, kFewOwnEntries = 6554;

enum Kind { kFrontDoor, kUserList, kOwn, kVersion7 };

std::string script(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/bench/")) + "/tests/fixtures/nodelist/" + name;
}

void run(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.begin(), "python3");
  if (ktr_test::run_program(args, dir + "/.out", 600) != 0) {
    std::fprintf(stderr, "%s failed: %s\n", args[1].c_str(),
                 ktr_test::read_file(dir + "/.out").c_str());
    std::exit(1);
  }
}

struct Keys {
  std::vector<std::string> names;   // first name first, as a user types it
  std::vector<ftn_addr> addresses;
};

// 4096 keys picked from the nodelist text, every other one absent.
Keys pick_keys(const std::string& nodelist) {
  std::string out_file = nodelist + ".tsv";
  ktr_test::run_program({"python3", script("nodelist_text.py"), nodelist}, out_file, 600);
  std::string all = ktr_test::read_file(out_file);
  std::vector<std::string> lines;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    lines.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  std::mt19937 rnd(7);
  Keys k;
  for (int i = 0; i < 4096; ++i) {
    const std::string& line = lines[rnd() % lines.size()];
    std::vector<std::string> f;
    for (size_t at = 0;;) {
      size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    std::string name = f[4];
    for (char& c : name)
      if (c == '_') c = ' ';
    ftn_addr a;
    a.reset_parse(f[0].c_str());
    if (i % 2) {  // absent: a name no sysop has, a node number no net uses
      name = "Qx" + name;
      a.node = static_cast<int16_t>(a.node + 30000);
    }
    k.names.push_back(name);
    k.addresses.push_back(a);
  }
  return k;
}

// The indexes over one nodelist of `entries` entries: the FrontDoor,
// Version 7 and user-list ones, or the own kind's, which has a nodelist of
// its own for its smaller limit.
struct Indexes {
  ktr_test::TempDir dir;
  Keys keys;

  Indexes(bool own, int entries) {
    std::fprintf(stderr, "writing the %s indexes of %d entries ...\n", own ? "own" : "other", entries);
    const std::string nl = dir.file("NODELIST.365");
    run({script("make_nodelist.py"), nl, "--entries", std::to_string(entries), "--points"}, dir.path());
    if (own) {
      run({script("make_kt_index.py"), dir.path(), nl}, dir.path());
    } else {
      run({script("make_fd_index.py"), nl, dir.path()}, dir.path());
      run({script("make_v7_index.py"), nl, dir.path()}, dir.path());
      run({script("make_userlist.py"), nl, dir.file("USERS.LST")}, dir.path());
    }
    keys = pick_keys(nl);
  }
};

// The indexes of `kind` at `entries`, made once per run.
Indexes& indexes(Kind kind, int entries) {
  static std::map<std::pair<bool, int>, std::unique_ptr<Indexes>> made;
  const bool own = kind == kOwn;
  auto& i = made[{own, entries}];
  if (!i) i = std::make_unique<Indexes>(own, entries);
  return *i;
}

std::unique_ptr<KNLst> reader(Kind kind, int entries) {
  Indexes& d = indexes(kind, entries);
  std::unique_ptr<KNLst> r;
  switch (kind) {
    case kFrontDoor: r = std::make_unique<KNLstFD>(); r->set_nodelist_path(d.dir.path()); break;
    case kUserList: r = std::make_unique<KNLstFU>(); r->set_nodelist_path(d.dir.file("USERS.LST")); break;
    case kOwn: r = std::make_unique<KNLstKT>(); r->set_nodelist_path(d.dir.path()); break;
    case kVersion7: r = std::make_unique<KNLstV7>(); r->set_nodelist_path(d.dir.path()); break;
  }
  return r;
}

void find(KNLst& r, const Keys& k, size_t i, bool by_name) {
  size_t n = i % k.names.size();
  benchmark::DoNotOptimize(by_name ? r.find_name(k.names[n].c_str()) : r.find_address(k.addresses[n]));
}

// The benchmarks below take the number of entries as their argument.
int entries_of(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Open(benchmark::State& state, Kind kind, bool by_name) {
  auto r = reader(kind, entries_of(state));
  if (!r->open()) state.SkipWithError("open failed");
  const Keys& k = indexes(kind, entries_of(state)).keys;
  size_t i = 0;
  for (auto _ : state) find(*r, k, i++, by_name);
}

void BM_Whole(benchmark::State& state, Kind kind, bool by_name) {
  auto r = reader(kind, entries_of(state));
  const Keys& k = indexes(kind, entries_of(state)).keys;
  size_t i = 0;
  for (auto _ : state) {
    if (!r->open()) {
      state.SkipWithError("open failed");
      break;
    }
    find(*r, k, i++, by_name);
    r->close();
  }
}

void BM_OpenClose(benchmark::State& state, Kind kind) {
  auto r = reader(kind, entries_of(state));
  for (auto _ : state) {
    if (!r->open()) {
      state.SkipWithError("open failed");
      break;
    }
    r->close();
  }
}

// ---- the bounds: a plain search over the same files ---------------------

inline int fold(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int compare_folded(const std::string& key, const char* name, size_t n) {
  for (size_t i = 0;; ++i) {
    int a = i < key.size() ? fold(static_cast<unsigned char>(key[i])) : -1;
    int b = i < n ? fold(static_cast<unsigned char>(name[i])) : -1;
    if (a != b) return a < b ? -1 : 1;
    if (a < 0) return 0;
  }
}

int compare_address(const ftn_addr& a, const ftn_addr& b) { return ftn_addr::compare(a, b); }

// Halving over n records, read(i, &c) comparing the key with record i.
template <typename Read>
int64_t halve(int64_t n, Read read) {
  int64_t lo = 0, hi = n;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    int c = read(mid);
    if (c == 0) return mid;
    if (c < 0) hi = mid; else lo = mid + 1;
  }
  return lo;
}

void BM_Bound(benchmark::State& state, Kind kind, bool by_name) {
  ktr_test::TempDir& d = indexes(kind, entries_of(state)).dir;
  const Keys& k = indexes(kind, entries_of(state)).keys;
  size_t i = 0;
  if (kind == kUserList) {
    NodelistFile f;
    f.open(d.file("USERS.LST"));
    int64_t n = f.length() / 62;
    for (auto _ : state) {
      std::string key = name_last_first(k.names[i++ % k.names.size()].c_str());
      benchmark::DoNotOptimize(halve(n, [&](int64_t at) {
        char rec[62];
        f.read_at(at * 62, rec, 62);
        size_t len = 59;
        while (len > 0 && rec[len] != ' ') --len;
        while (len > 0 && rec[len - 1] == ' ') --len;
        return compare_folded(key, rec, len);
      }));
    }
  } else if (kind == kOwn) {
    NodelistFile kxn, kxa;
    kxn.open(d.file("KESTNODE.KXN"));
    kxa.open(d.file("KESTNODE.KXA"));
    int64_t n = kxa.length() / 2;
    for (auto _ : state) {
      size_t at = i++ % k.names.size();
      std::string key = KestNameSwap(k.names[at].c_str());
      benchmark::DoNotOptimize(halve(n, [&](int64_t r) {
        uint8_t rec[48];
        if (!by_name) {
          uint8_t v[2];
          kxa.read_at(r * 2, v, 2);
          r = get_le16(v);
        }
        kxn.read_at(r * 48, rec, 48);
        if (!by_name) return compare_address(k.addresses[at], ftn_addr::decode(rec + 4));
        const char* name = reinterpret_cast<const char*>(rec + 12);
        return compare_folded(key, name, strnlen(name, 36));
      }));
    }
  } else if (kind == kFrontDoor) {
    NodelistFile f;
    f.open(d.file(by_name ? "USERLIST.FDX" : "NODELIST.FDX"));
    const int size = by_name ? 1061 : 741, entry = by_name ? 33 : 23;
    uint8_t header[260];
    f.read_at(0, header, sizeof header);
    const uint16_t root = get_le16(header + 8);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    for (auto _ : state) {
      size_t at = i++ % k.names.size();
      std::string name = k.names[at];
      size_t b = name.rfind(' ');
      if (b != std::string::npos) name = name.substr(b + 1) + " " + name.substr(0, b);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      name.resize(15, ' ');
      uint16_t n = root;
      while (n) {
        f.read_at(static_cast<int64_t>(n) * size, block.data(), static_cast<size_t>(size));
        uint16_t child = get_le16(block.data() + 1);
        int count = block[0] > 32 ? 32 : block[0];
        int c = 1;
        for (int e = 0; e < count && c > 0; ++e) {
          const uint8_t* p = block.data() + 5 + e * entry;
          if (by_name) {
            c = std::memcmp(name.data(), p + 9, 15);
          } else {
            ftn_addr a;
            a.set(static_cast<int16_t>(get_be16(p + 9)), static_cast<int16_t>(get_be16(p + 11)),
                  static_cast<int16_t>(get_be16(p + 13)), static_cast<int16_t>(get_be16(p + 15)));
            c = compare_address(k.addresses[at], a);
          }
          if (c > 0) child = get_le16(p + 4);
        }
        n = c == 0 ? 0 : child;
      }
      benchmark::DoNotOptimize(n);
    }
  } else {
    NodelistFile f;
    f.open(d.file(by_name ? "SYSOP.NDX" : "NODEX.NDX"));
    uint8_t control[6];
    f.read_at(0, control, 6);
    const uint32_t root = get_le32(control + 2);
    uint8_t block[512];
    for (auto _ : state) {
      size_t at = i++ % k.names.size();
      std::string key = k.names[at];
      for (char& c : key)
        if (c == '.') c = ' ';
      key = name_last_first(key.c_str());
      int64_t n = root;
      for (;;) {
        f.read_at(n * 512, block, 512);
        bool leaf = get_le32s(block) == -1;
        int count = get_le16s(block + 12);
        int64_t child = get_le32s(block);
        int c = 1;
        for (int r = 0; r < count && c > 0; ++r) {
          const uint8_t* ref = block + 16 + r * (leaf ? 8 : 12);
          const uint8_t* kp = block + get_le16(ref);
          size_t kl = get_le16(ref + 2);
          if (by_name) {
            c = compare_folded(key, reinterpret_cast<const char*>(kp), kl);
          } else {
            ftn_addr a;
            a.set(get_le16s(kp), get_le16s(kp + 2), get_le16s(kp + 4), kl >= 8 ? get_le16s(kp + 6) : 0);
            c = compare_address(k.addresses[at], a);
          }
          if (!leaf && c >= 0) child = get_le32s(ref + 8);
        }
        if (leaf) break;
        n = child;
      }
      benchmark::DoNotOptimize(n);
    }
  }
}

// One page of the nodelist browser at 25 rows (18 visible): PgDn steps the
// bar down the page, then the page is filled again around the bar as the
// browser does it (the rows above by previous, the rows below by next, the
// position kept and restored). From a random key on an open reader.
void BM_Page(benchmark::State& state, Kind kind, bool by_name) {
  const int entries = static_cast<int>(state.range(0));
  std::unique_ptr<KNLst> r = reader(kind, entries);
  if (!r->open()) {
    state.SkipWithError("open failed");
    return;
  }
  const Keys& k = indexes(kind, entries).keys;
  constexpr int kVisible = 18;
  size_t i = 0;
  for (auto _ : state) {
    const size_t at = i++ % k.names.size();
    if (by_name)
      r->find_name(k.names[at].c_str());
    else
      r->find_address(k.addresses[at]);
    for (int s = 0; s < kVisible - 1 && r->next(); ++s) {
    }
    r->push_state();
    for (int s = 0; s < kVisible / 2 && r->previous(); ++s) benchmark::DoNotOptimize(r->entry());
    r->pop_state();
    r->push_state();
    for (int s = 0; s < kVisible / 2 && r->next(); ++s) benchmark::DoNotOptimize(r->entry());
    r->pop_state();
  }
}
BENCHMARK_CAPTURE(BM_Page, FrontDoor_name, kFrontDoor, true)->Arg(kEntries);
BENCHMARK_CAPTURE(BM_Page, FrontDoor_address, kFrontDoor, false)->Arg(kEntries);
BENCHMARK_CAPTURE(BM_Page, UserList_name, kUserList, true)->Arg(kEntries);
BENCHMARK_CAPTURE(BM_Page, Own_name, kOwn, true)->Arg(kOwnEntries);
BENCHMARK_CAPTURE(BM_Page, Own_address, kOwn, false)->Arg(kOwnEntries);
BENCHMARK_CAPTURE(BM_Page, Version7_name, kVersion7, true)->Arg(kEntries);
BENCHMARK_CAPTURE(BM_Page, Version7_address, kVersion7, false)->Arg(kEntries);

#define NODELIST_BENCH(kind, by_name, label, few, many)               \
  BENCHMARK_CAPTURE(BM_Bound, label, kind, by_name)->Arg(many);          \
  BENCHMARK_CAPTURE(BM_Open, label, kind, by_name)->Arg(many);           \
  BENCHMARK_CAPTURE(BM_Whole, label, kind, by_name)->Arg(few)->Arg(many)

NODELIST_BENCH(kFrontDoor, true, FrontDoor_name, kFewEntries, kEntries);
NODELIST_BENCH(kFrontDoor, false, FrontDoor_address, kFewEntries, kEntries);
NODELIST_BENCH(kUserList, true, UserList_name, kFewEntries, kEntries);
NODELIST_BENCH(kOwn, true, Own_name, kFewOwnEntries, kOwnEntries);
NODELIST_BENCH(kOwn, false, Own_address, kFewOwnEntries, kOwnEntries);
NODELIST_BENCH(kVersion7, true, Version7_name, kFewEntries, kEntries);
NODELIST_BENCH(kVersion7, false, Version7_address, kFewEntries, kEntries);

BENCHMARK_CAPTURE(BM_OpenClose, FrontDoor, kFrontDoor)->Arg(kFewEntries)->Arg(kEntries);
BENCHMARK_CAPTURE(BM_OpenClose, UserList, kUserList)->Arg(kFewEntries)->Arg(kEntries);
BENCHMARK_CAPTURE(BM_OpenClose, Own, kOwn)->Arg(kFewOwnEntries)->Arg(kOwnEntries);
BENCHMARK_CAPTURE(BM_OpenClose, Version7, kVersion7)->Arg(kFewEntries)->Arg(kEntries);

}  // namespace
