// KNLst: the reader of one nodelist index, through which the program finds a
// FidoNet node by sysop name or by address and steps through the index in
// key order. One concrete class per index kind: KNLstFD (FrontDoor),
// KNLstFU (sorted user list), KNLstKT (our own kind), KNLstV7 (Version 7).
//
// The indexes belong to other programs (nodelist compilers) that may rebuild
// them at any time, so a reader opens every file read-only, sharing it with
// everyone (deny none), never writes, and treats every byte as untrusted:
// a damaged file makes open() or the lookup return 0, never crash or hang.
// File names are found whatever their case (the path layer's rule), and the
// nodelist path may be given DOS-style.
//
// Use: set_nodelist_path(), open(), find_name() / find_address() / first() /
// last(), then previous() / next() for the list around it, entry() and
// found() for what was found, close() (or the destructor).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/util/ftn_addr.h"

// The current entry of a reader. Texts are NUL-terminated and cut to their
// width; the fields an index kind does not hold are empty.
struct KNLstEntry {
  ftn_addr address;
  char address_text[30] = "";  // address.make_string, no domain
  char sysop[80] = "";         // first name first
  char status[20] = "";        // "Zone", "Region", "Host", "Hub", "Pvt", "Hold", "Down", "Point" or ""
  char system[80] = "";
  char location[80] = "";
  char phone[40] = "";
  char baud[20] = "";          // speed as decimal text
  char flags[80] = "";         // nodelist flags, comma-separated

  // Empties every text after the address (sysop to flags).
  void clear_texts();
  // Sets address and address_text.
  void set_address(const ftn_addr& a);
};

// Copies `text` into a field of N bytes, cut to N - 1 characters.
template <size_t N>
void knlst_set(char (&field)[N], const std::string& text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = '\0';
}

class KNLst {
 public:
  virtual ~KNLst();
  KNLst(const KNLst&) = delete;
  KNLst& operator=(const KNLst&) = delete;

  // The directory of the index files (FrontDoor, own kind, Version 7), or the
  // user-list file itself. Takes effect at the next open().
  void set_nodelist_path(const std::string& path) { nodelist_path_ = path; }
  const std::string& nodelist_path() const { return nodelist_path_; }

  // The current entry; valid after a lookup or step that returned, and kept
  // as it was by one that failed (except where a reader says otherwise).
  const KNLstEntry& entry() const { return entry_; }
  // 1 when the current entry equals the key of the last lookup exactly.
  int32_t found() const { return found_; }
  // 1 while the reader's files are open.
  int32_t is_open() const { return open_; }
  // 1 in name mode, 0 in address mode.
  int32_t by_name() const { return by_name_; }

  // Positions on the key held (by the current mode) and loads the entry.
  // Nonzero when an entry equal to the key was found, on the first of several
  // equal ones (the user-list reader: on any of them); else 0, positioned on
  // the nearest entry by the reader's rule. 0 also when the reader is closed
  // or the index is damaged.
  virtual int32_t search() = 0;
  // 1 when the index can be listed by name / by address.
  virtual int32_t can_browse_name() { return 1; }
  virtual int32_t can_browse_address() { return 1; }
  // Closes first when open, then opens the files: 1 on success; 0 when a
  // required file cannot be opened or read (everything closed again).
  virtual int32_t open() = 0;
  // Closes every file and clears the open flag; returns 0.
  virtual int32_t close() = 0;
  // Name mode: makes the key from a name given first name first (by the
  // reader's rule) and searches. Returns what search() returns.
  virtual int32_t find_name(const char* name) = 0;
  // Address mode: the key is the address; then search(). The user-list
  // reader returns 0 and does nothing.
  virtual int32_t find_address(const ftn_addr& address) = 0;
  // The entry before / after the current one in the order of the current
  // mode, loaded; found() then tells whether it equals the key. 0 with the
  // position and the entry unchanged at the first / last entry, or when the
  // step cannot be made (a damaged index).
  virtual int32_t previous() = 0;
  virtual int32_t next() = 0;
  // Positions on the first / last entry of the current mode and loads it.
  // Nonzero when an entry was loaded.
  virtual int32_t first() = 0;
  virtual int32_t last() = 0;
  // Remembers the position (one level: a second push replaces the first).
  virtual void push_state() = 0;
  // Goes back to the remembered position, reloads the entry and sets found().
  // Nonzero when the entry was loaded.
  virtual int32_t pop_state() = 0;
  // The name of the index file of the current mode.
  virtual const char* index_name() = 0;
  // The name of the file the current entry was read from; null where the
  // reader has none.
  virtual const char* nodelist_name() = 0;

 protected:
  KNLst() = default;

  // The first of several entries equal to the key: steps back while the
  // entry reached still equals it (at most `limit` steps, so a damaged index
  // cannot keep it going), then forward once, unless a step back failed at
  // the start of the index. `back` and `forward` move without loading the
  // entry and return whether they moved; `equal` tells whether the position
  // equals the key.
  template <typename Back, typename Forward, typename Equal>
  static void first_of_equals(Back back, Forward forward, Equal equal, uint64_t limit) {
    for (uint64_t i = 0; i < limit; ++i) {
      if (!back()) return;
      if (!equal()) {
        forward();
        return;
      }
    }
  }

  KNLstEntry entry_;
  std::string nodelist_path_;
  int32_t found_ = 0;
  int32_t open_ = 0;
  int32_t by_name_ = 0;
};

// The comparison every search uses: 0 for equal keys, else a signed number
// whose sign says whether the key is greater (positive) or smaller than the
// index key, and whose size tells how far the two agree: the 1-based position
// of the first byte that differs. ASCII letters compare without case when
// `fold` is set; bytes compare unsigned. A text that ends where the other goes
// on is the smaller.
int knlst_compare_names(const char* key, size_t key_len, const char* name, size_t name_len,
                        bool fold);

// The magnitude of a comparison, for choosing the nearer of two entries.
inline int knlst_closeness(int comparison) { return comparison < 0 ? -comparison : comparison; }
