// KNLstFD: the reader of the FrontDoor mailer's nodelist indexes, two
// B-trees in the nodelist directory:
//   NODELIST.FDX  by address, blocks of 741 bytes (entries of 23 bytes);
//   USERLIST.FDX  by sysop name, blocks of 1061 bytes (entries of 33 bytes).
// Block 0 is a header (root block number in bytes 8-9; in NODELIST.FDX the
// raw nodelist's extension in bytes 257-259). Every other block holds 1 to
// 32 entries, a child block left of the first and one right of each entry.
// An entry's location points at the system-name field of the node's line in
// the raw nodelist NODELIST.nnn (bit 28: in the private net list FDNET.PVT,
// bit 29: in the point list FDPOINT.PVT, or IMNET.PVT and IMPOINT.PVT when
// IMNODE.CTL exists), or, with bit 24, says the node is in FDNODE.FDA.
//
// The header and the blocks read stay with the reader until close(): an
// index rebuilt while a reader is open is met at its next open().
//
// The trees come from another program and are read defensively: a block
// whose entry count is 0 or above 32 is damaged and ends the walk, as does a
// block past the file's end; the walk never goes deeper than 8 levels or
// into a block already on its path.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "msgbase/nodelist/block_cache.h"
#include "msgbase/nodelist/knlst.h"
#include "msgbase/nodelist/nodelist_file.h"

class KNLstFD : public KNLst {
 public:
  KNLstFD();
  ~KNLstFD() override;

  int32_t search() override;
  // NODELIST.FDX and USERLIST.FDX are required (and the first one's header
  // must be readable); the raw nodelist and the private lists are not.
  int32_t open() override;
  int32_t close() override;
  // The key is the last word first, a blank, the rest, upper case, cut or
  // padded with blanks to 15: "John Doe" looks for "DOE JOHN" and 7 blanks.
  int32_t find_name(const char* name) override;
  int32_t find_address(const ftn_addr& address) override;
  int32_t previous() override;
  int32_t next() override;
  // Search with the lowest / highest key of the mode (15 blanks or
  // 0:0/0.0; 15 bytes 0xFF or 65535 in every part), which stays the key.
  int32_t first() override;
  int32_t last() override;
  void push_state() override;
  int32_t pop_state() override;
  // "USERLIST.FDX" in name mode, else "NODELIST.FDX".
  const char* index_name() override;
  // "FDNODE.FDA", the net or point list's name, or the raw nodelist's name
  // ("NODELIST.nnn"), by where the current entry came from.
  const char* nodelist_name() override;

  static constexpr int kMaxDepth = 8;

 private:
  static constexpr int kMaxEntries = 32;

  struct PathRecord {
    uint16_t block = 0;  // an ancestor block
    uint16_t child = 0;  // the child taken from it
    int count = 0;       // its entry count
    int slot = 0;        // the child taken: 0 left of entry 1, i right of entry i
  };
  // A position in the tree: the block and entry, and the way down to it.
  // The block's bytes are in blocks_.
  struct Cursor {
    uint16_t block = 0;
    int index = 0;  // 1-based entry; 0 when nothing is positioned
    int count = 0;
    std::array<PathRecord, kMaxDepth> path{};
    int depth = 0;
  };

  // What the header of an index says, read at open.
  struct Tree {
    uint16_t root = 0;
    int64_t block_count = 0;
  };

  NodelistFile& index_file() { return by_name_ ? userlist_ : nodelist_; }
  const Tree& tree() const { return trees_[by_name_ ? 1 : 0]; }
  int block_size() const;
  int entry_size() const;
  // Reads block n of the index in use into c; false when n is 0 or past the
  // end, the block is short, or its entry count is not 1 to 32.
  bool read_block(uint16_t n, Cursor& c);
  // The bytes of c's block (zeros when it can no longer be read); valid until
  // the next block is read.
  const uint8_t* data_of(const Cursor& c);
  const uint8_t* entry_at(const Cursor& c, int i);
  uint16_t child_right(const Cursor& c, int i);
  uint16_t left_child(const Cursor& c);
  bool on_path(const Cursor& c, uint16_t block) const;
  // Goes down from c's block through its child `slot` into block `child`.
  bool descend(Cursor& c, int slot, uint16_t child);
  bool move_next(Cursor& c);
  bool move_prev(Cursor& c);
  int compare_at(const Cursor& c);
  // Compares the key with the entry at `e` (in a block's bytes).
  int compare_entry(const uint8_t* e) const;
  // The search: -1 when nothing could be positioned, else 1 found / 0 not.
  int locate();
  void load_entry();
  void load_from_fda(const ftn_addr& a);
  void load_from_text(NodelistFile& file, uint32_t offset);

  bool im_names_ = false;
  NodelistFile nodelist_, raw_, net_list_, point_list_, userlist_;
  BlockCache blocks_;
  std::string raw_name_;
  Tree trees_[2];  // NODELIST.FDX, USERLIST.FDX
  Cursor cur_;
  Cursor saved_;
  bool saved_by_name_ = false;
  uint32_t location_ = 0;  // of the entry loaded last
  char name_key_[15] = {};
  ftn_addr address_key_;
};
