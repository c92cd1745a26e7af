// Grp: named groups of settings selected by echo-id patterns.
#ifndef KTR_FOUNDATION_UTIL_GRP_H
#define KTR_FOUNDATION_UTIL_GRP_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/util/store_io.h"

class kfile;

// Named groups of settings. Each group has member name patterns (its own name
// is always the first) and, for each of a fixed number of item types, a list
// of data items. The item bytes are written to a file as they are added (the
// compiled configuration's item file) and read back from it on demand; the
// table itself keeps only where each item lies.
//
// Usage: while compiling, add_group / add_member / add_item, then prepare()
// and save(). At run time load(), set_file() on the item file, select() by an
// area's echo id, then get_item().
//
// The Grp owns its tables; the kfile given to set_file() belongs to the
// caller and must stay alive (and open) while items are added or read.
class Grp {
 public:
  // `types`: item types per group; `name_size`: bytes of a stored name entry
  // (names keep at most name_size - 1 characters). Both at least 1.
  Grp(uint32_t types, uint32_t name_size);
  Grp(const Grp&) = delete;
  Grp& operator=(const Grp&) = delete;

  // Exchanges the whole state of two tables (with their item files); both
  // must have the same types and name size.
  void swap(Grp& other) noexcept;

  // Where item bytes go to and come from; null detaches.
  void set_file(kfile* f) { file_ = f; }
  // The item file set last (null: none, so no item can be read).
  kfile* file() const { return file_; }

  // Appends a name entry (cut to name_size - 1 characters). Returns its index.
  int32_t add_name(const char* text);
  // Makes name `name_index` a member pattern of the newest group. Returns
  // false (and adds nothing) when there is no group or no such name.
  bool add_member_index(int32_t name_index);
  // add_name, then add_member_index.
  bool add_member(const char* pattern);
  // Starts a new group with T empty item lists; its name is its first member
  // pattern. Returns the group's index.
  int32_t add_group(const char* name);

  // Records an item of `type` for the newest group at the running file offset
  // and writes its bytes to the file when one is set. Returns false, adding
  // nothing, when there is no group, the type is out of range, or the bytes
  // could not be fully written.
  bool add_item(uint32_t type, const void* bytes, uint32_t size);

  // Orders the items by group, type and file offset and records where each
  // group's items of each type begin. Run after the last add_item.
  void prepare();

  // Makes current the group of the first member, in the order of adding,
  // whose pattern matches `name` (wildcards '*' and '?', ASCII case ignored).
  // Returns the matching pattern, or null (and no group is current).
  const char* select(const char* name);

  // The number of items of `type` in the current group, -1 when no group is
  // current (0 for a type out of range). When there are items and `buffer`
  // is not null, reads item `n` (-1: one chosen at random) from the file into
  // `buffer`, at most `size` bytes; a longer item logs a warning with the
  // excess and delivers its first `size` bytes. An `n` beyond the items, a
  // missing file or a failed read leaves the buffer alone.
  int32_t get_item(uint32_t type, void* buffer, size_t size, int32_t n);

  // Writes the table in its stored form (little-endian): int32 name, member,
  // group and item counts; the name entries; members (name, group); group
  // name indexes; cells (count, first item) for every group and type; items
  // (group, type, file offset, size). True when all of it was written.
  bool save(kfile& f) const;
  // Reads what save() wrote for the same types and name size. Every count,
  // index and cell is checked against the others; on anything but ok the
  // table is left as it was.
  load_result load(kfile& f);

  uint32_t types() const { return types_; }
  uint32_t name_size() const { return name_size_; }
  int32_t group_count() const { return static_cast<int32_t>(group_names_.size()); }
  int32_t member_count() const { return static_cast<int32_t>(members_.size()); }
  int32_t name_count() const { return static_cast<int32_t>(names_.size() / name_size_); }
  int32_t item_count() const { return static_cast<int32_t>(items_.size()); }
  // The current group, -1 for none.
  int32_t current_group() const { return current_; }
  // The name of group `g`, or null.
  const char* group_name(int32_t g) const;
  // The item number get_item chose last.
  int32_t last_chosen() const { return last_chosen_; }

 private:
  struct Member {
    int32_t name;
    int32_t group;
  };
  struct Cell {
    int32_t count;
    int32_t first;
  };
  struct Item {
    int32_t group;
    int32_t type;
    int32_t offset;
    int32_t size;
  };

  const char* name_at(int32_t i) const;
  load_result check_loaded(const std::vector<Member>& members, const std::vector<int32_t>& groups,
                           const std::vector<Cell>& cells, const std::vector<Item>& items,
                           int32_t name_count) const;

  uint32_t types_;
  uint32_t name_size_;
  std::vector<char> names_;  // name_size_ bytes per entry
  std::vector<Member> members_;
  std::vector<int32_t> group_names_;
  int32_t current_ = -1;
  int32_t matched_name_ = -1;  // the pattern select() matched last
  std::vector<Cell> cells_;  // group * types_ + type
  std::vector<Item> items_;
  int32_t last_chosen_ = 0;
  kfile* file_ = nullptr;
  int64_t offset_ = 0;  // item bytes written so far
};

#endif  // KTR_FOUNDATION_UTIL_GRP_H
