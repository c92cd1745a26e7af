/*
 * Finds, reads, rewrites and appends fixed-length user records through a file handle. find() walks
 * the file with read_next(), which loads a record into record_ and its name into name_, and leaves
 * current_ on the match. read() and write() then work on the record current_ names, so a find(),
 * seek() or add() has to come first. Derived classes supply the record length, the validity test
 * and the password field. write() asks file_is_whole() each time, so a file with a partial record
 * is not changed through it.
 */
#include "msgbase/users/kuser.h"

#include <cstring>
#include <random>

#include "foundation/util/byte_order.h"
#include "foundation/util/wildcard.h"
#include "platform/file.h"

namespace {

// Only ASCII letters are folded; bytes above 127 must match exactly, whatever the locale.
bool same_name(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

KUser::KUser(uint32_t length) : record_(length, 0) {}

KUser::~KUser() = default;

// Reads on after short reads until n bytes or the end of the file. An error after some bytes
// returns the count so far, and -1 means nothing was read, so callers must compare the result with
// n.
int64_t KUser::read_handle_at(int fd, uint64_t offset, void* buf, size_t n) {
  if (fd < 0 || platform::seek_file(fd, static_cast<int64_t>(offset), SEEK_SET) < 0) return -1;
  size_t done = 0;
  while (done < n) {
    int64_t got = platform::read_file(fd, static_cast<uint8_t*>(buf) + done, n - done);
    if (got < 0) return done ? static_cast<int64_t>(done) : -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool KUser::write_handle_at(int fd, uint64_t offset, const void* buf, size_t n) {
  if (fd < 0 || platform::seek_file(fd, static_cast<int64_t>(offset), SEEK_SET) < 0) return false;
  return platform::write_file(fd, buf, n) == static_cast<int64_t>(n);
}

bool KUser::read_at(uint64_t offset, void* buf, size_t n) const {
  return read_handle_at(handle, offset, buf, n) == static_cast<int64_t>(n);
}

bool KUser::write_at(uint64_t offset, const void* buf, size_t n) const {
  return write_handle_at(handle, offset, buf, n);
}

int64_t KUser::file_length() const { return handle >= 0 ? platform::handle_length(handle) : -1; }

uint16_t KUser::get16(size_t off) const { return get_le16(&record_[off]); }

uint32_t KUser::get32(size_t off) const { return get_le32(&record_[off]); }

void KUser::put16(size_t off, uint16_t v) { put_le16(&record_[off], v); }

void KUser::put32(size_t off, uint32_t v) { put_le32(&record_[off], v); }

// The length byte is clamped so that a bad one cannot pull in the next field: 200 with a max of 35
// gives 35 characters.
std::string KUser::get_counted(size_t off, size_t max) const {
  size_t n = record_[off];
  if (n > max) n = max;
  return std::string(reinterpret_cast<const char*>(&record_[off + 1]), n);
}

// The field takes max + 1 bytes with its length byte. All are cleared first, so no tail of a
// longer old text stays in the record.
void KUser::put_counted(size_t off, size_t max, const std::string& text) {
  size_t n = text.size() < max ? text.size() : max;
  std::memset(&record_[off], 0, max + 1);
  record_[off] = static_cast<uint8_t>(n);
  std::memcpy(&record_[off + 1], text.data(), n);
}

// The search covers max + 1 bytes; without a null among them the text is taken as max characters.
std::string KUser::get_cstring(size_t off, size_t max) const {
  const uint8_t* p = &record_[off];
  const void* nul = std::memchr(p, 0, max + 1);
  size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : max;
  return std::string(reinterpret_cast<const char*>(p), n);
}

void KUser::put_cstring(size_t off, size_t max, const std::string& text) {
  size_t n = text.size() < max ? text.size() : max;
  std::memset(&record_[off], 0, max + 1);
  std::memcpy(&record_[off], text.data(), n);
}

void KUser::set_record_length(uint32_t length) { record_.assign(length, 0); }

void KUser::take_name() { name_ = get_counted(0, 35); }

bool KUser::prepare() { return true; }

bool KUser::read_next() {
  if (handle < 0) return false;
  if (!read_at(position_, record_.data(), record_.size())) return false;
  // Moved on before the validity test, so that a deleted record is passed over and the next call
  // reads the one behind it.
  position_ += record_.size();
  take_name();
  return is_valid();
}

void KUser::found() {
  user_number_ = current_;
  found_ = true;
}

// These defaults serve layouts that do not override them: changes report failure and the last-read
// value is 0.
bool KUser::add_posted(uint32_t) { return false; }

uint32_t KUser::get_lastread() { return 0; }

bool KUser::set_lastread(uint32_t) { return false; }

void KUser::init_record(const char* name) {
  std::fill(record_.begin(), record_.end(), 0);
  put_counted(0, 35, name);
}

// n equal to count_ is allowed and means the place behind the last record. A refused seek leaves
// current_ there too.
bool KUser::seek(uint32_t n) {
  if (handle < 0 || n > count_) {
    current_ = count_;
    return false;
  }
  position_ = uint64_t{n} * record_.size();
  current_ = n;
  return true;
}

bool KUser::read() {
  return handle >= 0 && read_at(uint64_t{current_} * record_.size(), record_.data(), record_.size());
}

bool KUser::file_is_whole() {
  if (handle < 0) return false;
  // Set by find() when prepare() or the length check failed; it blocks writing until a later
  // find() or add() gets past those checks. A reason already in problem_ is kept.
  if (damaged_) {
    if (problem_.empty()) problem_ = "it could not be read as user records; nothing was written";
    return false;
  }
  int64_t length = file_length();
  if (length < 0) {
    problem_ = "its length cannot be read; nothing was written";
    return false;
  }
  uint64_t len = static_cast<uint64_t>(length);
  if (len % record_.size() != 0) {
    problem_ = "its " + std::to_string(len) + " bytes are not a whole number of " +
               std::to_string(record_.size()) + "-byte records; nothing was written";
    return false;
  }
  return true;
}

bool KUser::write() {
  return file_is_whole() &&
         write_at(uint64_t{current_} * record_.size(), record_.data(), record_.size());
}

// Returns the first valid record that matches. The name copied out is cut to copy_size - 1
// characters and terminated. Without a match current_ ends at count_, not on a user.
bool KUser::find(const char* name, char* copy, size_t copy_size, bool wildcard) {
  user_number_ = 0;
  current_ = 0;
  found_ = false;
  if (handle < 0) return false;
  problem_.clear();
  damaged_ = false;
  if (!prepare()) {
    damaged_ = true;
    return false;
  }
  int64_t length = file_length();
  if (length < 0) {
    problem_ = "its length cannot be read";
    damaged_ = true;
    return false;
  }
  uint64_t len = static_cast<uint64_t>(length);
  // A partial record at the end is not counted: 1000 bytes of 158-byte records give 6, with 52
  // bytes left over.
  count_ = static_cast<uint32_t>(len / record_.size());
  // Reported here; write() looks at the length again each time, since a
  // BBS appending a user leaves a partial record only for a moment.
  if (len % record_.size() != 0)
    problem_ = "its " + std::to_string(len) + " bytes are not a whole number of " +
               std::to_string(record_.size()) + "-byte records";
  position_ = 0;
  for (current_ = 0; current_ < count_; ++current_) {
    if (!read_next()) continue;
    bool match = wildcard ? strwildmatch(name_.c_str(), name) : same_name(name_, name);
    if (!match) continue;
    if (copy && copy_size) {
      size_t n = name_.size() < copy_size - 1 ? name_.size() : copy_size - 1;
      std::memcpy(copy, name_.data(), n);
      copy[n] = '\0';
    }
    found();
    break;
  }
  return found_;
}

bool KUser::find_name(const char* name, char* copy, size_t copy_size) {
  return find(name, copy, copy_size, true);
}

bool KUser::add(const char* name) {
  if (handle < 0) {
    problem_ = "no user file is open";
    return false;
  }
  // Counted here, not taken from an earlier find, so that a record is only
  // ever appended behind the last whole one and never over a user.
  problem_.clear();
  if (!prepare()) return false;
  int64_t length = file_length();
  if (length < 0) {
    problem_ = "its length cannot be read";
    return false;
  }
  uint64_t len = static_cast<uint64_t>(length);
  if (len % record_.size() != 0) {
    // A partial record at the end is what a crashed writer leaves; writing
    // behind the last whole record would overwrite it, writing behind it
    // would leave every later record out of step.
    problem_ = "its " + std::to_string(len) + " bytes are not a whole number of " +
               std::to_string(record_.size()) + "-byte records; no user was added";
    return false;
  }
  count_ = static_cast<uint32_t>(len / record_.size());
  damaged_ = false;  // checked again just now
  init_record(name);
  // Asked before anything is written, so a layout that refuses new users leaves the file
  // unchanged.
  if (!put_new_password()) {
    problem_ = "new users cannot be added to this kind of user file";
    return false;
  }
  // The length is a whole number of records, so this index puts the write exactly at the end of
  // the file.
  current_ = count_;
  if (!write()) {
    problem_ = "the new record could not be written";
    return false;
  }
  ++count_;
  // Reads the stored record back, which also sets name_ and moves position_ behind the new user.
  seek(current_);
  read_next();
  found();
  return true;
}

std::string new_user_password(size_t length) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  // sizeof counts the terminating null: 37 - 2 = 35 is the index of the last of the 36 characters,
  // and both bounds are inclusive.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) out += kAlphabet[pick(source)];
  return out;
}
