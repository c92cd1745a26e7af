/*
 * Wraps a file handle in reads by offset that hold no position, so records can be read in any
 * order. The handle is the open state: -1 stands for closed, and both reads give nothing then.
 * read_at is read_some with a short count turned into failure.
 */
#include "msgbase/nodelist/nodelist_file.h"

#include <cstdio>

#include "platform/file.h"

bool NodelistFile::open(const std::string& path) {
  close();
  if (path.empty()) return false;
  return file_.open(path.c_str(), platform::open_rdonly | platform::open_binary,
                    platform::share_deny_none) != -1;
}

void NodelistFile::close() {
  if (file_.handle() != -1) file_.close();
}

int64_t NodelistFile::length() { return is_open() ? file_.filelength() : -1; }

bool NodelistFile::read_at(int64_t offset, void* buffer, size_t n) {
  return read_some(offset, buffer, n) == n;
}

size_t NodelistFile::read_some(int64_t offset, void* buffer, size_t n) {
  if (!is_open() || offset < 0) return 0;
  // Positioned reads: one system call a read, and no position to keep.
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    int64_t got = platform::read_file_at(file_.handle(), out + done, n - done,
                                         offset + static_cast<int64_t>(done));
    // One call may return less than asked, so the loop goes on from done; bytes read before the
    // end or an error still count.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::string nodelist_file_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  return dir + (last == '/' || last == '\\' ? "" : "/") + name;
}
