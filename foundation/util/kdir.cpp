/*
 * Finds directory entries by wildcard mask and answers questions about the current one. path()
 * splits the mask into a directory and a last part, first() looks up a plain name or opens the
 * directory, and next() walks on until an entry passes both the name match and accept(). All state
 * sits in one search object that path() creates and close() drops; the accessors read its entry
 * while found is set. The free functions for size and stamp are built on one-shot searches.
 */
#include "foundation/util/kdir.h"

#include <cstdint>
#include <string>

#include "foundation/util/paths.h"
#include "platform/dir.h"
#include "platform/file.h"

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A '*' is first taken as empty and grows by one character per mismatch; a later '*' replaces the
// earlier backtrack point. Mask "a*bc" on "abbc": 'c' fails on the second 'b', so the star takes
// the first 'b' and "bc" fits the rest.
bool glob(const char* m, const char* n) {
  // Iterative '*' matching with one backtrack point: linear in practice and
  // never recursive on hostile masks.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && fold(*m) == fold(*n))) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == '\0';
}

}  // namespace

bool dos_name_matches(const char* mask, const char* name) {
  if (mask == nullptr || name == nullptr) return false;
  if (glob(mask, name)) return true;
  // "*.*" fails on "README" above for want of a dot; here the mask is cut to "*" and matches.
  std::string m(mask);
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0) {
    std::string nm(name);
    if (nm.find('.') == std::string::npos) return glob(m.substr(0, m.size() - 2).c_str(), name);
  }
  return false;
}

struct kdir::search {
  std::string mask;      // as given
  std::string dir;       // native directory part
  std::string pattern;   // last part
  uint32_t attributes = 0;
  platform::dir_reader reader;
  bool root = false;
  platform::dir_entry entry;
  file_stamp found_stamp;
  bool found = false;
};

// Constructor and destructor are defined here because unique_ptr can destroy the search only where
// its type is complete.
kdir::kdir() = default;
kdir::~kdir() { close(); }

int kdir::path(const char* mask) {
  if (!s_) s_ = std::make_unique<search>();
  s_->reader.close();
  s_->found = false;
  s_->mask = mask ? mask : "";
  std::string native = native_path(s_->mask);
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) {
    s_->dir = std::string(1, '.');
    s_->pattern = std::move(native);
  } else {
    // A mask in the root keeps its "/" as the directory.
    s_->dir = native.substr(0, slash == 0 ? 1 : slash);
    s_->pattern = native.substr(slash + 1);
  }
  return 1;
}

// Before path() there is no search to hold the flag, so the request is dropped.
void kdir::want_readonly() {
  if (s_) s_->attributes |= platform::attr_readonly;
}
void kdir::want_hidden() {
  if (s_) s_->attributes |= platform::attr_hidden;
}
void kdir::want_system() {
  if (s_) s_->attributes |= platform::attr_system;
}
void kdir::want_directories() {
  if (s_) s_->attributes |= platform::attr_directory;
}
void kdir::want_archive() {
  if (s_) s_->attributes |= platform::attr_archive;
}

bool kdir::first() {
  if (!s_) return false;
  s_->found = false;
  s_->reader.close();
  if (s_->pattern.empty()) return false;
  s_->root = s_->dir == "/";  // the root has no parent to list
  if (s_->pattern.find_first_of("*?") == std::string::npos) {
    // One name: a look-up, not a walk through a directory of thousands.
    return s_->found = platform::find_entry(s_->dir, s_->pattern, &s_->entry) && accept();
  }
  if (!s_->reader.open(s_->dir)) return false;
  return next();
}

// An entry with a selective attribute that was not asked for is refused: a hidden directory (0x12)
// in a search for directories (0x10) leaves 0x02 and is skipped.
bool kdir::accept() {
  constexpr uint32_t kSelective =
      platform::attr_hidden | platform::attr_system | platform::attr_directory;
  const platform::dir_entry& e = s_->entry;
  if (s_->root && (e.name == "." || e.name == "..")) return false;
  if ((e.attributes & kSelective & ~s_->attributes) != 0) return false;
  s_->found_stamp = unix_to_file_stamp(platform::utc_to_local_seconds(e.mtime));
  return true;
}

// After a look-up of one plain name the reader is closed, so this returns false at once.
bool kdir::next() {
  if (!s_ || !s_->reader.is_open()) return false;
  platform::dir_entry& e = s_->entry;
  while (s_->reader.next(&e)) {
    if (!dos_name_matches(s_->pattern.c_str(), e.name.c_str()) || !accept()) continue;
    s_->found = true;
    return true;
  }
  s_->found = false;
  return false;
}

// The attributes go with the search, so a later path() starts with none.
int kdir::close() {
  if (!s_) return 0;
  s_.reset();
  return 1;
}

const char* kdir::mask() const { return s_ ? s_->mask.c_str() : ""; }
// The pointer leads into the shared entry; copy the name before calling next(), first() or
// close().
const char* kdir::name() const { return s_ && s_->found ? s_->entry.name.c_str() : ""; }
int64_t kdir::size() const { return s_ && s_->found ? s_->entry.size : 0; }

bool kdir::is_readonly() const { return s_ && s_->found && (s_->entry.attributes & platform::attr_readonly); }
bool kdir::is_hidden() const { return s_ && s_->found && (s_->entry.attributes & platform::attr_hidden); }
bool kdir::is_system() const { return s_ && s_->found && (s_->entry.attributes & platform::attr_system); }
bool kdir::is_directory() const {
  return s_ && s_->found && (s_->entry.attributes & platform::attr_directory);
}
bool kdir::is_archive() const { return s_ && s_->found && (s_->entry.attributes & platform::attr_archive); }

file_stamp kdir::stamp() const { return s_ && s_->found ? s_->found_stamp : file_stamp{}; }
// The date word packs year, month and day into 7, 4 and 5 bits: 22639 gives 1980 + 44 = 2024,
// month 3, day 15. The time word counts seconds in twos, so a field of 15 is second 30.
int kdir::year() const { return 1980 + (stamp().date() >> 9); }
int kdir::month() const { return (stamp().date() >> 5) & 0x0F; }
int kdir::day() const { return stamp().date() & 0x1F; }
int kdir::hour() const { return stamp().time() >> 11; }
int kdir::minute() const { return (stamp().time() >> 5) & 0x3F; }
int kdir::second() const { return (stamp().time() & 0x1F) * 2; }

// Directories and hidden entries are not asked for, so they give -1 like a missing file.
int64_t file_size(const char* path) {
  kdir d;
  d.path(path);
  return d.first() ? d.size() : -1;
}

file_stamp get_file_stamp(const char* path) {
  kdir d;
  d.path(path);
  return d.first() ? d.stamp() : file_stamp{};
}

int32_t compare_file_time(const char* a, const char* b) {
  // Widened before subtracting, then clamped: 3000000000 becomes 2147483647 and keeps its sign.
  int64_t diff = static_cast<int64_t>(get_file_stamp(a).raw) - static_cast<int64_t>(get_file_stamp(b).raw);
  if (diff > INT32_MAX) return INT32_MAX;
  if (diff < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(diff);
}
