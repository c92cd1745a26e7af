/*
 * Finds nodes by name in one sorted file of fixed-length records, each holding a name, blanks and
 * then an address. read_record splits a record inside text_, and compare_record and the rest of
 * go_to work on that split, so they need a successful read before them. The list has a single
 * order, so there is no search by address and the saved state is just a position.
 */
#include "msgbase/nodelist/user_list_reader.h"

#include <cstring>

#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "msgbase/nodelist/halving_search.h"

KNLstFU::KNLstFU() = default;

KNLstFU::~KNLstFU() { close(); }

int32_t KNLstFU::open() {
  close();
  if (!file_.open(nodelist_path_)) return 0;
  int64_t length = file_.length();
  if (length < 0) {
    close();
    return 0;
  }
  count_ = length / kRecord;
  open_ = 1;
  return 1;
}

int32_t KNLstFU::close() {
  file_.close();
  open_ = 0;
  record_ = saved_ = count_ = 0;
  return 0;
}

const char* KNLstFU::index_name() { return file_name_part(nodelist_path_.c_str()); }

bool KNLstFU::read_record(int64_t n) {
  if (!open_ || n < 1 || n > count_) return false;
  char buf[kRecord];
  if (!file_.read_at((n - 1) * kRecord, buf, kRecord)) return false;
  std::memcpy(text_, buf, kText);
  text_[kText] = '\0';
  const char* blank = std::strrchr(text_, ' ');
  if (blank == nullptr) return false;
  // For "Doe, John  2:280/1" the last blank is at index 10, so the address starts at 11 and the
  // name is cut back to 9 characters.
  address_at_ = static_cast<size_t>(blank - text_) + 1;
  name_len_ = address_at_ - 1;
  while (name_len_ > 0 && text_[name_len_ - 1] == ' ') --name_len_;
  return true;
}

int KNLstFU::compare_record() const {
  return knlst_compare_names(key_.data(), key_.size(), text_, name_len_, true);
}

int32_t KNLstFU::go_to(int64_t n) {
  if (!read_record(n)) return 0;
  record_ = n;
  found_ = compare_record() == 0;
  // Starts from an empty entry, because the list gives only name and address and the other texts
  // must not linger from before.
  entry_ = KNLstEntry();
  ftn_addr a;
  a.reset_parse(text_ + address_at_);
  entry_.set_address(a);
  knlst_set(entry_.sysop, name_first_last(std::string(text_, name_len_).c_str()));
  return 1;
}

int32_t KNLstFU::search() {
  if (!open_) return 0;
  halving_result res = halving_search(count_, [this](int64_t n, int* c) {
    if (!read_record(n)) return false;
    *c = compare_record();
    return true;
  });
  if (!res.ok || res.record == 0 || !go_to(res.record)) return 0;
  // Unlike KNLstKT, this search makes no steps back to the first of several equal records.
  found_ = res.found;
  return found_;
}

int32_t KNLstFU::find_name(const char* name) {
  by_name_ = 1;
  std::string key = name_last_first(strskipws(name));
  strproper(key.data());
  key_ = key.substr(0, 79);
  return search();
}

int32_t KNLstFU::find_address(const ftn_addr&) { return 0; }

int32_t KNLstFU::previous() { return record_ > 1 ? go_to(record_ - 1) : 0; }

int32_t KNLstFU::next() { return record_ >= 1 && record_ < count_ ? go_to(record_ + 1) : 0; }

int32_t KNLstFU::first() {
  by_name_ = 1;
  return go_to(1);
}

int32_t KNLstFU::last() {
  by_name_ = 1;
  return go_to(count_);
}

void KNLstFU::push_state() { saved_ = record_; }

int32_t KNLstFU::pop_state() { return go_to(saved_); }
