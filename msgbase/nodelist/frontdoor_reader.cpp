/*
 * Looks up and walks nodelist entries in two B-tree files, one keyed by address and one by name,
 * and fills entry_ from whichever file holds the node's details. by_name_ selects the tree, the
 * block and entry sizes and the comparison, so the find calls set it before they search. A search
 * goes down from the root to set cur_, then load_entry() follows the entry's location into a text
 * list or FDNODE.FDA. Cursors hold block numbers and get the bytes through the blocks_ cache.
 * Until open() has succeeded, searches and moves fail.
 */
#include "msgbase/nodelist/frontdoor_reader.h"

#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/crc.h"
#include "foundation/util/strings.h"
#include "msgbase/nodelist/nodelist_line.h"

namespace {

// Both sizes are the 5 bytes before the entries plus 32 entries: 5 + 32 * 23 = 741 and 5 + 32 * 33
// = 1061.
constexpr int kAddressBlock = 741, kNameBlock = 1061;
constexpr int kAddressEntry = 23, kNameEntry = 33;
// The entry count is in byte 0 and the leftmost child's number in bytes 1-2, so entry 1 starts at
// byte 5.
constexpr int kEntryBase = 5;
constexpr int kHeader = 260;
constexpr uint32_t kInFda = 1u << 24, kInNetList = 1u << 28, kInPointList = 1u << 29;
constexpr int kFdaRecord = 178;

const char* status_text(uint8_t code) {
  switch (code) {
    case 1: return "Zone";
    case 2: return "Region";
    case 3: return "Host";
    case 4: return "Hub";
    case 5: return "Pvt";
    case 6: return "Hold";
    case 7: return "Down";
    case 9: return "Point";
    default: return "";
  }
}

const char* speed_text(uint8_t code) {
  switch (code) {
    case 2: return "300";
    case 4: return "1200";
    case 5: return "2400";
    case 6: return "4800";
    case 7: return "9600";
    case 10: return "7200";
    case 11: return "12000";
    case 12: return "14400";
    case 13: return "16800";
    case 14: return "19200";
    case 15: return "38400";
    case 16: return "57600";
    case 17: return "64000";
    case 18: return "76800";
    case 19: return "115200";
    default: return "";
  }
}

// The capability bits of FDNODE.FDA in the order their flags are listed.
struct Capability {
  int bit;
  const char* flag;
};
// The order of this table, not that of the bits, sets the order of the output: bits 1 and 14
// (value 16386) give "CM,V32". Bits without a row are ignored.
constexpr Capability kCapabilities[] = {
    {1, "CM"},    {2, "MO"},    {23, "LO"},   {14, "V32"},   {21, "V32B"},  {15, "V33"},
    {16, "V34"},  {17, "V42"},  {20, "V42B"}, {12, "MNP"},   {4, "H96"},    {3, "HST"},
    {13, "H14"},  {22, "H16"},  {6, "MAX"},   {5, "PEP"},    {24, "ZYX"},   {19, "XA"},
    {8, "XB"},    {18, "XC"},   {10, "XP"},   {9, "XR"},     {11, "XW"},    {7, "XX"},
    {28, "FAX"},  {25, "V110L"}, {26, "V110H"}, {27, "X75"},
};

std::string capability_flags(uint32_t bits) {
  std::string out;
  for (const Capability& c : kCapabilities) {
    if (!(bits & (1u << c.bit))) continue;
    if (!out.empty()) out += ',';
    out += c.flag;
  }
  return out;
}

// The index stores its addresses big-endian, though its block numbers and locations are
// little-endian.
ftn_addr be_address(const uint8_t* p) {
  ftn_addr a;
  a.set(static_cast<int16_t>(get_be16(p)), static_cast<int16_t>(get_be16(p + 2)),
        static_cast<int16_t>(get_be16(p + 4)), static_cast<int16_t>(get_be16(p + 6)));
  return a;
}

// A length-prefixed text of at most `max` characters.
std::string counted(const uint8_t* p, size_t max) {
  // The length byte is cut to the width of the field, so a damaged count cannot pull in the bytes
  // after it.
  size_t n = p[0] < max ? p[0] : max;
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// The extension the header names for the raw nodelist: at most three
// characters, up to a NUL.
std::string raw_extension(const uint8_t* p) {
  std::string ext;
  for (int i = 0; i < 3 && p[i] != 0; ++i) ext += static_cast<char>(p[i]);
  return ext;
}

}  // namespace

KNLstFD::KNLstFD() = default;

KNLstFD::~KNLstFD() { close(); }

int KNLstFD::block_size() const { return by_name_ ? kNameBlock : kAddressBlock; }
int KNLstFD::entry_size() const { return by_name_ ? kNameEntry : kAddressEntry; }

// Closing first means that a second open starts without cursors, trees or cached blocks of the
// earlier files. A required file that fails closes everything again, so a failed open leaves
// nothing half open. The results of opening the optional lists are ignored on purpose.
int32_t KNLstFD::open() {
  close();
  const std::string& dir = nodelist_path_;
  NodelistFile probe;
  im_names_ = probe.open(nodelist_file_path(dir, "IMNODE.CTL"));
  probe.close();
  uint8_t header[kHeader];
  if (!nodelist_.open(nodelist_file_path(dir, "NODELIST.FDX")) ||
      !nodelist_.read_at(0, header, kHeader)) {
    close();
    return 0;
  }
  std::string ext = raw_extension(header + 257);
  if (!ext.empty()) {
    raw_name_ = "NODELIST." + ext;
    raw_.open(nodelist_file_path(dir, raw_name_));
  }
  if (!userlist_.open(nodelist_file_path(dir, "USERLIST.FDX"))) {
    close();
    return 0;
  }
  // The headers are read once: a lookup is a new reader, and an index
  // rebuilt meanwhile is met at the next open.
  trees_[0] = {get_le16(header + 8), nodelist_.length() / kAddressBlock};
  uint8_t names[kHeader];
  // If this header cannot be read, the name tree keeps a block count of 0: read_block() then
  // refuses its blocks and name searches fail, while address searches still work. The division
  // leaves out a partial block at the end of the file.
  if (userlist_.read_at(0, names, kHeader))
    trees_[1] = {get_le16(names + 8), userlist_.length() / kNameBlock};
  net_list_.open(nodelist_file_path(dir, im_names_ ? "IMNET.PVT" : "FDNET.PVT"));
  point_list_.open(nodelist_file_path(dir, im_names_ ? "IMPOINT.PVT" : "FDPOINT.PVT"));
  open_ = 1;
  return 1;
}

// The cached blocks must go with the files: the cache knows a block only by index and number, and
// would serve old bytes after a reopen. Resetting the cursors sets their index to 0, which makes
// moves and pop_state() refuse.
int32_t KNLstFD::close() {
  nodelist_.close();
  raw_.close();
  net_list_.close();
  point_list_.close();
  userlist_.close();
  raw_name_.clear();
  blocks_.clear();
  cur_ = Cursor();
  saved_ = Cursor();
  trees_[0] = trees_[1] = Tree();
  location_ = 0;
  open_ = 0;
  return 0;
}

const char* KNLstFD::index_name() { return by_name_ ? "USERLIST.FDX" : "NODELIST.FDX"; }

// The bits are tested in the same order as in load_entry(), so the name matches the file that was
// read. The raw name's pointer holds only until raw_name_ changes at the next open() or close().
const char* KNLstFD::nodelist_name() {
  if (location_ & kInFda) return "FDNODE.FDA";
  if (location_ & kInNetList) return im_names_ ? "IMNET.PVT" : "FDNET.PVT";
  if (location_ & kInPointList) return im_names_ ? "IMPOINT.PVT" : "FDPOINT.PVT";
  return raw_name_.c_str();
}

// Changes c only on success, and then only its block and count; index and path are the caller's to
// set. Block 0 is the header, which lets a child number of 0 mean "no child". by_name_ serves as
// the cache tag that keeps equal block numbers of the two indexes apart.
bool KNLstFD::read_block(uint16_t n, Cursor& c) {
  if (n == 0 || n >= tree().block_count) return false;
  const uint8_t* block = blocks_.get(index_file(), by_name_, n, block_size(),
                                     static_cast<size_t>(block_size()));
  // A block holds 1 to 32 entries: with any other count it is damaged, and
  // its unused slots would come out as blank nodes.
  if (block == nullptr || block[0] == 0 || block[0] > kMaxEntries) return false;
  c.count = block[0];
  c.block = n;
  return true;
}

// Asks the cache each time, since another read may have pushed the block out. The block of zeros
// has no children, so a walk that meets it goes no deeper.
const uint8_t* KNLstFD::data_of(const Cursor& c) {
  static const uint8_t kNone[BlockCache::kMaxBlock] = {};
  const uint8_t* block = blocks_.get(index_file(), by_name_, c.block, block_size(),
                                     static_cast<size_t>(block_size()));
  return block ? block : kNone;
}

// i counts from 1: in the address index entry 32 starts at 5 + 31 * 23 = 718 and ends with the
// block at 741.
const uint8_t* KNLstFD::entry_at(const Cursor& c, int i) {
  return data_of(c) + kEntryBase + (i - 1) * entry_size();
}

uint16_t KNLstFD::child_right(const Cursor& c, int i) { return get_le16(entry_at(c, i) + 4); }

uint16_t KNLstFD::left_child(const Cursor& c) { return get_le16(data_of(c) + 1); }

bool KNLstFD::on_path(const Cursor& c, uint16_t block) const {
  if (block == c.block) return true;
  for (int i = 0; i < c.depth; ++i)
    if (c.path[static_cast<size_t>(i)].block == block) return true;
  return false;
}

bool KNLstFD::descend(Cursor& c, int slot, uint16_t child) {
  // A child that points back up the path would make the walk go round for
  // ever, and the path has room for eight levels only.
  if (c.depth >= kMaxDepth || on_path(c, child)) return false;
  // Recorded before the read, because read_block() overwrites c's block and count with the
  // child's. The record joins the path only after a good read, so a failed descent leaves c where
  // it was.
  PathRecord rec{c.block, child, c.count, slot};
  if (!read_block(child, c)) return false;
  c.path[static_cast<size_t>(c.depth++)] = rec;
  return true;
}

// The next entry in key order is the leftmost one below the right child; without such a child, the
// next in the block; at the block's end, the one after the slot an ancestor was left by. A failure
// can leave c partly moved, so callers pass a copy.
bool KNLstFD::move_next(Cursor& c) {
  if (c.index == 0) return false;
  if (uint16_t child = child_right(c, c.index)) {
    if (!descend(c, c.index, child)) return false;
    while (uint16_t left = left_child(c))
      if (!descend(c, 0, left)) return false;
    c.index = 1;
    return true;
  }
  if (c.index < c.count) {
    ++c.index;
    return true;
  }
  while (c.depth > 0) {
    PathRecord rec = c.path[static_cast<size_t>(--c.depth)];
    // Leaving by slot 2 of a block with 5 entries means entry 3 comes next; leaving by slot 5
    // means the block is used up and the climb goes on.
    if (rec.slot < rec.count) {
      if (!read_block(rec.block, c) || rec.slot + 1 > c.count) return false;
      c.index = rec.slot + 1;
      return true;
    }
  }
  return false;
}

// The mirror of move_next(): what precedes entry i lies below the right child of entry i - 1, or
// below the block's left child when i is 1. From there the rightmost entry is taken.
bool KNLstFD::move_prev(Cursor& c) {
  if (c.index == 0) return false;
  uint16_t child = c.index == 1 ? left_child(c) : child_right(c, c.index - 1);
  if (child) {
    if (!descend(c, c.index - 1, child)) return false;
    while (uint16_t right = child_right(c, c.count))
      if (!descend(c, c.count, right)) return false;
    c.index = c.count;
    return true;
  }
  if (c.index > 1) {
    --c.index;
    return true;
  }
  while (c.depth > 0) {
    PathRecord rec = c.path[static_cast<size_t>(--c.depth)];
    // A child right of entry 3 is preceded by entry 3 itself; slot 0 has no entry before it, so
    // the climb continues.
    if (rec.slot >= 1) {
      if (!read_block(rec.block, c) || rec.slot > c.count) return false;
      c.index = rec.slot;
      return true;
    }
  }
  return false;
}

int KNLstFD::compare_at(const Cursor& c) { return compare_entry(entry_at(c, c.index)); }

// Positive means that the key sorts after the entry, which sends locate() further right. In both
// indexes the key starts at byte 9, after the location and the right child.
int KNLstFD::compare_entry(const uint8_t* e) const {
  if (by_name_)
    return knlst_compare_names(name_key_, sizeof name_key_, reinterpret_cast<const char*>(e + 9),
                               sizeof name_key_, false);
  return ftn_addr::compare(address_key_, be_address(e + 9));
}

int KNLstFD::locate() {
  if (!open_) return -1;
  Cursor c;
  if (!read_block(tree().root, c)) return -1;
  bool found = false;
  for (;;) {
    // The block's bytes stay put until the next block is read.
    const uint8_t* block = data_of(c);
    // Starts as the left child, for a key below entry 1, and moves on with each smaller entry.
    // With the key between entries 2 and 3, the scan ends with slot 2, stop 3 and the right child
    // of entry 2.
    uint16_t next_child = get_le16(block + 1);
    int slot = 0, stop = c.count, r = 0, p = 0;
    for (int i = 1; i <= c.count; ++i) {
      const uint8_t* e = block + kEntryBase + (i - 1) * entry_size();
      // p keeps the result for the entry before the one r belongs to; the choice of the nearest
      // entry needs both.
      p = r;
      r = compare_entry(e);
      if (r > 0) {
        next_child = get_le16(e + 4);
        slot = i;
        continue;
      }
      found = r == 0;
      stop = i;
      slot = i - 1;
      break;
    }
    c.index = stop;
    if (found) break;
    if (next_child == 0 || !descend(c, slot, next_child)) {
      // The descent ends here: between the entry the scan stopped at and the
      // one before it, the one that agrees further with the key (on a tie,
      // the greater).
      if (r < 0 && p > 0 && knlst_closeness(p) > knlst_closeness(r) && c.index > 1) --c.index;
      break;
    }
  }
  if (found) {
    // No index can hold more entries than this, for example 10 blocks * 32 = 320, so it bounds the
    // steps back over equal keys.
    uint64_t limit = static_cast<uint64_t>(tree().block_count) * kMaxEntries;
    // Forward once is back to where the last step back began: kept, not
    // walked again. A step back that fails at the start of the index has
    // emptied the path on its way up: the position stays as it was.
    Cursor back = c, kept = c;
    first_of_equals([&] {
                      kept = back;
                      if (move_prev(back)) return true;
                      back = kept;
                      return false;
                    },
                    [&] { return back = kept, true; },
                    [&] { return compare_at(back) == 0; }, limit);
    c = back;
  }
  // Reached on a miss too: the nearest entry becomes the position and is loaded, and only found_
  // and the result tell the difference. When the root cannot be read, the old position stays.
  cur_ = c;
  found_ = found;
  load_entry();
  return found ? 1 : 0;
}

int32_t KNLstFD::search() { return locate() == 1 ? 1 : 0; }

int32_t KNLstFD::find_name(const char* name) {
  by_name_ = 1;
  // Outer blanks never count: "  John Doe " looks for DOE JOHN too.
  std::string s(strskipws(name));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Only the last word moves to the front: "John van Doe" becomes "DOE JOHN VAN". A single word
  // stays as it is.
  size_t blank = s.rfind(' ');
  if (blank != std::string::npos) s = s.substr(blank + 1) + " " + s.substr(0, blank);
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  // Filling with blanks first pads short names. The key has no closing NUL, so its size must go
  // along with it.
  std::memset(name_key_, ' ', sizeof name_key_);
  for (size_t i = 0; i < e - b && i < sizeof name_key_; ++i)
    name_key_[i] = static_cast<char>(ktr_detail::ascii_upper(static_cast<unsigned char>(s[b + i])));
  return search();
}

int32_t KNLstFD::find_address(const ftn_addr& address) {
  by_name_ = 0;
  address_key_ = address;
  return search();
}

int32_t KNLstFD::first() {
  std::memset(name_key_, ' ', sizeof name_key_);
  address_key_.reset();
  // The extreme key need not exist in the index; landing on the nearest entry counts as success.
  return locate() >= 0;
}

int32_t KNLstFD::last() {
  std::memset(name_key_, 0xFF, sizeof name_key_);
  address_key_.set_all(static_cast<int16_t>(-1));
  return locate() >= 0;
}

int32_t KNLstFD::next() {
  if (!open_) return 0;
  // The step is tried on a copy, so at the end of the index the current entry stays in place.
  // found_ is then set anew against the last key, which shows a caller when a run of equal keys is
  // over.
  Cursor c = cur_;
  if (!move_next(c)) return 0;
  cur_ = c;
  found_ = compare_at(cur_) == 0;
  load_entry();
  return 1;
}

int32_t KNLstFD::previous() {
  if (!open_) return 0;
  Cursor c = cur_;
  if (!move_prev(c)) return 0;
  cur_ = c;
  found_ = compare_at(cur_) == 0;
  load_entry();
  return 1;
}

// There is one saved position, so a second push replaces the first. The search key is not saved.
void KNLstFD::push_state() {
  saved_ = cur_;
  saved_by_name_ = by_name_;
}

int32_t KNLstFD::pop_state() {
  if (!open_ || saved_.index == 0) return 0;
  // The mode comes back before the read, since it decides which index the block number belongs to.
  // The index is checked against the count just read.
  by_name_ = saved_by_name_;
  Cursor c = saved_;
  if (!read_block(c.block, c) || c.index > c.count) return 0;
  cur_ = c;
  found_ = compare_at(cur_) == 0;
  load_entry();
  return 1;
}

void KNLstFD::load_entry() {
  const uint8_t* e = entry_at(cur_, cur_.index);
  location_ = get_le32(e);
  // A name entry has its address after the 15-byte name, at 9 + 15 = 24, and its status in the
  // last byte, 32.
  ftn_addr a = by_name_ ? be_address(e + 24) : be_address(e + 9);
  // Every text is cleared first, so a node that FDNODE.FDA or the lists do
  // not have never shows the previous node's sysop, phone or system.
  entry_.clear_texts();
  knlst_set(entry_.status, status_text(by_name_ ? e[32] : e[21]));
  entry_.set_address(a);
  if (location_ & kInFda) {
    load_from_fda(a);
    return;
  }
  NodelistFile& file = (location_ & kInNetList)     ? net_list_
                       : (location_ & kInPointList) ? point_list_
                                                    : raw_;
  // With the list bits removed the rest is a byte offset: 0x10000040 is offset 64 in the net list.
  load_from_text(file, location_ & ~(kInNetList | kInPointList));
}

// Scans the file from its start, 64 records at a time, and takes the first record with this
// address whose leading four bytes are zero. Without a match, the status and address from the
// index remain and the other texts stay empty.
void KNLstFD::load_from_fda(const ftn_addr& a) {
  NodelistFile fda;
  if (!fda.open(nodelist_file_path(nodelist_path_, "FDNODE.FDA"))) return;
  constexpr int kBatch = 64;
  uint8_t buf[kFdaRecord * kBatch];
  for (int64_t at = 0;; at += sizeof buf) {
    size_t n = fda.read_some(at, buf, sizeof buf) / kFdaRecord;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* r = buf + i * kFdaRecord;
      ftn_addr ra;
      ra.set(get_le16s(r + 9), get_le16s(r + 7), get_le16s(r + 5), get_le16s(r + 11));
      if (get_le32(r) != 0 || !(ra == a)) continue;
      knlst_set(entry_.status, status_text(r[4]));
      // Each text takes a length byte plus its maximum, which gives the next offset: 24 + 1 + 30 =
      // 55, 55 + 1 + 40 = 96, 96 + 1 + 40 = 137.
      knlst_set(entry_.system, counted(r + 24, 30));
      knlst_set(entry_.phone, counted(r + 55, 40));
      knlst_set(entry_.location, counted(r + 96, 40));
      knlst_set(entry_.sysop, counted(r + 137, 36));
      knlst_set(entry_.baud, speed_text(r[23]));
      knlst_set(entry_.flags, capability_flags(get_le32(r + 19)));
      return;
    }
    // A batch that is not full means the end of the file.
    if (n < kBatch) return;
  }
}

void KNLstFD::load_from_text(NodelistFile& file, uint32_t offset) {
  char buf[kNodelistLineRead];
  size_t n = file.read_some(offset, buf, sizeof buf);
  std::string text = nodelist_line_text(buf, n);
  NodelistFields fields(text);
  nodelist_take_node_fields(fields, entry_, false);
}
