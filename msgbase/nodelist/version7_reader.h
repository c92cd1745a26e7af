// KNLstV7: the reader of the Version 7 nodelist index, in the nodelist
// directory:
//   NODEX.NDX  by address: a tree of blocks whose leaves are linked;
//   SYSOP.NDX  by sysop name ("Doe, John"), the same kind of tree;
//   NODEX.DAT  one packed record per node.
// Block 0 of an index is the control block (uint16 block size, uint32 root
// block); every other block is read as 512 bytes: int32 first child (-1 in a
// leaf), int32 previous and next leaf (0 none), int16 reference count, then
// the references (inner: key offset, key length, 4 unused bytes, child;
// leaf: key offset, key length, offset of the record in NODEX.DAT). A key
// of an address is zone, net, node and, when 8 bytes long, point.
//
// The control blocks and the blocks read stay with the reader until close():
// an index rebuilt while a reader is open is met at its next open().
//
// The trees are read defensively: counts, key offsets and key lengths are
// held to the 512-byte block, a block size of 0 is refused, and neither a
// child that points back up the path nor a leaf link that points to its own
// block can keep a search or a step going. Nor can leaf links that form a
// ring keep a walk going: the leaves a walk has passed (since the search,
// first, last or pop that began it) are kept in their order, and a link
// that leads to one of them out of that order ends the walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "msgbase/nodelist/block_cache.h"
#include "msgbase/nodelist/knlst.h"
#include "msgbase/nodelist/nodelist_file.h"

// The packed names of a NODEX.DAT record as text: each little-endian uint16
// gives three characters, its base-40 digits from the most significant, over
// the 39 characters " EANROSTILCHBDMUGPKYWFVJXZQ-'0123456789"; digit 39 and
// the top digit of values from 64000 on, which name no character, give '?'.
// An odd last byte is ignored.
std::string V7Unpack(const uint8_t* packed, size_t n);

class KNLstV7 : public KNLst {
 public:
  KNLstV7();
  ~KNLstV7() override;

  int32_t search() override;
  // NODEX.NDX, SYSOP.NDX and NODEX.DAT are all required.
  int32_t open() override;
  int32_t close() override;
  // '.' becomes a blank, the last word comes first followed by a comma and a
  // blank, proper-cased: "J.Doe" looks for "Doe, J".
  int32_t find_name(const char* name) override;
  int32_t find_address(const ftn_addr& address) override;
  int32_t previous() override;
  int32_t next() override;
  // Search with the lowest / highest key of the mode (the empty name or
  // 0:0/0.0; 79 bytes 0xFF or 65535 in every part), which stays the key.
  int32_t first() override;
  int32_t last() override;
  void push_state() override;
  int32_t pop_state() override;
  // "SYSOP.NDX" in name mode, else "NODEX.NDX".
  const char* index_name() override;
  const char* nodelist_name() override { return nullptr; }

  static constexpr int kBlock = 512;

 private:
  static constexpr int kHead = 16;
  static constexpr int kMaxLevels = 32;

  // A position: the block's bytes are in blocks_.
  struct Cursor {
    int64_t block = 0;
    int index = 0;  // 1-based reference; 0 none
    int count = 0;
    bool leaf = false;
  };
  // A reference's key, checked to lie inside its block.
  struct Key {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
  };

  // What the control block of an index says, read at open.
  struct Tree {
    uint16_t block_size = 0;  // 0: the index cannot be used
    uint32_t root = 0;
    int64_t block_count = 0;
  };

  NodelistFile& index_file() { return by_name_ ? sysop_ : nodex_; }
  const Tree& tree() const { return trees_[by_name_ ? 1 : 0]; }
  static Tree read_control(NodelistFile& f);
  // Reads block n into c (count held to what fits); false when it cannot be
  // read whole or lies outside the file.
  bool read_block(int64_t n, Cursor& c);
  // The bytes of c's block (zeros when it can no longer be read); valid
  // until the next block is read.
  const uint8_t* data_of(const Cursor& c);
  bool key_at(const Cursor& c, int i, Key* key);
  int32_t child_at(const Cursor& c, int i);
  // Compares the key with reference i of c: false when the reference is
  // damaged.
  bool compare_at(const Cursor& c, int i, int* result);
  bool equal_at(const Cursor& c);
  bool move_next(Cursor& c);
  bool move_prev(Cursor& c);
  // Begins a new walk at leaf `block`.
  void start_walk(int64_t block);
  // Whether the link from leaf `from` to leaf `to` (forward or back) goes on
  // with the walk: to a leaf not passed yet beyond its end, or to the one
  // passed next to `from` in that direction. Records the new leaf.
  bool walk_on(int64_t from, int64_t to, bool forward);
  // The search: -1 when nothing could be positioned, else 1 found / 0 not.
  int locate();
  // Makes c current (its key read) and loads the entry; false (nothing
  // changed) when its key is damaged.
  bool take(const Cursor& c);
  void load_entry();

  NodelistFile nodex_, sysop_, dat_;
  BlockCache blocks_;
  Tree trees_[2];  // NODEX.NDX, SYSOP.NDX
  Cursor cur_;
  // The leaves of the walk: each one's place, the first and last places.
  std::unordered_map<int64_t, int64_t> walk_;
  int64_t walk_first_ = 0, walk_last_ = 0;
  int64_t saved_block_ = 0;
  int saved_index_ = 0;
  bool saved_by_name_ = false;
  std::string last_key_;  // the key of the current reference, at most 159 bytes
  std::string name_key_;
  ftn_addr address_key_;
};
