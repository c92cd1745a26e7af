#include "config/area_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "config/area_defs.h"
#include "config/area_factory.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/config_chain.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/kfile.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/paths.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strbag.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "foundation/util/tokens.h"
#include "foundation/util/wildcard.h"
#include "platform/file.h"

namespace {

// The list exists for the whole run and is never destroyed: at exit its
// areas and drivers go with the process, not one by one (a list of
// 100,000 areas would spend longer taking itself apart than the rest of
// the way out).
alignas(AreaList) unsigned char g_areas_storage[sizeof(AreaList)];

}  // namespace

AreaList& AREAS = *new (g_areas_storage) AreaList;

namespace {

// Per-compile state of the definitions.
uint32_t g_area_id = 0;
uint32_t g_net_counter = 1;
uint32_t g_echo_counter = 1;
uint32_t g_local_counter = 1;
bool g_first_net_seen = false;

bool matches_any(const std::string& echoid, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns)
    if (strwildmatch(echoid.c_str(), p.c_str())) return true;
  return false;
}

bool is_msg_type(uint32_t t) { return t == MT_OPUS || t == MT_FTS1; }

uint32_t unread_of(const Area* a) {
  const uint32_t count = a->msgnos.second_count();
  const uint32_t last = a->driver->lastread_index;
  return count > last ? count - last : 0;
}

int rank_of(uint32_t kind) {
  const uint32_t slot = kind & 0xFF;
  // Kinds that have no slot (a local area that a news subscription marked)
  // rank like the unused slots.
  return slot < kAreaKindSlots ? CFG->kind_rank[slot] : 0;
}

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compare_nocase(const std::string& a, const std::string& b) { return AreaKeyCompare(a, b); }

// An area sort order read once: each key letter (upper case) with its
// direction; characters that are no key are left out.
struct SortKey {
  char key;
  bool descending;
};

std::vector<SortKey> compile_sort_keys(const std::string& spec, const std::string& search) {
  std::vector<SortKey> keys;
  bool descending = false;
  for (char k : spec) {
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 32);
    if (k == '+' || k == '-') {
      descending = k == '-';
      continue;
    }
    // Without a search text key F finds every area alike.
    if (k == 'F' && search.empty()) continue;
    if (k && std::strchr("ABDEFGMOPTUXYZ", k)) keys.push_back({k, descending});
  }
  return keys;
}

// The comparison of the sort keys; < 0 when a sorts before b.
int compare_areas(const Area* a, const Area* b, const std::vector<SortKey>& keys, const std::string& search) {
  for (const SortKey& sk : keys) {
    const Area* x = sk.descending ? b : a;
    const Area* y = sk.descending ? a : b;
    const kmb_area& dx = *x->driver;
    const kmb_area& dy = *y->driver;
    int r = 0;
    switch (sk.key) {
      case 'A': r = sign(ftn_addr::compare(dx.aka, dy.aka)); break;
      case 'B': r = dx.board < dy.board ? -1 : (dx.board > dy.board ? 1 : 0); break;
      case 'D':
      case 'Z': r = compare_nocase(dx.description(), dy.description()); break;
      case 'E': r = compare_nocase(dx.echo_id(), dy.echo_id()); break;
      case 'F': {
        const bool hx = strifind(search.c_str(), dx.echo_id().c_str()) != nullptr;
        const bool hy = strifind(search.c_str(), dy.echo_id().c_str()) != nullptr;
        r = hx == hy ? 0 : (hx ? -1 : 1);
        break;
      }
      case 'G': {
        const uint64_t gx = dx.group ? dx.group : UINT64_MAX;
        const uint64_t gy = dy.group ? dy.group : UINT64_MAX;
        if (gx != gy) {
          r = gx < gy ? -1 : 1;
        } else {
          const bool sx = dx.msgbase_type == MT_SEPARATOR, sy = dy.msgbase_type == MT_SEPARATOR;
          r = sx == sy ? 0 : (sx ? -1 : 1);
        }
        break;
      }
      case 'M': {
        const bool ux = (x->flags & 0x08) != 0, uy = (y->flags & 0x08) != 0;
        r = ux == uy ? 0 : (ux ? -1 : 1);
        break;
      }
      case 'O': r = dx.area_id < dy.area_id ? -1 : (dx.area_id > dy.area_id ? 1 : 0); break;
      case 'P': {
        const bool px = x->pm.second_count() != 0, py = y->pm.second_count() != 0;
        r = px == py ? 0 : (px ? -1 : 1);
        break;
      }
      case 'T': r = sign(static_cast<int64_t>(rank_of(dx.area_kind)) - rank_of(dy.area_kind)); break;
      case 'U': {
        const uint64_t ux = unread_of(x), uy = unread_of(y);
        if (sk.descending) {
          // x and y are swapped already: more unread first, no special case.
          r = ux < uy ? -1 : (ux > uy ? 1 : 0);
        } else {
          const uint64_t kx = ux ? ux : UINT64_MAX, ky = uy ? uy : UINT64_MAX;
          r = kx < ky ? -1 : (kx > ky ? 1 : 0);
        }
        break;
      }
      case 'X': r = dx.msgbase_type < dy.msgbase_type ? -1 : (dx.msgbase_type > dy.msgbase_type ? 1 : 0); break;
      case 'Y': {
        const bool yx = unread_of(x) != 0, yy = unread_of(y) != 0;
        r = yx == yy ? 0 : (yx ? -1 : 1);
        break;
      }
      default: break;
    }
    if (r != 0) return r;
  }
  return 0;
}

// The keys of one area as one string of bytes whose byte order is the
// order compare_areas gives: numbers big-endian, texts upper-cased and
// ended by a NUL (so a text sorts before every longer one it begins), and
// every byte of a descending key inverted. Appended to `out`.
void encode_sort_keys(const Area* a, const std::vector<SortKey>& keys, const std::string& search,
                      std::string& out) {
  const kmb_area& d = *a->driver;
  for (const SortKey& sk : keys) {
    const size_t from = out.size();
    auto number = [&](uint64_t v, int bytes) {
      for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto text = [&](const std::string& t) {
      for (char c : t) out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
      out.push_back('\0');
    };
    switch (sk.key) {
      case 'A':
        number(static_cast<uint16_t>(d.aka.zone), 2);
        number(static_cast<uint16_t>(d.aka.net), 2);
        number(static_cast<uint16_t>(d.aka.node), 2);
        number(static_cast<uint16_t>(d.aka.point), 2);
        break;
      case 'B': number(d.board, 4); break;
      case 'D':
      case 'Z': text(d.description()); break;
      case 'E': text(d.echo_id()); break;
      case 'F': number(strifind(search.c_str(), d.echo_id().c_str()) ? 0 : 1, 1); break;
      case 'G':
        number(d.group ? d.group : UINT64_MAX, 8);
        number(d.msgbase_type == MT_SEPARATOR ? 0 : 1, 1);
        break;
      case 'M': number((a->flags & 0x08) ? 0 : 1, 1); break;
      case 'O': number(d.area_id, 4); break;
      case 'P': number(a->pm.second_count() != 0 ? 0 : 1, 1); break;
      case 'T': number(static_cast<uint32_t>(rank_of(d.area_kind)) ^ 0x80000000u, 4); break;
      case 'U': {
        // Descending: more unread first; ascending: fewest first, none last.
        const uint64_t u = unread_of(a);
        number(sk.descending ? u : (u ? u : UINT64_MAX), 8);
        break;
      }
      case 'X': number(d.msgbase_type, 4); break;
      case 'Y': number(unread_of(a) != 0 ? 0 : 1, 1); break;
      default: break;
    }
    if (sk.descending)
      for (size_t i = from; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
  }
}

// One area's encoded keys within the shared buffer, and its place before
// the sort.
struct EncodedArea {
  uint32_t at;   // offset of the keys in the buffer
  uint32_t len;  // their length
  Area* area;
  uint32_t at_position;  // its position in the list before the sort
};

// True when a's keys from byte `depth` on sort before b's: the bytes as
// unsigned, then the shorter first.
bool encoded_less(const unsigned char* base, const EncodedArea& a, const EncodedArea& b, size_t depth) {
  const size_t la = a.len > depth ? a.len - depth : 0, lb = b.len > depth ? b.len - depth : 0;
  const int r = std::memcmp(base + a.at + depth, base + b.at + depth, std::min(la, lb));
  return r < 0 || (r == 0 && la < lb);
}

// A stable most-significant-byte-first radix sort of `v` on the encoded
// keys from byte `depth` on; `tmp` is room for as many entries. Equal keys
// keep their order.
void radix_sort(const unsigned char* base, EncodedArea* v, EncodedArea* tmp, size_t n, size_t depth) {
  while (n > 1) {
    if (n <= 32) {
      std::stable_sort(v, v + n, [&](const EncodedArea& a, const EncodedArea& b) {
        return encoded_less(base, a, b, depth);
      });
      return;
    }
    // Bucket 0: keys that end here (all equal); 1 + c: byte c.
    size_t count[258] = {};
    for (size_t i = 0; i < n; ++i)
      ++count[v[i].len > depth ? 2 + base[v[i].at + depth] : 1];
    // One bucket holding everything: the byte decides nothing.
    size_t full = 0;
    for (size_t b = 1; b < 258; ++b)
      if (count[b] == n) full = b;
    if (full == 1) return;
    if (full) {
      ++depth;
      continue;
    }
    size_t start[258];
    start[0] = 0;
    for (size_t b = 1; b < 258; ++b) start[b] = start[b - 1] + count[b - 1];
    size_t fill[258];
    std::copy(start, start + 258, fill);
    for (size_t i = 0; i < n; ++i) tmp[fill[v[i].len > depth ? 2 + base[v[i].at + depth] : 1]++] = v[i];
    std::copy(tmp, tmp + n, v);
    for (size_t b = 2; b < 258; ++b)
      if (count[b] > 1) radix_sort(base, v + start[b], tmp + start[b], count[b], depth + 1);
    return;
  }
}

}  // namespace

void ResetAreaDefState() {
  g_area_id = 0;
  g_net_counter = 1;
  g_echo_counter = 1;
  g_local_counter = 1;
  g_first_net_seen = false;
}

// ---- Area ---------------------------------------------------------------------------

Area::Area(kmb_area* d) : driver(d) {
  mem_check_ptr(d, __FILE__, __LINE__);
  driver->msgno_list = &msgnos;
  driver->pm_list = &pm;
}

Area::~Area() = default;

// ---- AreaList -----------------------------------------------------------------------

AreaList::AreaList() = default;

AreaList::~AreaList() { reset(); }

// Blocks of this size come from the heap like any small allocation, and a
// list wastes at most the rest of its last one.
constexpr size_t kObjectBlockBytes = 64 * 1024;

void* ObjectBlocks::allocate(size_t size, size_t alignment) {
  size_t at = (used_ + alignment - 1) & ~(alignment - 1);
  if (blocks_.empty() || at + size > capacity_) {
    const size_t cap = std::max(kObjectBlockBytes, size + alignof(std::max_align_t));
    blocks_.emplace_back(new unsigned char[cap]);
    capacity_ = cap;
    at = 0;
  }
  used_ = at + size;
  return blocks_.back().get() + at;
}

void ObjectBlocks::release() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = capacity_ = 0;
}

void AreaList::reset() {
  scan_bag.reset();
  for (Area* a : items_) {
    a->driver->msgno_list = nullptr;
    a->driver->pm_list = nullptr;
    a->~Area();
  }
  items_.clear();
  items_.shrink_to_fit();
  area_blocks_.release();
  iter_index = 0;
  iter_area = nullptr;
  by_echoid_.clear();
  by_path_.clear();
}

Area* AreaList::first_area() {
  iter_index = 0;
  iter_area = items_.empty() ? nullptr : items_[0];
  return iter_area;
}

Area* AreaList::next_area() {
  if (iter_index < items_.size()) ++iter_index;
  iter_area = iter_index < items_.size() ? items_[iter_index] : nullptr;
  return iter_area;
}

void AreaList::release_drivers() {
  if (!items_.empty()) return;
  drivers_.clear();
  driver_blocks_.release();
}

kmb_area* AreaList::new_driver(uint32_t msgbase_type) {
  kmb_area* d = MakeAreaDriverAt(
      msgbase_type, [](void* blocks, size_t size, size_t alignment) {
        return static_cast<ObjectBlocks*>(blocks)->allocate(size, alignment);
      },
      &driver_blocks_);
  drivers_.emplace_back(d);
  return d;
}

Area* AreaList::new_area(uint32_t msgbase_type) {
  kmb_area* d = new_driver(msgbase_type);
  return new (area_blocks_.allocate(sizeof(Area), alignof(Area))) Area(d);
}

namespace {

// The keys of the look-ups: an echo id, and a base path with its board.
struct EchoidKey {
  const std::vector<Area*>& items;
  std::string_view echoid;
  bool operator()(uint32_t pos) const { return AreaKeyEqual(items[pos]->driver->echo_id(), echoid); }
};

struct PathKey {
  const std::vector<Area*>& items;
  std::string_view path;
  uint32_t board;
  bool operator()(uint32_t pos) const {
    const kmb_area& d = *items[pos]->driver;
    return d.board == board && AreaKeyEqual(d.base_path(), path);
  }
};

uint64_t path_hash(std::string_view path, uint32_t board) { return AreaKeyHash(path, board); }

}  // namespace

void AreaList::index_add(uint32_t pos) {
  const kmb_area& d = *items_[pos]->driver;
  index_add(pos, AreaKeyHash(d.echo_id()), path_hash(d.base_path(), d.board));
}

void AreaList::index_add(uint32_t pos, uint64_t echoid_hash, uint64_t path_and_board_hash) {
  const kmb_area& d = *items_[pos]->driver;
  // One hash of the echo id serves both look-ups by echo id.
  const EchoidKey echoid{items_, d.echo_id()};
  by_echoid_.add(echoid_hash, pos, echoid);
  if (d.msgbase_type == MT_SEPARATOR) return;
  by_path_.add(path_and_board_hash, pos, PathKey{items_, d.base_path(), d.board});
}

void AreaList::index_remove(uint32_t pos) {
  const kmb_area& d = *items_[pos]->driver;
  const uint64_t h = AreaKeyHash(d.echo_id());
  const EchoidKey echoid{items_, d.echo_id()};
  by_echoid_.remove(h, pos, echoid);
  by_path_.remove(path_hash(d.base_path(), d.board), pos, PathKey{items_, d.base_path(), d.board});
}

void AreaList::index_rebuild() {
  by_echoid_.clear(items_.size());
  by_path_.clear(items_.size());
  // The hashes first, then the slots they name fetched a few areas ahead of
  // their use: a list of thousands of areas keeps its tables outside the
  // nearer caches, and otherwise every area would wait for its three slots.
  constexpr uint32_t kAhead = 8;
  const uint32_t n = static_cast<uint32_t>(items_.size());
  std::vector<uint64_t> hashes(2 * static_cast<size_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    const kmb_area& d = *items_[i]->driver;
    hashes[2 * i] = AreaKeyHash(d.echo_id());
    hashes[2 * i + 1] = path_hash(d.base_path(), d.board);
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const uint64_t* ahead = &hashes[2 * (i + kAhead)];
      by_echoid_.prefetch(ahead[0]);
      by_path_.prefetch(ahead[1]);
    }
    index_add(i, hashes[2 * i], hashes[2 * i + 1]);
  }
}

uint32_t AreaList::echoid_position(std::string_view echoid, bool any) const {
  return echoid_position(echoid, AreaKeyHash(echoid), any);
}

uint32_t AreaList::echoid_position(std::string_view echoid, uint64_t hash, bool any) const {
  uint32_t pos = by_echoid_.first(hash, EchoidKey{items_, echoid});
  // The areas of the echo id come in list order; separators are passed over
  // when only areas count.
  if (!any)
    while (pos != AreaIndex::kNone && items_[pos]->driver->msgbase_type == MT_SEPARATOR) pos = by_echoid_.next(pos);
  return pos;
}

int AreaList::find_same_area(const AreaDef& def) const {
  int64_t best = -1;
  if (const uint32_t pos = echoid_position(def.echoid, false); pos != AreaIndex::kNone) best = pos;
  const PathKey path{items_, def.path, def.board};
  for (uint32_t pos = by_path_.first(path_hash(def.path, def.board), path); pos != AreaIndex::kNone;
       pos = by_path_.next(pos)) {
    if (best >= 0 && pos >= best) break;
    const uint32_t t = items_[pos]->driver->msgbase_type;
    if (t == def.msgbase_type || (is_msg_type(t) && is_msg_type(def.msgbase_type))) {
      best = pos;
      break;
    }
  }
  return static_cast<int>(best);
}

AreaList::AddResult AreaList::add_area(AreaDef& def) {
  if (CfgOptions.trace)
    CfgPrintf("\n  fmt=%u, eid=\"%s\", pth=\"%s\", brd=%u, gid=%u, aka=%u:%u/%u.%u", def.msgbase_type,
              def.echoid.c_str(), def.path.c_str(), def.board, def.group, static_cast<uint16_t>(def.aka.zone),
              static_cast<uint16_t>(def.aka.net), static_cast<uint16_t>(def.aka.node),
              static_cast<uint16_t>(def.aka.point));
  switch (def.msgbase_type) {
    case MT_HUDSON:
    case MT_KESTBASE:
    case MT_EZYCOM: {
      const uint32_t top = def.msgbase_type == MT_HUDSON ? 200 : (def.msgbase_type == MT_KESTBASE ? 500 : 1536);
      if (def.board < 1 || def.board > top) return AddResult::bad_board;
      def.path = std::to_string(def.board);
      break;
    }
    case MT_JAM:
    case MT_SQUISH:
    case MT_WILDCAT:
    case MT_XBBS:
    case MT_PCBOARD:
      if (def.path.empty()) {
        if (def.msgbase_type != MT_PCBOARD) return AddResult::no_path;
        break;
      }
      strip_backslash(def.path);
      expand_env_vars(def.path);
      break;
    case MT_OPUS:
    case MT_FTS1:
      if (def.path.empty()) return AddResult::no_path;
      add_backslash(def.path);
      expand_env_vars(def.path);
      break;
    case MT_SEPARATOR:
      break;
    default:
      return AddResult::bad_type;
  }
  if (def.path.size() > kPathLen) def.path.resize(kPathLen);
  types_in_use |= def.msgbase_type;

  if (def.msgbase_type != MT_SEPARATOR) {
    if (strisblank(def.echoid.c_str()) && AFILE) {
      std::string echoid = def.echoid, desc = def.desc;
      if (AFILE->echo_list.find_by_path(echoid, def.path, desc)) {
        def.set_echoid_always(echoid.c_str());
        def.set_desc(desc.c_str());
      }
    }
    if (def.echoid.empty()) {
      const char* mail = CFG->auto_echoid_style == 2 ? "MAIL" : "";
      char buf[32];
      if (def.area_kind & AREA_NET) {
        std::snprintf(buf, sizeof buf, "NET%s%03u", mail, g_net_counter++);
        def.echoid = buf;
      } else if (def.area_kind & AREA_ECHO) {
        std::snprintf(buf, sizeof buf, "ECHO%s%03u", mail, g_echo_counter++);
        def.echoid = buf;
      } else if (def.area_kind & AREA_LOCAL) {
        std::snprintf(buf, sizeof buf, "LOCAL%03u", g_local_counter++);
        def.echoid = buf;
      }
    }
    for (const RenameEntry& r : CFG->renames)
      if (CfgEqualNoCase(r.from.c_str(), def.echoid.c_str())) {
        def.echoid = r.to;
        break;
      }
    if (matches_any(def.echoid, CFG->exclude_patterns) && !matches_any(def.echoid, CFG->include_patterns))
      return AddResult::excluded;
    if (strisblank(def.desc.c_str())) def.desc = def.echoid.substr(0, kAreaDescLen);
  }
  if (matches_any(def.echoid, CFG->email_patterns))
    def.area_kind |= AREA_EMAIL;
  else if (matches_any(def.echoid, CFG->news_patterns))
    def.area_kind |= AREA_NEWS;

  def.area_id = g_area_id++;

  // Separators are never merged: a separator that took over an area would
  // leave that area's driver with a separator's head.
  const int same = def.msgbase_type == MT_SEPARATOR ? -1 : find_same_area(def);

  if ((def.area_kind & AREA_NET) && !g_first_net_seen) {
    g_first_net_seen = true;
    if (CFG->freq_area.empty()) CFG->freq_area = def.echoid;
    if (CFG->fwd_area.empty()) CFG->fwd_area = def.echoid;
  }

  Area* area;
  uint32_t pos;
  bool rekey = false;
  if (same < 0) {
    area = new_area(def.msgbase_type);
    pos = static_cast<uint32_t>(items_.size());
    items_.push_back(area);
  } else {
    pos = static_cast<uint32_t>(same);
    area = items_[pos];
    const kmb_area& old = *area->driver;
    // A redefinition that moves the area keeps the look-ups current for
    // this one area: its old keys go now, its new ones come below.
    rekey = !CfgEqualNoCase(old.echo_id().c_str(), def.echoid.c_str()) ||
            compare_nocase(old.base_path(), def.path) != 0 || old.board != def.board;
    if (rekey) index_remove(pos);
    const uint32_t old_type = area->driver->msgbase_type;
    // A redefinition in another format needs that format's driver; the old
    // driver object stays allocated like every driver.
    if (old_type != def.msgbase_type && !(is_msg_type(old_type) && is_msg_type(def.msgbase_type))) {
      kmb_area* d = new_driver(def.msgbase_type);
      area->driver->msgno_list = nullptr;
      area->driver->pm_list = nullptr;
      area->driver = d;
      area->driver->msgno_list = &area->msgnos;
      area->driver->pm_list = &area->pm;
    }
  }

  if (def.aka.net != 0) {
    bool known = false;
    for (const AkaEntry& a : CFG->aka)
      if (a.addr == def.aka) known = true;
    if (!known) {
      std::string text = def.aka.make_string();
      CfgAddressStr(text.data());
    }
  } else if (const AkaEntry* main = MainAka()) {
    def.aka = main->addr;
  }

  kmb_area& d = *area->driver;
  d.strings[kmb_area::STR_ECHO_ID] = def.echoid;
  d.strings[kmb_area::STR_DESCRIPTION] = def.desc;
  d.strings[kmb_area::STR_PATH] = def.path;
  d.area_id = def.area_id;
  d.group = def.group;
  d.area_kind = def.area_kind;
  d.msgbase_type = def.msgbase_type;
  d.board = def.board;
  d.aka = def.aka;
  d.origin_index = def.origin_index;
  d.default_attr = def.default_attr;
  d.def_flags = def.def_flags;
  if (rekey || same < 0) index_add(pos);
  return same < 0 ? AddResult::added : AddResult::merged;
}

void AreaList::read_echolist(char* text) {
  std::string options;
  std::string file;
  char* rest = text;
  for (;;) {
    char* token;
    get_token(token, rest);
    if (!*token) break;
    if (IsOptionWord(token)) {
      if (options.size() + std::strlen(token) + 1 <= 79) {
        options += token;
        options += ' ';
      }
    } else {
      file = token;
    }
  }
  if (file.size() > 255) {
    CfgReportLine("Echo list ignored: file name longer than 255 characters");
    return;
  }
  if (file.empty()) return;
  const std::string full = CfgFullPath(file.c_str());
  // Read or not, the list counts: putting it in place later compiles.
  AddFileDependencyOpt(full.c_str(), options.c_str());
  // A device or a directory is no echo list (reading /dev/zero never ends).
  kfile f;
  switch (OpenPlainFile(f, full, "rt", CFG->share_mode)) {
    case PlainOpen::opened: break;
    case PlainOpen::not_plain: ReportNotPlainFile(full); return;
    default: return;
  }
  if (!CfgOptions.quiet) CfgPrintf("\n\376 Reading %s", full.c_str());
  TextLineReader reader(f, 255);
  std::string text_line;
  char line[256];
  // The first 255 characters of a longer line count; its rest is no line.
  while (reader.read(text_line) != 0) {
    std::memcpy(line, text_line.c_str(), text_line.size() + 1);
    char* p = line;
    char* token;
    get_token(token, p);
    const unsigned char c = static_cast<unsigned char>(token[0]);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
    if (Area* area = area_by_echoid(token)) {
      std::string desc = p;
      strtrim(desc);
      if (desc.size() > kAreaDescLen) desc.resize(kAreaDescLen);
      area->driver->strings[kmb_area::STR_DESCRIPTION] = desc;
    }
  }
}

namespace {

constexpr size_t kHeadSize = 41;

bool known_type(uint32_t t) {
  switch (t) {
    case MT_HUDSON: case MT_KESTBASE: case MT_JAM: case MT_SQUISH: case MT_OPUS: case MT_FTS1:
    case MT_EZYCOM: case MT_PCBOARD: case MT_WILDCAT: case MT_XBBS: case MT_SEPARATOR:
      return true;
    default:
      return false;
  }
}

void encode_head(const kmb_area& d, uint8_t out[kHeadSize]) {
  store_put_i32(out, static_cast<int32_t>(d.area_id));
  store_put_i32(out + 4, static_cast<int32_t>(d.group));
  store_put_i32(out + 8, static_cast<int32_t>(d.area_kind));
  store_put_i32(out + 12, static_cast<int32_t>(d.msgbase_type));
  store_put_i32(out + 16, static_cast<int32_t>(d.board));
  d.aka.encode(out + 20);
  store_put_i32(out + 28, static_cast<int32_t>(d.origin_index));
  d.default_attr.encode(out + 32);
  out[40] = d.def_flags;
}

void decode_head(const uint8_t in[kHeadSize], kmb_area& d) {
  d.area_id = static_cast<uint32_t>(store_get_i32(in));
  d.group = static_cast<uint32_t>(store_get_i32(in + 4));
  d.area_kind = static_cast<uint32_t>(store_get_i32(in + 8));
  d.msgbase_type = static_cast<uint32_t>(store_get_i32(in + 12));
  d.board = static_cast<uint32_t>(store_get_i32(in + 16));
  d.aka = ftn_addr::decode(in + 20);
  d.origin_index = static_cast<uint32_t>(store_get_i32(in + 28));
  d.default_attr = Attr::decode(in + 32);
  d.def_flags = in[40];
}

}  // namespace

bool AreaList::write_cfg(kfile& f) const {
  if (!scan_bag.save(f)) return false;
  if (!store_write_i32(f, static_cast<int32_t>(items_.size()))) return false;
  if (!store_write_i32(f, static_cast<int32_t>(types_in_use))) return false;
  for (const Area* a : items_) {
    uint8_t head[kHeadSize];
    encode_head(*a->driver, head);
    if (!store_write_bytes(f, head, sizeof head)) return false;
    KStrSet3 texts;
    texts.set(a->driver->echo_id().c_str(), a->driver->description().c_str(), a->driver->base_path().c_str());
    if (!texts.save(f)) return false;
  }
  return true;
}

load_result AreaList::read_cfg(kfile& f) {
  const int64_t start = f.ftell();
  std::string rest;
  if (start < 0 || !f.read_rest(rest)) {
    reset();
    return load_result::truncated;
  }
  size_t used = 0;
  const load_result r = read_cfg(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), &used);
  if (r == load_result::ok) f.fseek(start + static_cast<int64_t>(used), SEEK_SET);
  return r;
}

load_result AreaList::read_cfg(const uint8_t* data, size_t size, size_t* used) {
  reset();
  // The scan bag through a stream over the bytes; the areas straight from
  // them.
  size_t at = 0;
  {
    std::FILE* stream = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr;
    if (!stream) return load_result::truncated;
    kfile bag(stream);
    const load_result r = scan_bag.load(bag);
    if (r != load_result::ok) return r;
    const int64_t pos = bag.ftell();
    if (pos < 0) return load_result::truncated;
    at = static_cast<size_t>(pos);
  }
  auto fail = [&](load_result why) {
    reset();
    return why;
  };
  if (size - at < 8) return fail(load_result::truncated);
  const int32_t count = store_get_i32(data + at);
  const int32_t types = store_get_i32(data + at + 4);
  at += 8;
  if (count < 0) return fail(load_result::damaged);
  // The smallest stored area: its head and three empty texts.
  constexpr size_t kLeast = kHeadSize + 12 + 3;
  if (static_cast<uint64_t>(count) <= (size - at) / kLeast) items_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (size - at < kHeadSize) return fail(load_result::truncated);
    const uint8_t* head = data + at;
    at += kHeadSize;
    const uint32_t type = static_cast<uint32_t>(store_get_i32(head + 12));
    if (!known_type(type)) return fail(load_result::damaged);
    // The three texts, checked as KStrSet3 checks them.
    if (size - at < 12) return fail(load_result::truncated);
    const int32_t block = store_get_i32(data + at), o2 = store_get_i32(data + at + 4), o3 = store_get_i32(data + at + 8);
    at += 12;
    if (block < 3 || o2 < 1 || o3 <= o2 || o3 >= block) return fail(load_result::damaged);
    if (size - at < static_cast<size_t>(block)) return fail(load_result::truncated);
    const char* t = reinterpret_cast<const char*>(data + at);
    at += static_cast<size_t>(block);
    if (t[o2 - 1] != '\0' || t[o3 - 1] != '\0' || t[block - 1] != '\0') return fail(load_result::damaged);
    Area* a = new_area(type);
    decode_head(head, *a->driver);
    a->driver->strings[0].assign(t, std::strlen(t));
    a->driver->strings[1].assign(t + o2, std::strlen(t + o2));
    a->driver->strings[2].assign(t + o3, std::strlen(t + o3));
    items_.push_back(a);
  }
  types_in_use = static_cast<uint32_t>(types);
  // The look-ups once all keys are known, their slots fetched ahead.
  index_rebuild();
  if (used) *used = at;
  return load_result::ok;
}

void AreaList::set_sort_spec(const char* spec) {
  sort_spec_ = spec ? spec : "";
  if (sort_spec_.size() > 19) sort_spec_.resize(19);
}

void AreaList::sort(const char* spec, int first, int end) {
  set_sort_spec(spec ? spec : (CFG ? CFG->area_sort.c_str() : ""));
  const int n = static_cast<int>(items_.size());
  if (end < 0 || end > n) end = n;
  if (first < 0) first = 0;
  if (sort_spec_.empty() || first >= end) return;
  const std::string search = search_text;
  const std::vector<SortKey> keys = compile_sort_keys(sort_spec_, search);
  // Areas equal under every key keep their order, so a list that is in
  // order already stays exactly as it is: nothing to move, nothing to index
  // again.
  if (keys.empty()) return;
  // A walk in list order meets the areas, their drivers and their texts
  // in an order of their own: each is fetched a few steps before its use,
  // so that the walk does not wait for memory at every area.
  const bool texts = std::any_of(keys.begin(), keys.end(), [](const SortKey& k) {
    return k.key == 'D' || k.key == 'Z' || k.key == 'E' || k.key == 'F';
  });
  const auto fetch_ahead = [&](size_t i) {
    if (i + 12 < static_cast<size_t>(end)) __builtin_prefetch(items_[i + 12]);
    if (i + 8 < static_cast<size_t>(end)) {
      const char* d = reinterpret_cast<const char*>(items_[i + 8]->driver);
      __builtin_prefetch(d);
      __builtin_prefetch(d + 64);
      __builtin_prefetch(d + 128);
    }
    if (texts && i + 4 < static_cast<size_t>(end)) {
      const kmb_area& d = *items_[i + 4]->driver;
      __builtin_prefetch(d.echo_id().data());
      __builtin_prefetch(d.description().data());
    }
  };
  bool in_order = true;
  for (size_t i = static_cast<size_t>(first) + 1; i < static_cast<size_t>(end) && in_order; ++i) {
    fetch_ahead(i);
    in_order = compare_areas(items_[i], items_[i - 1], keys, search) >= 0;
  }
  if (in_order) return;
  std::string encoded;
  std::vector<EncodedArea> order(static_cast<size_t>(end - first));
  for (size_t i = 0; i < order.size(); ++i) {
    fetch_ahead(static_cast<size_t>(first) + i);
    const size_t at = encoded.size();
    encode_sort_keys(items_[static_cast<size_t>(first) + i], keys, search, encoded);
    order[i] = {static_cast<uint32_t>(at), static_cast<uint32_t>(encoded.size() - at),
                items_[static_cast<size_t>(first) + i], static_cast<uint32_t>(static_cast<size_t>(first) + i)};
  }
  std::vector<EncodedArea> tmp(order.size());
  radix_sort(reinterpret_cast<const unsigned char*>(encoded.data()), order.data(), tmp.data(), order.size(), 0);
  // The look-ups keep their keys; only the positions move.
  std::vector<uint32_t> new_position(items_.size());
  for (size_t i = 0; i < new_position.size(); ++i) new_position[i] = static_cast<uint32_t>(i);
  for (size_t i = 0; i < order.size(); ++i) {
    new_position[order[i].at_position] = static_cast<uint32_t>(static_cast<size_t>(first) + i);
    items_[static_cast<size_t>(first) + i] = order[i].area;
  }
  by_echoid_.renumber(new_position);
  by_path_.renumber(new_position);
}

int AreaList::find_echoid(const char* echoid) const {
  const uint32_t pos = echoid_position(echoid ? echoid : "", true);
  return pos == AreaIndex::kNone ? -1 : static_cast<int>(pos);
}

Area* AreaList::area_by_echoid(const char* echoid) const {
  const int i = find_echoid(echoid);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)];
}

uint32_t AreaList::area_id(uint32_t index) const { return items_.at(index)->driver->area_id; }
Area* AreaList::area_at(uint32_t index) const { return items_.at(index); }

int AreaList::find_area_id(uint32_t id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->driver->area_id == id) return static_cast<int>(i);
  return -1;
}

Area* AreaList::area_by_id(uint32_t id) const {
  const int i = find_area_id(id);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)];
}

void AreaList::set_area_desc(const char* echoid, const char* desc) {
  if (Area* a = area_by_echoid(echoid)) {
    std::string d = desc ? desc : "";
    if (d.size() > kAreaDescLen) d.resize(kAreaDescLen);
    a->driver->strings[kmb_area::STR_DESCRIPTION] = d;
  }
}

void SyncPcbBoard(uint32_t board, const char* path) {
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    kmb_area& d = *AREAS.area_at(i)->driver;
    if (d.msgbase_type != MT_PCBOARD) continue;
    if (d.board == board && d.base_path().empty()) {
      d.strings[kmb_area::STR_PATH] = path;
      AREAS.reindex();
      return;
    }
    if (CfgEqualNoCase(d.base_path().c_str(), path)) {
      d.board = board;
      AREAS.reindex();
      return;
    }
  }
}

void SetAreaDesc(const char* echoid, const char* desc) { AREAS.set_area_desc(echoid, desc); }
