/*
 * Looks up a sysop name or an address in one of two block trees and fills the entry from the
 * packed record that the chosen reference points at. locate() goes down from the root to a leaf,
 * settles on a reference and hands it to take(), which copies the key, makes the position current
 * and loads the record; next(), previous() and pop_state() come to take() with positions of their
 * own. by_name_ selects the index file, its tree and the comparison together, so a block number
 * means something only in the mode it was read in. Searches and steps need a successful open()
 * first.
 */
#include "msgbase/nodelist/version7_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/strings.h"

namespace {

constexpr char kAlphabet[] = " EANROSTILCHBDMUGPKYWFVJXZQ-'0123456789";
constexpr int kAlphabetSize = sizeof kAlphabet - 1;  // 39: the 40th digit has no character
// A block has 496 bytes after its head, so it holds at most 62 leaf references or 41 inner ones.
constexpr int kLeafRef = 8, kInnerRef = 12;
constexpr int kFixed = 22;
constexpr size_t kMaxKey = 159;
constexpr size_t kMaxPacked = 160;
constexpr size_t kMaxText = 159;
// Empty leaves that a step passes over before it gives up.
constexpr int kMaxHops = 64;

// Parts that the key does not hold whole stay 0: a 6-byte key gives zone, net and node with point
// 0.
ftn_addr key_address(const uint8_t* p, size_t n) {
  int16_t part[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && 2 * i + 1 < n; ++i) part[i] = get_le16s(p + 2 * i);
  ftn_addr a;
  a.set(part[0], part[1], part[2], part[3]);
  return a;
}

std::string proper(std::string s) {
  strproper(s.data());
  return s;
}

}  // namespace

std::string V7Unpack(const uint8_t* packed, size_t n) {
  std::string out;
  out.reserve(n / 2 * 3);
  for (size_t i = 0; i + 1 < n; i += 2) {
    unsigned v = get_le16(packed + i);
    // 1683 is 1 * 1600 + 2 * 40 + 3, so its digits 1, 2 and 3 give "EAN".
    unsigned digit[3] = {v / 1600, v / 40 % 40, v % 40};
    for (unsigned d : digit) out += d < kAlphabetSize ? kAlphabet[d] : '?';
  }
  return out;
}

KNLstV7::KNLstV7() = default;

KNLstV7::~KNLstV7() { close(); }

int32_t KNLstV7::open() {
  // Drops the cached blocks, the position and the walk of an earlier open, whose block numbers
  // need not fit the files opened now.
  close();
  const std::string& dir = nodelist_path_;
  if (!nodex_.open(nodelist_file_path(dir, "NODEX.NDX")) ||
      !sysop_.open(nodelist_file_path(dir, "SYSOP.NDX")) ||
      !dat_.open(nodelist_file_path(dir, "NODEX.DAT"))) {
    close();
    return 0;
  }
  // The control blocks are read once: a lookup is a new reader, and an index
  // rebuilt meanwhile is met at the next open.
  trees_[0] = read_control(nodex_);
  trees_[1] = read_control(sysop_);
  open_ = 1;
  return 1;
}

int32_t KNLstV7::close() {
  nodex_.close();
  sysop_.close();
  dat_.close();
  cur_ = Cursor();
  walk_.clear();
  blocks_.clear();
  trees_[0] = trees_[1] = Tree();
  saved_block_ = saved_index_ = 0;
  last_key_.clear();
  open_ = 0;
  return 0;
}

const char* KNLstV7::index_name() { return by_name_ ? "SYSOP.NDX" : "NODEX.NDX"; }

// When the control block cannot be read or gives size 0, block_count stays 0 and read_block()
// refuses every number, so searches in that index end with -1.
KNLstV7::Tree KNLstV7::read_control(NodelistFile& f) {
  Tree t;
  uint8_t control[6];
  if (!f.read_at(0, control, sizeof control)) return t;
  // A block size of 0 would put every block on the control block.
  t.block_size = get_le16(control);
  t.root = get_le32(control + 2);
  // Counts the control block too and drops a cut tail: 2660 bytes in blocks of 512 give 5, so
  // blocks 1 to 4 can be read.
  if (t.block_size != 0) t.block_count = f.length() / t.block_size;
  return t;
}

// Sets everything in c but its index, which the caller must set before using c as a position. On
// failure c is unchanged.
bool KNLstV7::read_block(int64_t n, Cursor& c) {
  const Tree& t = tree();
  if (n < 1 || n >= t.block_count) return false;
  const uint8_t* block = blocks_.get(index_file(), by_name_, n, t.block_size, kBlock);
  if (block == nullptr) return false;
  c.block = n;
  c.leaf = get_le32s(block) == -1;
  int count = get_le16s(block + 12);
  int room = (kBlock - kHead) / (c.leaf ? kLeafRef : kInnerRef);
  c.count = count < 0 ? 0 : count > room ? room : count;
  return true;
}

// The zeros read as links of 0 and a child of 0, which end a step or a descent.
const uint8_t* KNLstV7::data_of(const Cursor& c) {
  static const uint8_t kNone[kBlock] = {};
  const Tree& t = tree();
  const uint8_t* block = blocks_.get(index_file(), by_name_, c.block, t.block_size, kBlock);
  return block ? block : kNone;
}

bool KNLstV7::key_at(const Cursor& c, int i, Key* key) {
  if (i < 1 || i > c.count) return false;
  const uint8_t* data = data_of(c);
  const uint8_t* ref = data + kHead + (i - 1) * (c.leaf ? kLeafRef : kInnerRef);
  size_t offset = get_le16(ref), size = get_le16(ref + 2);
  // The offset is tested first because kBlock - offset would wrap for a larger one. Offset 500
  // with size 20 is refused: only 12 bytes are left.
  if (offset > kBlock || size > kBlock - offset) return false;
  key->bytes = data + offset;
  key->size = size;
  return true;
}

// Does not check i: it must be from 1 to c.count, and c an inner block.
int32_t KNLstV7::child_at(const Cursor& c, int i) {
  return get_le32s(data_of(c) + kHead + (i - 1) * kInnerRef + 8);
}

// The result is negative when the search key sorts before the reference, 0 when equal, positive
// when after. It is not set when the reference is damaged.
bool KNLstV7::compare_at(const Cursor& c, int i, int* result) {
  Key k;
  if (!key_at(c, i, &k)) return false;
  if (by_name_)
    *result = knlst_compare_names(name_key_.data(), name_key_.size(),
                                  reinterpret_cast<const char*>(k.bytes), k.size, true);
  else
    *result = ftn_addr::compare(address_key_, key_address(k.bytes, k.size));
  return true;
}

bool KNLstV7::equal_at(const Cursor& c) {
  int r = 1;
  return compare_at(c, c.index, &r) && r == 0;
}

bool KNLstV7::move_next(Cursor& c) {
  if (c.index == 0) return false;
  if (c.index < c.count) {
    ++c.index;
    return true;
  }
  // The links are followed in a copy, so c keeps its old position whenever the step fails.
  Cursor n = c;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    int64_t link = get_le32s(data_of(n) + 8);
    // A link to the block itself would hand back the same references.
    if (link == 0 || link == n.block || !walk_on(n.block, link, true) || !read_block(link, n) ||
        !n.leaf)
      return false;
    if (n.count > 0) {
      n.index = 1;
      c = n;
      return true;
    }
  }
  return false;
}

bool KNLstV7::move_prev(Cursor& c) {
  if (c.index == 0) return false;
  if (c.index > 1) {
    --c.index;
    return true;
  }
  Cursor n = c;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    int64_t link = get_le32s(data_of(n) + 4);
    if (link == 0 || link == n.block || !walk_on(n.block, link, false) || !read_block(link, n) ||
        !n.leaf)
      return false;
    if (n.count > 0) {
      // Coming from the right, the nearest reference is the leaf's last one.
      n.index = n.count;
      c = n;
      return true;
    }
  }
  return false;
}

// Places are relative: the first leaf has place 0, those after it 1, 2 and so on, those before it
// -1, -2.
void KNLstV7::start_walk(int64_t block) {
  walk_.clear();
  walk_[block] = 0;
  walk_first_ = walk_last_ = 0;
}

bool KNLstV7::walk_on(int64_t from, int64_t to, bool forward) {
  auto at = walk_.find(from);
  if (at == walk_.end()) {
    start_walk(from);
    at = walk_.find(from);
  }
  const int64_t place = at->second + (forward ? 1 : -1);
  auto seen = walk_.find(to);
  // After a walk from leaf 7 to leaf 9 (places 0 and 1), a forward link from 9 to 7 would need
  // place 2 and is refused, while the back link needs place 0 and passes.
  if (seen != walk_.end()) return seen->second == place;
  // A leaf not passed yet lies only beyond the ends of the walk.
  if (place == walk_last_ + 1)
    walk_last_ = place;
  else if (place == walk_first_ - 1)
    walk_first_ = place;
  else
    return false;
  walk_[to] = place;
  return true;
}

// Returning 0 still makes a neighbour of the key current. With -1 the current entry and found_
// stay as they were.
int KNLstV7::locate() {
  if (!open_) return -1;
  Cursor c;
  if (!read_block(tree().root, c)) return -1;
  int64_t path[kMaxLevels];
  int depth = 0;
  int u = 0;  // the last comparison in the last inner block
  while (!c.leaf) {
    if (c.count == 0) return -1;
    // An inner block has one child more than references; the extra one, in its head, holds the
    // keys below the first reference. With references D, M and T, key P stops at T and goes to M's
    // child, B goes to the head's child, and Z, which stops nowhere, to T's.
    int stop = 0, r = 0;
    for (int i = 1; i <= c.count; ++i) {
      if (!compare_at(c, i, &r)) return -1;
      if (r <= 0) {
        stop = i;
        break;
      }
    }
    u = r;
    // A key equal to a reference lies in that reference's child, the first
    // one's too: its first key is the reference's key.
    int32_t child = stop == 0    ? child_at(c, c.count)
                    : r == 0     ? child_at(c, stop)
                    : stop == 1  ? get_le32s(data_of(c))
                                 : child_at(c, stop - 1);
    // The depth test right after this store keeps the next one inside path.
    path[depth++] = c.block;
    if (depth >= kMaxLevels) return -1;
    for (int i = 0; i < depth; ++i)
      if (path[i] == child) return -1;  // a child pointing back up the tree
    if (!read_block(child, c)) return -1;
  }
  if (c.count == 0) return -1;
  // Must come before the steps below, which check their links against the walk from this leaf.
  start_walk(c.block);
  int r = 0, p = u;
  // A key beyond the whole leaf stays on its last reference.
  int stop = c.count;
  bool found = false;
  for (int i = 1; i <= c.count; ++i) {
    int cmp = 0;
    if (!compare_at(c, i, &cmp)) return -1;
    p = i == 1 ? u : r;
    r = cmp;
    if (r <= 0) {
      stop = i;
      found = r == 0;
      break;
    }
  }
  c.index = stop;
  if (found) {
    // No index of this size can hold more references, so this bounds the steps back through equal
    // keys, which may reach into earlier leaves.
    uint64_t limit = static_cast<uint64_t>(tree().block_count) * ((kBlock - kHead) / kLeafRef);
    // Forward once is back to where the last step back began: kept, not
    // walked again.
    Cursor back = c, kept = c;
    first_of_equals([&] { return kept = back, move_prev(back); },
                    [&] { return back = kept, true; }, [&] { return equal_at(back); }, limit);
    c = back;
  } else if (p > 0 && r < 0) {
    // The key lies between two neighbours, and the one with the greater closeness is taken. When
    // there is no earlier leaf, move_prev() leaves c here.
    if (knlst_closeness(r) < knlst_closeness(p)) move_prev(c);
  } else if (knlst_closeness(r) < knlst_closeness(u)) {
    move_next(c);
  }
  if (!take(c)) return -1;
  found_ = found;
  return found ? 1 : 0;
}

bool KNLstV7::take(const Cursor& c) {
  Key k;
  if (!key_at(c, c.index, &k)) return false;
  cur_ = c;
  // The key is copied before load_entry() runs, since k points into a cached block and
  // load_entry() works from last_key_ and cur_.
  last_key_.assign(reinterpret_cast<const char*>(k.bytes), k.size < kMaxKey ? k.size : kMaxKey);
  load_entry();
  return true;
}

// The name or address from the key goes in first, so an entry whose record cannot be read still
// has that much.
void KNLstV7::load_entry() {
  entry_ = KNLstEntry();
  const uint8_t* ref = data_of(cur_) + kHead + (cur_.index - 1) * kLeafRef;
  uint32_t offset = get_le32(ref + 4);
  if (by_name_)
    knlst_set(entry_.sysop, proper(name_first_last(last_key_.c_str())));
  else
    entry_.set_address(key_address(reinterpret_cast<const uint8_t*>(last_key_.data()),
                                   last_key_.size()));
  // The fixed part, the longest phone and password and the packed names the
  // reader keeps, in one read.
  uint8_t rec[kFixed + 255 + 255 + kMaxPacked];
  // A record near the end of the file gives fewer bytes than asked for; got limits what is taken
  // from rec below.
  const size_t got = dat_.read_some(offset, rec, sizeof rec);
  if (got < kFixed) return;
  const uint8_t* fixed = rec;
  const uint16_t node_flags = get_le16(fixed + 12);
  const size_t phone_len = fixed[15], password_len = fixed[16];
  const size_t system_len = fixed[17], sysop_len = fixed[18], location_len = fixed[19];
  const size_t packed_len = fixed[20];
  ftn_addr a;
  // The point counts only when flag 0x1000 is set; otherwise the bytes at 6 are ignored.
  a.set(get_le16s(fixed), get_le16s(fixed + 2), get_le16s(fixed + 4),
        (node_flags & 0x1000) ? get_le16s(fixed + 6) : 0);
  entry_.set_address(a);
  // The first bit that matches wins: a record with both 8 and 2 set is a "Zone".
  knlst_set(entry_.status, (node_flags & 8)   ? "Zone"
                           : (node_flags & 4) ? "Region"
                           : (node_flags & 2) ? "Host"
                           : (node_flags & 1) ? "Hub"
                                              : "");
  knlst_set(entry_.flags, (node_flags & 0x10) ? "CM" : "");
  // A stored 32 becomes "9600".
  knlst_set(entry_.baud, std::to_string(static_cast<unsigned>(fixed[21]) * 300u));
  auto bytes = [&](size_t at, size_t n) {  // what the record holds of [at, at + n)
    return at >= got ? std::string() : std::string(reinterpret_cast<const char*>(rec + at),
                                                   std::min(n, got - at));
  };
  knlst_set(entry_.phone, bytes(kFixed, std::min<size_t>(phone_len, 39)));
  // The names follow the whole stored phone and the password, however much
  // of the phone is kept.
  std::string packed = bytes(kFixed + phone_len + password_len, std::min(packed_len, kMaxPacked));
  std::string text = V7Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  if (text.size() > kMaxText) text.resize(kMaxText);
  // substr() throws when its start lies past the end, which the lengths in a damaged record could
  // cause.
  auto part = [&text](size_t at, size_t len) {
    return at >= text.size() ? std::string() : text.substr(at, len);
  };
  // The three names are one run of text without separators: lengths 10 and 8 put the sysop at 10
  // and the location at 18.
  knlst_set(entry_.system, proper(part(0, system_len)));
  if (!by_name_) knlst_set(entry_.sysop, proper(part(system_len, sysop_len)));
  knlst_set(entry_.location, proper(part(system_len + sysop_len, location_len)));
}

// A miss and a failure both return 0, though after a miss a neighbouring entry is current.
int32_t KNLstV7::search() { return locate() == 1 ? 1 : 0; }

int32_t KNLstV7::find_name(const char* name) {
  by_name_ = 1;
  std::string s(strskipws(name));
  for (char& ch : s)
    if (ch == '.') ch = ' ';
  s = name_last_first(s.c_str());
  name_key_ = proper(s).substr(0, 79);
  return search();
}

int32_t KNLstV7::find_address(const ftn_addr& address) {
  by_name_ = 0;
  address_key_ = address;
  return search();
}

int32_t KNLstV7::first() {
  name_key_.clear();
  address_key_.reset();
  // The lowest key is seldom in the index itself, so landing on a neighbour counts as success too.
  return locate() >= 0;
}

int32_t KNLstV7::last() {
  name_key_.assign(79, static_cast<char>(0xFF));
  address_key_.set_all(static_cast<int16_t>(-1));
  return locate() >= 0;
}

int32_t KNLstV7::next() {
  if (!open_) return 0;
  Cursor c = cur_;
  if (!move_next(c) || !take(c)) return 0;
  // Lets a caller step through entries with the same key until found_ becomes 0.
  found_ = equal_at(cur_);
  return 1;
}

int32_t KNLstV7::previous() {
  if (!open_) return 0;
  Cursor c = cur_;
  if (!move_prev(c) || !take(c)) return 0;
  found_ = equal_at(cur_);
  return 1;
}

// There is one saved position; a second push replaces it.
void KNLstV7::push_state() {
  saved_block_ = cur_.block;
  saved_index_ = cur_.index;
  saved_by_name_ = by_name_;
}

int32_t KNLstV7::pop_state() {
  if (!open_ || saved_index_ == 0) return 0;
  // The mode is set before the block is read, because it decides which index the saved number
  // belongs to.
  by_name_ = saved_by_name_;
  Cursor c;
  if (!read_block(saved_block_, c) || !c.leaf || saved_index_ > c.count) return 0;
  c.index = saved_index_;
  if (!take(c)) return 0;
  start_walk(c.block);
  found_ = equal_at(cur_);
  return 1;
}
