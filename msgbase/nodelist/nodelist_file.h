// One file of a nodelist index or a raw nodelist, as the readers use it:
// opened read-only and deny-none through the path layer (DOS paths, any
// case), read at offsets, never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/kfile.h"

class NodelistFile {
 public:
  NodelistFile() = default;
  NodelistFile(const NodelistFile&) = delete;
  NodelistFile& operator=(const NodelistFile&) = delete;

  // Opens `path` (closing what was open). True when it is open.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return file_.handle() != -1; }

  // The length of the file now, or -1 when it is closed or cannot be found.
  int64_t length();
  // Reads exactly n bytes at offset. False (buffer contents unspecified) when
  // the file is closed, the offset is negative or the file ends first.
  bool read_at(int64_t offset, void* buffer, size_t n);
  // Reads at most n bytes at offset: the count read, 0 at the end or on error.
  size_t read_some(int64_t offset, void* buffer, size_t n);

 private:
  kfile file_;
};

// `name` in the directory `dir` (DOS or native spelling, with or without a
// trailing separator); `name` alone when dir is empty.
std::string nodelist_file_path(const std::string& dir, const std::string& name);
