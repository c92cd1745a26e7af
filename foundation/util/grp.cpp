/*
 * Keeps a table of pattern-selected groups in flat arrays that refer to one another by index,
 * while the item bytes lie in a separate file. Building appends names, members, groups and items,
 * each new member or item going to the newest group, and prepare() then sorts the items so that a
 * cell can describe its items as one run. Lookup goes from select(), which sets the current group,
 * to get_item(), which finds the item through its cell and reads the bytes. load() checks the
 * stored tables before they replace the present ones.
 */
#include "foundation/util/grp.h"

#include <utility>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/wildcard.h"

Grp::Grp(uint32_t types, uint32_t name_size) : types_(types), name_size_(name_size) {
  assert(types >= 1 && name_size >= 1);
}

// The pointer leads into names_, so it must not be kept across add_name(), which may move the
// table, or load(), which replaces it.
const char* Grp::name_at(int32_t i) const {
  if (i < 0 || i >= name_count()) return nullptr;
  return names_.data() + static_cast<size_t>(i) * name_size_;
}

const char* Grp::group_name(int32_t g) const {
  if (g < 0 || g >= group_count()) return nullptr;
  return name_at(group_names_[static_cast<size_t>(g)]);
}

// Equal texts are not merged: each call appends an entry, and a null text becomes an empty one.
// With name_size_ 5, "ABCDEFG" is kept as "ABCD" and a NUL.
int32_t Grp::add_name(const char* text) {
  if (text == nullptr) text = "";
  const int32_t index = name_count();
  const size_t at = names_.size();
  // The text may be one of the stored names, which the growth below moves.
  const std::string name(text, std::min<size_t>(std::strlen(text), name_size_ - 1));
  // The zero fill supplies the terminator and the padding, so only the characters need copying.
  names_.resize(at + name_size_, '\0');
  std::memcpy(names_.data() + at, name.data(), name.size());
  return index;
}

bool Grp::add_member_index(int32_t name_index) {
  if (group_names_.empty() || name_index < 0 || name_index >= name_count()) return false;
  members_.push_back({name_index, group_count() - 1});
  return true;
}

bool Grp::add_member(const char* pattern) {
  if (group_names_.empty()) return false;
  return add_member_index(add_name(pattern));
}

int32_t Grp::add_group(const char* name) {
  const int32_t name_index = add_name(name);
  group_names_.push_back(name_index);
  // cells_ grows by one row of types_ cells in step with group_names_, which keeps group * types_
  // + type a valid index. A first of -1 marks a cell that prepare() has not filled.
  cells_.resize(cells_.size() + types_, Cell{0, -1});
  add_member_index(name_index);
  return group_count() - 1;
}

namespace {

// Writes at the file's present position without seeking, so that position must equal offset_ for
// the recorded offsets to find the bytes again.
bool write_item(kfile& f, const void* bytes, uint32_t size) {
  if (size == 0) return true;
  if (f.stream() != nullptr) return f.fwrite(bytes, 1, size) == size;
  return f.write(bytes, size) == static_cast<int32_t>(size);
}

bool read_item(kfile& f, int64_t offset, void* buffer, size_t size) {
  if (f.stream() != nullptr) {
    if (f.fseek(offset, SEEK_SET) != 0) return false;
    return f.fread(buffer, 1, size) == size;
  }
  if (f.lseek(offset, SEEK_SET) != offset) return false;
  return f.read(buffer, static_cast<uint32_t>(size)) == static_cast<int32_t>(size);
}

}  // namespace

bool Grp::add_item(uint32_t type, const void* bytes, uint32_t size) {
  if (group_names_.empty() || type >= types_ || (size > 0 && bytes == nullptr)) return false;
  // Offsets and sizes are stored as int32.
  if (offset_ + size > INT32_MAX) return false;
  // The write comes before the tables change, so a failure records no item and leaves offset_ as
  // it was.
  if (file_ != nullptr && !write_item(*file_, bytes, size)) return false;
  const int32_t g = group_count() - 1;
  items_.push_back({g, static_cast<int32_t>(type), static_cast<int32_t>(offset_), static_cast<int32_t>(size)});
  offset_ += size;
  ++cells_[static_cast<size_t>(g) * types_ + type].count;
  return true;
}

void Grp::prepare() {
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.type != b.type) return a.type < b.type;
    return a.offset < b.offset;
  });
  // Only the first item of a run sets its cell. Sorted items with group/type 0/0, 0/0, 0/2, 1/1
  // give those three cells a first of 0, 2 and 3; cells without items are not touched.
  int32_t group = -1, type = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (it.group != group || it.type != type) {
      group = it.group;
      type = it.type;
      cells_[static_cast<size_t>(group) * types_ + static_cast<size_t>(type)].first = static_cast<int32_t>(i);
    }
  }
}

const char* Grp::select(const char* name) {
  if (name != nullptr) {
    // The earliest added match wins, so narrow patterns must be added before broad ones: with
    // "NET*" in group 0 and "NET.C" in group 1, the name "NET.C" selects group 0.
    for (const Member& m : members_) {
      if (strwildmatch(name, name_at(m.name))) {
        current_ = m.group;
        matched_name_ = m.name;
        return name_at(m.name);
      }
    }
  }
  current_ = -1;
  matched_name_ = -1;
  return nullptr;
}

int32_t Grp::get_item(uint32_t type, void* buffer, size_t size, int32_t n) {
  if (current_ < 0) return -1;
  if (type >= types_) return 0;
  // With three types, group 1 and type 2 lead to cell 1 * 3 + 2 = 5.
  const Cell& cell = cells_[static_cast<size_t>(current_) * types_ + type];
  // An empty cell must leave here, since the random choice below takes a remainder by the count.
  if (cell.count == 0) return 0;
  if (n == -1) n = std::rand() % cell.count;
  // Stored before the range check, so last_chosen() can report a number that names no item.
  last_chosen_ = n;
  // A cell that was never prepared, or a number beyond its items, names no
  // item; nothing is read.
  if (n < 0 || n >= cell.count || cell.first < 0 || cell.first + n >= item_count()) return cell.count;
  const Item& item = items_[static_cast<size_t>(cell.first + n)];
  size_t want = static_cast<size_t>(item.size);
  if (want > size) {
    LOG.printf("! Warning: %u bytes overflow in group %s, item type %u", static_cast<unsigned>(want - size),
               matched_name_ >= 0 ? name_at(matched_name_) : "", type);
    want = size;
  }
  if (buffer != nullptr && want > 0 && file_ != nullptr) read_item(*file_, item.offset, buffer, want);
  return cell.count;
}

bool Grp::save(kfile& f) const {
  bool ok = store_write_i32(f, name_count()) && store_write_i32(f, member_count()) &&
            store_write_i32(f, group_count()) && store_write_i32(f, item_count()) &&
            store_write_bytes(f, names_.data(), names_.size());
  std::vector<char> buf;
  auto put = [&buf](int32_t v) {
    const size_t at = buf.size();
    buf.resize(at + 4);
    store_put_i32(buf.data() + at, v);
  };
  // The order of these loops and of the fields in them is the stored format; load() takes the
  // values back in the same sequence.
  for (const Member& m : members_) put(m.name), put(m.group);
  for (int32_t g : group_names_) put(g);
  for (const Cell& c : cells_) put(c.count), put(c.first);
  for (const Item& i : items_) put(i.group), put(i.type), put(i.offset), put(i.size);
  return ok && store_write_bytes(f, buf.data(), buf.size());
}

load_result Grp::check_loaded(const std::vector<Member>& members, const std::vector<int32_t>& groups,
                              const std::vector<Cell>& cells, const std::vector<Item>& items,
                              int32_t name_count) const {
  const int32_t group_count = static_cast<int32_t>(groups.size());
  const int32_t item_count = static_cast<int32_t>(items.size());
  for (const Member& m : members)
    if (m.name < 0 || m.name >= name_count || m.group < 0 || m.group >= group_count) return load_result::damaged;
  for (int32_t g : groups)
    if (g < 0 || g >= name_count) return load_result::damaged;
  for (const Item& it : items)
    if (it.group < 0 || it.group >= group_count || it.type < 0 || static_cast<uint32_t>(it.type) >= types_ ||
        it.offset < 0 || it.size < 0 || static_cast<int64_t>(it.offset) + it.size > INT32_MAX)
      return load_result::damaged;
  // Each cell's items must be exactly the run of its group and type.
  for (size_t c = 0; c < cells.size(); ++c) {
    const Cell& cell = cells[c];
    if (cell.count < 0) return load_result::damaged;
    // An empty cell's first is not checked, because add_group() leaves it at -1.
    if (cell.count == 0) continue;
    // Subtracting avoids the overflow that first + count could cause. With 10 items and a count of
    // 4, first may be 6 at most.
    if (cell.first < 0 || cell.first > item_count - cell.count) return load_result::damaged;
    const int32_t g = static_cast<int32_t>(c / types_);
    const int32_t t = static_cast<int32_t>(c % types_);
    for (int32_t i = cell.first; i < cell.first + cell.count; ++i)
      if (items[static_cast<size_t>(i)].group != g || items[static_cast<size_t>(i)].type != t)
        return load_result::damaged;
  }
  return load_result::ok;
}

load_result Grp::load(kfile& f) {
  int32_t counts[4] = {0, 0, 0, 0};  // names, members, groups, items
  for (int32_t& c : counts) {
    const load_result r = store_read_i32(f, c);
    if (r != load_result::ok) return r;
    if (c < 0) return load_result::damaged;
  }
  // Sizes are worked out in 64 bits before anything is allocated. Two members, one group of three
  // types and four items need 16 + 4 + 24 + 64 = 108 bytes after the names. An excessive cell
  // count is refused by its own test, whatever the sum came to.
  const uint64_t cells = static_cast<uint64_t>(counts[2]) * types_;
  const uint64_t name_bytes = static_cast<uint64_t>(counts[0]) * name_size_;
  const uint64_t rest_bytes = static_cast<uint64_t>(counts[1]) * 8 + static_cast<uint64_t>(counts[2]) * 4 +
                              cells * 8 + static_cast<uint64_t>(counts[3]) * 16;
  if (cells > INT32_MAX || name_bytes > INT32_MAX || rest_bytes > INT32_MAX) return load_result::damaged;

  std::vector<char> names, rest;
  load_result r = store_read_bytes(f, names, name_bytes);
  if (r == load_result::ok) r = store_read_bytes(f, rest, rest_bytes);
  if (r != load_result::ok) return r;
  // The last byte of each entry must be NUL, or reading a name as text would run on into the next
  // entry.
  for (int32_t i = 0; i < counts[0]; ++i)
    if (names[static_cast<size_t>(i + 1) * name_size_ - 1] != '\0') return load_result::damaged;

  const char* p = rest.data();
  auto next = [&p]() {
    const int32_t v = store_get_i32(p);
    p += 4;
    return v;
  };
  std::vector<Member> members(static_cast<size_t>(counts[1]));
  for (Member& m : members) m.name = next(), m.group = next();
  std::vector<int32_t> groups(static_cast<size_t>(counts[2]));
  for (int32_t& g : groups) g = next();
  std::vector<Cell> cellv(static_cast<size_t>(cells));
  for (Cell& c : cellv) c.count = next(), c.first = next();
  std::vector<Item> items(static_cast<size_t>(counts[3]));
  for (Item& i : items) i.group = next(), i.type = next(), i.offset = next(), i.size = next();

  r = check_loaded(members, groups, cellv, items, counts[0]);
  if (r != load_result::ok) return r;

  // The tables are replaced together only after the last check. file_ stays as set, but the
  // current group is dropped because its index belonged to the old tables.
  names_ = std::move(names);
  members_ = std::move(members);
  group_names_ = std::move(groups);
  cells_ = std::move(cellv);
  items_ = std::move(items);
  current_ = -1;
  matched_name_ = -1;
  offset_ = 0;
  // Resumes the running offset at the furthest item end: an item at offset 10 with size 6 gives at
  // least 16.
  for (const Item& i : items_) offset_ = std::max<int64_t>(offset_, int64_t{i.offset} + i.size);
  return load_result::ok;
}

// The item file and running offset move with the tables, since the stored offsets refer to that
// file.
void Grp::swap(Grp& other) noexcept {
  std::swap(types_, other.types_);
  std::swap(name_size_, other.name_size_);
  names_.swap(other.names_);
  members_.swap(other.members_);
  group_names_.swap(other.group_names_);
  std::swap(current_, other.current_);
  std::swap(matched_name_, other.matched_name_);
  cells_.swap(other.cells_);
  items_.swap(other.items_);
  std::swap(last_chosen_, other.last_chosen_);
  std::swap(file_, other.file_);
  std::swap(offset_, other.offset_);
}
