/*
 * Looks nodes up in the program's own index and completes them from the raw nodelists. Lookups,
 * steps and pop_state all end in go_to, which reads a record into rec_, compares it with the key
 * of the current mode and builds the entry from it. by_name_ selects both the record order and the
 * key, so it has to be set before search or go_to runs. Positions are 1-based with 0 for none,
 * while the numbers stored in the files are 0-based.
 */
#include "msgbase/nodelist/own_index_reader.h"

#include <cstdlib>
#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"
#include "msgbase/nodelist/halving_search.h"
#include "msgbase/nodelist/nodelist_line.h"
#include "platform/file.h"

namespace {

// The line numbers of KESTNODE.KXN have eight bits: later lines of
// DEVUVUZU.DEV can never be named.
constexpr size_t kMaxListed = 256;

inline bool is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A listed name with a drive or from the root is a path of its own; any
// other is taken in the nodelist directory, since the working directory of
// the program says nothing about where the nodelists lie.
bool is_absolute(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

std::string KestNameSwap(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c == '_') c = ' ';
  size_t end = s.size();
  while (end > 0 && is_space(s[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && is_space(s[begin])) ++begin;
  s = s.substr(begin, end - begin);
  if (s.empty()) return s;
  // "John Doe Jr." parts at its last blank and gives "Jr., John Doe"; a search that included '.'
  // would stop at the final one, with no word after it.
  size_t sep = s.back() == '.' ? s.rfind(' ') : s.find_last_of(" .");
  if (sep != std::string::npos && sep + 1 < s.size()) {
    std::string before = s.substr(0, s[sep] == '.' ? sep + 1 : sep);
    while (!before.empty() && before.back() == ' ') before.pop_back();
    s = s.substr(sep + 1) + ", " + before;
  }
  strproper(s.data());
  return s;
}

KNLstKT::KNLstKT() = default;

KNLstKT::~KNLstKT() { close(); }

bool KNLstKT::read_list() {
  kfile dev;
  if (!dev.fopen(nodelist_file_path(nodelist_path_, "DEVUVUZU.DEV").c_str(), "rt",
                 platform::share_deny_none))
    return false;
  std::string line;
  char buf[512];
  bool more = true;
  while (more) {
    line.clear();
    for (;;) {  // one whole line, however long
      if (!dev.fgets(buf, sizeof buf)) {
        more = false;
        break;
      }
      line += buf;
      if (!line.empty() && line.back() == '\n') break;
    }
    if (!more && line.empty()) break;
    // Lines beyond the limit are read but dropped. Below it each line gives one element, which
    // keeps the index into listed_ equal to the line number held in a record.
    if (listed_.size() >= kMaxListed) continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    char* token;
    char* cursor = line.data();
    get_token(token, cursor);
    Listed l;
    l.name = std::string(token).substr(0, kPathSize - 1);
    l.number = std::strtol(cursor, nullptr, 10);
    listed_.push_back(std::move(l));
  }
  return true;
}

int32_t KNLstKT::open() {
  // read_list appends to listed_, so the old names must go first or they would answer for the new
  // line numbers.
  close();
  if (!kxa_.open(nodelist_file_path(nodelist_path_, "KESTNODE.KXA")) ||
      !kxn_.open(nodelist_file_path(nodelist_path_, "KESTNODE.KXN")) || !read_list()) {
    close();
    return 0;
  }
  // The divisions below drop a partial record: 10 bytes of KESTNODE.KXA and 200 of KESTNODE.KXN
  // give the smaller of 5 and 4.
  int64_t kxa = kxa_.length(), kxn = kxn_.length();
  if (kxa < 0 || kxn < 0) {
    close();
    return 0;
  }
  // KESTNODE.KXA alone sets the count, but a shorter KESTNODE.KXN (a
  // half-written index) must not be read past its end.
  count_ = std::min(kxa / 2, kxn / kRecord);
  open_ = 1;
  return 1;
}

int32_t KNLstKT::close() {
  blocks_.clear();
  listed_.clear();
  raw_.close();
  // Goes back to -1 together with the closing of raw_, or use_nodelist would take the same line as
  // still open.
  raw_line_ = -1;
  kxa_.close();
  kxn_.close();
  open_ = 0;
  record_ = saved_ = count_ = 0;
  return 0;
}

const char* KNLstKT::index_name() { return by_name_ ? "KESTNODE.KXN" : "KESTNODE.KXA"; }

const char* KNLstKT::nodelist_name() {
  if (raw_line_ < 0 || static_cast<size_t>(raw_line_) >= listed_.size()) return nullptr;
  return file_name_part(listed_[static_cast<size_t>(raw_line_)].name.c_str());
}

// kBlock is a multiple of both 48 and 2, so no record or number straddles two blocks: 0-based
// record 22 starts at offset 1056, which is byte 0 of block 1. The last block may be short, hence
// the check against got.
const uint8_t* KNLstKT::cached(int tag, int64_t offset, size_t n) {
  const int64_t block = offset / kBlock;
  const size_t at = size_t(offset % kBlock);
  size_t got = 0;
  const uint8_t* bytes = blocks_.get_some(tag == 0 ? kxn_ : kxa_, tag, block, kBlock, kBlock, &got);
  return bytes && at + n <= got ? bytes + at : nullptr;
}

bool KNLstKT::read_record(int64_t i) {
  if (!open_ || i < 1 || i > count_) return false;
  int64_t number = i - 1;
  if (!by_name_) {
    const uint8_t* v = cached(1, number * 2, 2);
    if (!v) return false;
    // For i = 3 the number lies at byte 4; a value of 7 then leads to the record at byte 336.
    number = get_le16(v);
    if (number >= count_) return false;
  }
  const uint8_t* r = cached(0, number * kRecord, kRecord);
  if (!r) return false;
  std::memcpy(rec_, r, kRecord);
  return true;
}

int KNLstKT::compare_record() const {
  if (by_name_) {
    const char* name = reinterpret_cast<const char*>(rec_ + 12);
    size_t len = strnlen(name, kNameSize);  // a name filling all 36 bytes has no NUL
    return knlst_compare_names(name_key_.data(), name_key_.size(), name, len, true);
  }
  ftn_addr a = ftn_addr::decode(rec_ + 4);
  return ftn_addr::compare(address_key_, a);
}

void KNLstKT::use_nodelist(int line) {
  if (line == raw_line_) return;
  raw_.close();
  // Set even when the open below fails, so a missing nodelist is not tried again for each record
  // that names it; load_entry checks is_open() instead.
  raw_line_ = line;
  if (static_cast<size_t>(line) >= listed_.size()) return;
  const std::string& name = listed_[static_cast<size_t>(line)].name;
  if (name.empty()) return;
  raw_.open(is_absolute(name) ? name : nodelist_file_path(nodelist_path_, name));
}

void KNLstKT::load_entry() {
  uint32_t where = get_le32(rec_);
  use_nodelist(static_cast<int>(where >> 24));
  entry_.clear_texts();
  const char* name = reinterpret_cast<const char*>(rec_ + 12);
  // Name and address come from the index first, so the entry has them even when the raw line
  // cannot be read; a sysop field in that line later replaces this name.
  knlst_set(entry_.sysop, name_first_last(std::string(name, strnlen(name, kNameSize)).c_str()));
  entry_.set_address(ftn_addr::decode(rec_ + 4));
  if (!raw_.is_open()) return;
  char buf[kNodelistLineRead];
  size_t n = raw_.read_some(where & 0xFFFFFF, buf, sizeof buf);
  std::string text = nodelist_line_text(buf, n);
  if (text.empty()) return;
  NodelistFields fields(text);
  std::string_view f;
  if (!fields.next(&f)) return;
  knlst_set(entry_.status, std::string(f));
  if (!fields.next(&f)) return;  // the node number: the record has the address
  nodelist_take_node_fields(fields, entry_, true);
}

int32_t KNLstKT::go_to(int64_t i) {
  if (!read_record(i)) return 0;
  record_ = i;
  found_ = compare_record() == 0;
  load_entry();
  return 1;
}

int32_t KNLstKT::search() {
  if (!open_) return 0;
  auto compare = [this](int64_t i, int* c) {
    if (!read_record(i)) return false;
    *c = compare_record();
    return true;
  };
  halving_result res = halving_search(count_, compare);
  if (!res.ok || res.record == 0) return 0;
  int64_t at = res.record;
  if (res.found) {
    // If records 4 to 6 equal the key and the halving stopped at 6, the steps reach 3, where c is
    // no longer 0, and one step forward gives 4. Record 1 or an unreadable neighbour ends the walk
    // where it stands.
    int c = 0;
    first_of_equals([&] { return at > 1 && compare(at - 1, &c) ? (--at, true) : false; },
                    [&] { return ++at, true; }, [&] { return c == 0; },
                    static_cast<uint64_t>(count_));
  }
  // The comparisons have overwritten rec_, so the chosen record is read again.
  if (!go_to(at)) return 0;
  return found_;
}

int32_t KNLstKT::find_name(const char* name) {
  by_name_ = 1;
  name_key_ = KestNameSwap(name).substr(0, 79);
  return search();
}

int32_t KNLstKT::find_address(const ftn_addr& address) {
  by_name_ = 0;
  address_key_ = address;
  return search();
}

// With no current record record_ is 0, and neither previous nor next moves.
int32_t KNLstKT::previous() { return record_ > 1 ? go_to(record_ - 1) : 0; }

int32_t KNLstKT::next() { return record_ >= 1 && record_ < count_ ? go_to(record_ + 1) : 0; }

int32_t KNLstKT::first() { return go_to(1); }

int32_t KNLstKT::last() { return go_to(count_); }

void KNLstKT::push_state() {
  saved_ = record_;
  // The same position means another record in the other order, so the mode is kept with it. The
  // keys are not kept: after pop_state, found() refers to the key held at that time.
  saved_by_name_ = by_name_;
}

int32_t KNLstKT::pop_state() {
  by_name_ = saved_by_name_;
  return go_to(saved_);
}
