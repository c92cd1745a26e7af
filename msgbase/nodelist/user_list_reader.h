// KNLstFU: the reader of a sorted user list, a text file of 62-byte lines
// ("Doe, John" ... blanks ... "2:240/5000", then CR LF) sorted by name
// without regard to case, that other programs make from a nodelist. It looks
// up names only; an entry holds the sysop name and the address and nothing
// else.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/nodelist/knlst.h"
#include "msgbase/nodelist/nodelist_file.h"

class KNLstFU : public KNLst {
 public:
  KNLstFU();
  ~KNLstFU() override;

  int32_t search() override;
  int32_t can_browse_address() override { return 0; }
  // The nodelist path names the list file itself.
  int32_t open() override;
  int32_t close() override;
  // The key is the name with its last word first, a comma and a blank, then
  // the other words, proper-cased ("John Doe" looks for "Doe, John").
  int32_t find_name(const char* name) override;
  // Not possible in a user list: returns 0, does nothing.
  int32_t find_address(const ftn_addr& address) override;
  int32_t previous() override;
  int32_t next() override;
  // Record 1 / the last record; the key stays and found() compares with it.
  int32_t first() override;
  int32_t last() override;
  void push_state() override;
  int32_t pop_state() override;
  // The list's file name (the nodelist path after its last '\' or '/').
  const char* index_name() override;
  // Null: the entry comes from the list itself.
  const char* nodelist_name() override { return nullptr; }

 private:
  static constexpr int kRecord = 62;
  static constexpr int kText = 60;

  // Reads record n (1-based) into the record buffer; false when it cannot be
  // read whole or holds no blank (no address can be told from the name).
  bool read_record(int64_t n);
  // Compares the key with the name of the record in the buffer.
  int compare_record() const;
  // Reads record n and, when it can, makes it the current entry.
  int32_t go_to(int64_t n);

  NodelistFile file_;
  char text_[kText + 1] = "";  // the record read last, ended at byte 60
  size_t name_len_ = 0;        // its name: before the last blank, blanks cut
  size_t address_at_ = 0;      // its address: after the last blank
  int64_t record_ = 0;         // current record, 1-based; 0 none
  int64_t count_ = 0;
  int64_t saved_ = 0;
  std::string key_;
};
