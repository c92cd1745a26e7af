// The writes of one save into the files of a base (BaseFile), kept so that
// a save that cannot finish takes every one of them back: a region
// rewritten in place gets its old bytes again, a file written past its end
// is cut back to its old length. A full disk, a file-size limit or a write
// error then leaves the base as it was before the save, with no orphan
// text in it and no header that points at one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "msgbase/base_file.h"

class BaseSaveJournal {
 public:
  BaseSaveJournal() = default;
  BaseSaveJournal(const BaseSaveJournal&) = delete;
  BaseSaveJournal& operator=(const BaseSaveJournal&) = delete;

  // Writes all `n` bytes at `offset` of `f`, keeping first the bytes they
  // replace and the file's length before the save's first write to it.
  // False when the write failed or was short (errno tells why); whatever
  // part of it reached the file is still taken back by undo(). When the
  // bytes to be replaced cannot be read, nothing is written and the result
  // is false.
  [[nodiscard]] bool write(BaseFile& f, uint64_t offset, const void* buf, size_t n);

  // Takes back every write, the latest first, and forgets them. False when
  // some of it could not be taken back.
  bool undo();

  // Forgets the writes: the save is done.
  void commit();

 private:
  struct Patch {
    BaseFile* f;
    uint64_t offset;
    std::vector<uint8_t> old;
  };
  struct Length {
    BaseFile* f;
    uint64_t size;
  };
  std::vector<Patch> patches_;
  std::vector<Length> lengths_;
};
