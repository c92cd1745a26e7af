// Reading a directory: the entries of one directory, one at a time, with what
// a DOS directory search reports of each (name, size, last-write time and the
// attribute bits it can tell on Linux).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// One entry as a DOS search sees it. Attribute bits follow DOS: read-only 1
// (no write permission for the owner), hidden 2 (a name beginning with '.'),
// system 4 (neither a plain file nor a directory: device, fifo, socket),
// directory 0x10; archive 0x20 is set on every plain file, since Linux keeps
// no such flag and DOS sets it on every file written.
struct dir_entry {
  std::string name;
  int64_t size = 0;
  int64_t mtime = 0;  // UTC seconds
  uint32_t attributes = 0;
  // The name is a symbolic link (size, time and attributes are its target's,
  // or those of a system entry when it dangles). Readers of message folders
  // take only plain files that are no links.
  bool is_link = false;
};

inline constexpr uint32_t attr_readonly = 0x01;
inline constexpr uint32_t attr_hidden = 0x02;
inline constexpr uint32_t attr_system = 0x04;
inline constexpr uint32_t attr_directory = 0x10;
inline constexpr uint32_t attr_archive = 0x20;

// The entry that `name` (no wildcards, no separator) names in `directory`,
// looked up without regard to case as every name here is, without reading
// the whole directory when the name exists as given. The entry carries the
// name as spelled on disk. False when there is none.
bool find_entry(const std::string& directory, const std::string& name, dir_entry* entry);

// An open directory. Owns its system handle; closes it when destroyed.
class dir_reader {
 public:
  dir_reader() = default;
  ~dir_reader();
  dir_reader(const dir_reader&) = delete;
  dir_reader& operator=(const dir_reader&) = delete;

  // Opens the directory (its name looked up without regard to case, as every
  // path here is). True on success; false with errno set.
  bool open(const std::string& directory);

  // The next entry, "." and ".." included, in the system's order. False at
  // the end or when the directory is not open. An entry that vanishes between
  // reading its name and its details is passed over; a dangling symbolic link
  // is reported as a system entry of size 0.
  bool next(dir_entry* entry);

  // The next entry's name, and whether it is a plain file that is no
  // symbolic link, as the directory itself tells it: no entry is looked at
  // beyond what reading the directory gives, save where the file system
  // leaves the kind open (then one look at the name, not following a
  // link). "." and ".." included. False at the end or when the directory is
  // not open.
  bool next_name(std::string* name, bool* plain_file);

  // Ends the reading; safe to call more than once.
  void close();

  bool is_open() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;  // the system's directory stream
  std::string directory_;   // as opened, for the details of each entry
};

}  // namespace platform
