// KNLstKT: the reader of the program's own nodelist index, three files in
// the nodelist directory:
//   KESTNODE.KXN  48-byte records sorted by sysop name without regard to
//                 case: uint32 (bits 24-31 the 0-based line of DEVUVUZU.DEV
//                 naming the raw nodelist, bits 0-23 the offset of the
//                 node's line in it), the address (four int16), and 36 bytes
//                 of name, "Doe, John", NUL-terminated unless it fills them;
//   KESTNODE.KXA  one uint16 per record in address order: the 0-based
//                 number of the KESTNODE.KXN record that holds it;
//   DEVUVUZU.DEV  one line per raw nodelist file: its name (DOS paths too;
//                 a name without a directory lies in the nodelist
//                 directory) and a number the reader does not use.
// The details of a node come from its raw nodelist line.
//
// The two index files are read in blocks that stay with the reader until
// close(): the blocks every search halves through are read once, and an
// index rebuilt while a reader is open is met at its next open().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/nodelist/block_cache.h"
#include "msgbase/nodelist/knlst.h"
#include "msgbase/nodelist/nodelist_file.h"

// The key of a name lookup in the own kind: '_' becomes a blank, outer
// blanks go, and the last word comes first, then ", " and the rest. The last
// word begins after the last blank or '.', but a name that ends in '.' is
// parted at its last blank; a '.' that parts stays with the text before it.
// A single word keeps its order. Proper-cased: "John_Doe" gives "Doe, John",
// "J.Doe" gives "Doe, J.".
std::string KestNameSwap(const char* name);

class KNLstKT : public KNLst {
 public:
  KNLstKT();
  ~KNLstKT() override;

  int32_t search() override;
  // All three index files are required.
  int32_t open() override;
  int32_t close() override;
  // The key is KestNameSwap(name).
  int32_t find_name(const char* name) override;
  int32_t find_address(const ftn_addr& address) override;
  int32_t previous() override;
  int32_t next() override;
  // The first / last record of the current mode; the key stays.
  int32_t first() override;
  int32_t last() override;
  void push_state() override;
  int32_t pop_state() override;
  // "KESTNODE.KXN" in name mode, else "KESTNODE.KXA".
  const char* index_name() override;
  // The raw nodelist file of the current entry as DEVUVUZU.DEV lists it,
  // without its directory; null before one was used.
  const char* nodelist_name() override;

  // The number of records: KESTNODE.KXA's values, but never more than
  // KESTNODE.KXN holds.
  int64_t record_count() const { return count_; }

 private:
  static constexpr int kRecord = 48;
  static constexpr int kNameSize = 36;
  // A block holds 22 records of KESTNODE.KXN or 528 numbers of KESTNODE.KXA.
  static constexpr int kBlock = 22 * kRecord;

  struct Listed {
    std::string name;   // as written in DEVUVUZU.DEV
    long number = 0;
  };

  bool read_list();
  // The `n` bytes at `offset` of KESTNODE.KXN (tag 0) or KESTNODE.KXA (1),
  // which lie inside one block, from the cache; null when the file does not
  // hold them.
  const uint8_t* cached(int tag, int64_t offset, size_t n);
  // Reads record i (1-based) of the current mode into rec_; false when it
  // cannot be read (or KESTNODE.KXA names a record past the count).
  bool read_record(int64_t i);
  int compare_record() const;
  // Reads record i and makes it the current entry; 0 when it cannot be read.
  int32_t go_to(int64_t i);
  void load_entry();
  // Makes the raw nodelist of DEVUVUZU.DEV line `line` the one in use.
  void use_nodelist(int line);

  NodelistFile kxa_, kxn_, raw_;
  BlockCache blocks_{256, kBlock};
  std::vector<Listed> listed_;
  int raw_line_ = -1;         // the line of the raw nodelist in use; -1 none
  uint8_t rec_[kRecord] = {};
  int64_t record_ = 0;        // current record, 1-based; 0 none
  int64_t count_ = 0;
  int64_t saved_ = 0;
  bool saved_by_name_ = false;
  std::string name_key_;
  ftn_addr address_key_;
};
