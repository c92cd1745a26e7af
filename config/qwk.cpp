/*
 * Holds the QWK exchange settings and the table of BBSes with their conferences, and turns both
 * into fixed-size records and back. Text is cut to its field width on the way in, by cut and
 * dir_of, so what is in memory fits the record that save writes. Lookups and walks share two index
 * and cursor pairs, one for BBSes and one for conferences; a change of BBS resets the conference
 * pair. The conference methods work on whichever BBS was last made current, so a BBS must be
 * selected first. Indices are used instead of pointers because the table may move when it grows.
 */
#include "config/qwk.h"

#include <cstring>
#include <utility>

#include "config/keyword_args.h"
#include "foundation/util/kfile.h"

namespace {

// The whole field is zeroed first, so the text always ends in a NUL and no leftover stack bytes
// reach the file. At most width - 1 bytes are copied, so width must be at least 1: a 9-byte field
// holds 8 characters.
void put_text(uint8_t* p, size_t width, const std::string& s) {
  std::memset(p, 0, width);
  std::memcpy(p, s.data(), s.size() < width - 1 ? s.size() : width - 1);
}

// Stops at the first NUL or at the field's end, so a damaged field with no terminator is not read
// past its width.
std::string get_text(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(p, n);
}

}  // namespace

std::string Qwk::cut(const char* text, size_t n) {
  std::string s = text ? text : "";
  if (s.size() > n) s.resize(n);
  return s;
}

std::string Qwk::dir_of(const char* dir) {
  // 258 characters leave room for the separator that may be added: 258 + 1 + the NUL fill the
  // 260-byte field. "C:\QWK" becomes "C:/QWK/".
  std::string s = cut(dir, 258);
  for (char& c : s)
    if (c == '\\') c = '/';
  // No directory is no directory, never the root.
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

void Qwk::reset() {
  bbs_.clear();
  current_bbs_ = -1;
  bbs_cursor_ = 0;
  current_conf_ = -1;
  conf_cursor_ = 0;
}

const std::string& Qwk::bad_echo(const char* echoid) {
  if (echoid) bad_echo_ = cut(echoid, 80);
  return bad_echo_;
}
const std::string& Qwk::reply_path(const char* dir) {
  if (dir) reply_path_ = dir_of(dir);
  return reply_path_;
}
const std::string& Qwk::import_path(const char* dir) {
  if (dir) import_path_ = dir_of(dir);
  return import_path_;
}
const std::string& Qwk::reply_linker(const char* command) {
  if (command) reply_linker_ = cut(command, 259);
  return reply_linker_;
}
const std::string& Qwk::tosslog(const char* file) {
  if (file) tosslog_ = cut(file, 259);
  return tosslog_;
}

// The pointer leads into bbs_, so it must not be kept across an add_bbs, which can move the
// elements.
Qwk::Bbs* Qwk::current() {
  return current_bbs_ >= 0 && current_bbs_ < static_cast<int>(bbs_.size()) ? &bbs_[current_bbs_] : nullptr;
}
const Qwk::Bbs* Qwk::current() const {
  return current_bbs_ >= 0 && current_bbs_ < static_cast<int>(bbs_.size()) ? &bbs_[current_bbs_] : nullptr;
}

Qwk::Bbs& Qwk::add_bbs(const char* id) {
  Bbs b;
  b.id = cut(id, 8);
  bbs_.push_back(std::move(b));
  current_bbs_ = static_cast<int>(bbs_.size()) - 1;
  current_conf_ = -1;
  conf_cursor_ = 0;
  return bbs_.back();
}

int Qwk::find_bbs(const char* id) {
  // Compared as stored: an id longer than a record holds must find the BBS
  // it made before, not add another one.
  const std::string key = cut(id, 8);
  current_conf_ = -1;
  conf_cursor_ = 0;
  for (size_t i = 0; i < bbs_.size(); ++i)
    if (CfgEqualNoCase(bbs_[i].id.c_str(), key.c_str())) {
      // bbs_cursor_ is not touched here, so a later next_bbs goes on from the last walk's position
      // and not from the BBS found.
      current_bbs_ = static_cast<int>(i);
      // Same state as after first_conf, so a caller can go straight on with next_conf.
      if (!bbs_[i].confs.empty()) {
        current_conf_ = 0;
        conf_cursor_ = 1;
      }
      return 1;
    }
  current_bbs_ = -1;
  return 0;
}

Qwk::Bbs& Qwk::find_add_bbs(const char* id) {
  if (find_bbs(id)) return bbs_[current_bbs_];
  return add_bbs(id);
}

// find_add_bbs may select the first conference on the way; the lines at the end move the selection
// to the new one. The cursor then stands past the last entry, so a next_conf right after this
// returns 0.
void Qwk::add_conf(const char* id, const char* echoid, const char* conf_name, int32_t number) {
  Bbs& b = find_add_bbs(id);
  Conf c;
  c.name = cut(conf_name, 20);
  c.echoid = cut(echoid, 80);
  c.number = number;
  b.confs.push_back(std::move(c));
  current_conf_ = static_cast<int>(b.confs.size()) - 1;
  conf_cursor_ = current_conf_ + 1;
}

int Qwk::first_bbs() {
  bbs_cursor_ = 0;
  current_bbs_ = -1;
  current_conf_ = -1;
  conf_cursor_ = 0;
  if (bbs_.empty()) return 0;
  current_bbs_ = 0;
  bbs_cursor_ = 1;
  return 1;
}

// The cursor is the index of the BBS to visit next. With two BBSes, first_bbs gives index 0 and
// cursor 1, the next call index 1 and cursor 2, and the call after that fails because 2 is not
// below the size. The failure sets the cursor to 0, so further calls keep failing until first_bbs
// starts again.
int Qwk::next_bbs() {
  current_conf_ = -1;
  conf_cursor_ = 0;
  if (current_bbs_ < 0 || bbs_cursor_ < 1 || bbs_cursor_ >= static_cast<int>(bbs_.size())) {
    current_bbs_ = -1;
    bbs_cursor_ = 0;
    return 0;
  }
  current_bbs_ = bbs_cursor_++;
  return 1;
}

int Qwk::first_conf() {
  current_conf_ = -1;
  conf_cursor_ = 0;
  const Bbs* b = current();
  if (!b || b->confs.empty()) return 0;
  current_conf_ = 0;
  conf_cursor_ = 1;
  return 1;
}

int Qwk::next_conf() {
  const Bbs* b = current();
  if (!b || current_conf_ < 0 || conf_cursor_ < 1 || conf_cursor_ >= static_cast<int>(b->confs.size())) {
    current_conf_ = -1;
    conf_cursor_ = 0;
    return 0;
  }
  // The old cursor becomes the index and then moves on by one, so the cursor stays one ahead of
  // the current conference.
  current_conf_ = conf_cursor_++;
  return 1;
}

int Qwk::find_conf_name(const char* name) {
  current_conf_ = -1;
  conf_cursor_ = 0;
  const Bbs* b = current();
  if (!b || !name) return 0;
  for (size_t i = 0; i < b->confs.size(); ++i)
    if (CfgEqualNoCase(b->confs[i].name.c_str(), name)) {
      current_conf_ = static_cast<int>(i);
      // Lets next_conf carry on behind the match: found at index 2, the cursor is 3 and next_conf
      // selects index 3.
      conf_cursor_ = current_conf_ + 1;
      return 1;
    }
  return 0;
}

int Qwk::find_conf_number(int32_t number) {
  current_conf_ = -1;
  conf_cursor_ = 0;
  const Bbs* b = current();
  if (!b) return 0;
  for (size_t i = 0; i < b->confs.size(); ++i)
    if (b->confs[i].number == number) {
      current_conf_ = static_cast<int>(i);
      conf_cursor_ = current_conf_ + 1;
      return 1;
    }
  return 0;
}

const char* Qwk::bbs_id() const {
  const Bbs* b = current();
  return b ? b->id.c_str() : "";
}

const char* Qwk::conf_echo() const {
  const Bbs* b = current();
  if (!b || current_conf_ < 0 || current_conf_ >= static_cast<int>(b->confs.size())) return "";
  return b->confs[current_conf_].echoid.c_str();
}

int32_t Qwk::conf_number(int32_t value) {
  Bbs* b = current();
  if (!b || current_conf_ < 0 || current_conf_ >= static_cast<int>(b->confs.size())) return -1;
  Conf& c = b->confs[current_conf_];
  if (value != -2) c.number = value;
  return c.number;
}

void Qwk::set_conf_numbers(int32_t value) {
  if (Bbs* b = current())
    for (Conf& c : b->confs) c.number = value;
}

int Qwk::option(uint32_t bit, int32_t value) {
  Bbs* b = current();
  if (!b) return 0;
  // Only bit 0 of value counts, so 1 sets the option and 0 or 2 clears it. With options 0x05, bit
  // 0x04 and value 0, the result is 0x01.
  if (value != -1) b->options = (value & 1) ? (b->options | bit) : (b->options & ~bit);
  return (b->options & bit) ? 1 : 0;
}

int32_t Qwk::maxlines(int32_t value) {
  Bbs* b = current();
  if (!b) return 0;
  if (value != -1) b->max_lines = value;
  return b->max_lines;
}

// The indices and cursors must travel with bbs_, since they mean nothing against another table.
void Qwk::swap(Qwk& other) noexcept {
  bad_echo_.swap(other.bad_echo_);
  reply_path_.swap(other.reply_path_);
  import_path_.swap(other.import_path_);
  reply_linker_.swap(other.reply_linker_);
  tosslog_.swap(other.tosslog_);
  bbs_.swap(other.bbs_);
  std::swap(current_bbs_, other.current_bbs_);
  std::swap(bbs_cursor_, other.bbs_cursor_);
  std::swap(current_conf_, other.current_conf_);
  std::swap(conf_cursor_, other.conf_cursor_);
}

// The offsets are running sums of the field widths: 81, then 81 + 260 = 341, 601 and 861, ending
// at 1121. load uses the same numbers, so a change to one needs the same change in the other.
bool Qwk::save(kfile& f) const {
  uint8_t block[qwk_detail::kTextBlock];
  put_text(block, 81, bad_echo_);
  put_text(block + 81, 260, reply_path_);
  put_text(block + 341, 260, import_path_);
  put_text(block + 601, 260, reply_linker_);
  put_text(block + 861, 260, tosslog_);
  if (!store_write_bytes(f, block, sizeof block)) return false;
  if (!store_write_i32(f, static_cast<int32_t>(bbs_.size()))) return false;
  for (const Bbs& b : bbs_) {
    uint8_t rec[qwk_detail::kBbsRecord];
    put_text(rec, 9, b.id);
    // The option bits get one byte, so a flag above 0x80 would be lost here.
    rec[9] = static_cast<uint8_t>(b.options);
    store_put_i32(rec + 10, b.max_lines);
    store_put_i32(rec + 14, static_cast<int32_t>(b.confs.size()));
    store_put_i32(rec + 18, 0);  // where the table pointer was
    if (!store_write_bytes(f, rec, sizeof rec)) return false;
  }
  // Conferences follow only after all BBS records and carry no BBS id; their order and the counts
  // stored above are what ties them to their BBS.
  for (const Bbs& b : bbs_)
    for (const Conf& c : b.confs) {
      uint8_t rec[qwk_detail::kConfRecord];
      put_text(rec, 21, c.name);
      put_text(rec + 21, 81, c.echoid);
      store_put_i32(rec + 102, c.number);
      if (!store_write_bytes(f, rec, sizeof rec)) return false;
    }
  return true;
}

// Everything is read into locals first, and the members are assigned only after the last read has
// succeeded, so an early return leaves the object unchanged.
load_result Qwk::load(kfile& f) {
  std::vector<char> raw;
  load_result r = store_read_bytes(f, raw, qwk_detail::kTextBlock);
  if (r != load_result::ok) return r;
  std::vector<Bbs> table;
  int32_t count = 0;
  if ((r = store_read_i32(f, count)) != load_result::ok) return r;
  if (count < 0) return load_result::damaged;
  // The counts are kept aside because the conference records come only after the last BBS record.
  std::vector<int32_t> conf_counts;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<char> rec;
    if ((r = store_read_bytes(f, rec, qwk_detail::kBbsRecord)) != load_result::ok) return r;
    Bbs b;
    b.id = get_text(rec.data(), 9);
    // The cast keeps a byte of 0x80 or more from being sign-extended into the upper option bits
    // where char is signed.
    b.options = static_cast<uint8_t>(rec[9]);
    b.max_lines = store_get_i32(rec.data() + 10);
    int32_t n = store_get_i32(rec.data() + 14);
    if (n < 0) return load_result::damaged;
    conf_counts.push_back(n);
    table.push_back(std::move(b));
  }
  for (size_t i = 0; i < table.size(); ++i)
    for (int32_t k = 0; k < conf_counts[i]; ++k) {
      std::vector<char> rec;
      if ((r = store_read_bytes(f, rec, qwk_detail::kConfRecord)) != load_result::ok) return r;
      Conf c;
      c.name = get_text(rec.data(), 21);
      c.echoid = get_text(rec.data() + 21, 81);
      c.number = store_get_i32(rec.data() + 102);
      table[i].confs.push_back(std::move(c));
    }
  bad_echo_ = get_text(raw.data(), 81);
  reply_path_ = get_text(raw.data() + 81, 260);
  import_path_ = get_text(raw.data() + 341, 260);
  reply_linker_ = get_text(raw.data() + 601, 260);
  tosslog_ = get_text(raw.data() + 861, 260);
  bbs_ = std::move(table);
  // The old indices belonged to the replaced table and could point at the wrong entry in the new
  // one.
  current_bbs_ = -1;
  bbs_cursor_ = 0;
  current_conf_ = -1;
  conf_cursor_ = 0;
  return load_result::ok;
}
