// kdir: a DOS-style directory search, one entry per call, and the file
// functions built on it (size, last-write stamp, comparison of two stamps).
//
// The mask is a path whose last part may hold the wildcards '*' (any run of
// characters) and '?' (one character); it may be DOS-style (native_path,
// paths.h) and its directory is found without regard to case. Names match
// without regard to ASCII case, and a mask ending in ".*" also matches names
// without a dot, so "*.*" finds every name. The search finds plain files and
// read-only files; directories, hidden entries (names beginning with '.')
// and system entries (devices, fifos, sockets, dangling links) only when
// asked for. "." and ".." count as directories.
#ifndef KTR_FOUNDATION_UTIL_KDIR_H_
#define KTR_FOUNDATION_UTIL_KDIR_H_

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/util/dates.h"

class kdir {
 public:
  kdir();
  // Ends a search still running.
  virtual ~kdir();
  kdir(const kdir&) = delete;
  kdir& operator=(const kdir&) = delete;

  // Sets the mask for the next first(); the text is copied. The search
  // attributes added so far stay. Returns 1.
  int path(const char* mask);

  // Widen the search (after path()): read-only 1 and archive 0x20 change
  // nothing, since such files are always found; hidden 2, system 4 and
  // directories 0x10 add those entries.
  void want_readonly();
  void want_hidden();
  void want_system();
  void want_directories();
  void want_archive();

  // Starts the search; true when an entry was found (then the accessors
  // describe it). False when nothing matches or the directory cannot be
  // read.
  bool first();
  // The next entry; false at the end.
  bool next();
  // Ends the search: 1, or 0 when no mask was ever set.
  int close();

  // The mask ("" before path()), the found entry's name (without directory)
  // and size in bytes (0 for a directory).
  const char* mask() const;
  const char* name() const;
  int64_t size() const;

  bool is_readonly() const;
  bool is_hidden() const;
  bool is_system() const;
  bool is_directory() const;
  bool is_archive() const;

  // The found entry's last-write time in local time, as its DOS words hold
  // it: year 1980-2107, month, day, hour, minute, second (even).
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  // The same as one stamp (0 when the time does not fit a DOS stamp).
  file_stamp stamp() const;

 private:
  struct search;
  bool accept();  // the entry passes the attribute filter; takes its stamp
  std::unique_ptr<search> s_;
};

// The size of the file the path (or mask) names, -1 when nothing matches.
int64_t file_size(const char* path);

// The last-write stamp of the file the path names, 0 when nothing matches.
file_stamp get_file_stamp(const char* path);

// The stamp of a minus that of b: positive when a is newer, negative when it
// is older (a missing file counts as 0). The difference keeps its sign for
// every pair of dates a stamp can hold.
int32_t compare_file_time(const char* a, const char* b);

// True when name matches the DOS wildcard mask (no directory part) as the
// search does.
bool dos_name_matches(const char* mask, const char* name);

#endif  // KTR_FOUNDATION_UTIL_KDIR_H_
