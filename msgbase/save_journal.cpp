/*
 * Each write first records the file's length and the bytes it will replace; undo() puts the bytes
 * back, then cuts the files. The journal holds plain pointers, so the files must outlive it until
 * undo() or commit().
 */
#include "msgbase/save_journal.h"

#include <algorithm>
#include <cerrno>

bool BaseSaveJournal::write(BaseFile& f, uint64_t offset, const void* buf, size_t n) {
  // The length is taken again: what a short write of this save left
  // behind is not in the size the file learned.
  f.refresh();
  if (std::none_of(lengths_.begin(), lengths_.end(), [&](const Length& l) { return l.f == &f; }))
    lengths_.push_back({&f, f.size()});
  uint64_t size = f.size();
  // Bytes past the first recorded length are this save's own and need no copy: with length 100,
  // writing 20 bytes at 90 keeps 10.
  for (const Length& l : lengths_)
    if (l.f == &f) size = std::min(size, l.size);
  if (offset < size) {
    const size_t keep = size_t(std::min<uint64_t>(n, size - offset));
    std::vector<uint8_t> old(keep);
    if (f.read_at(offset, old.data(), keep) != keep) {
      errno = EIO;
      return false;
    }
    patches_.push_back({&f, offset, std::move(old)});
  }
  return f.write_at(offset, buf, n);
}

bool BaseSaveJournal::undo() {
  bool ok = true;
  // Where writes overlap, the oldest bytes must land last.
  for (auto p = patches_.rbegin(); p != patches_.rend(); ++p)
    ok = p->f->write_at(p->offset, p->old.data(), p->old.size()) && ok;
  for (const Length& l : lengths_) {
    l.f->refresh();
    if (l.f->size() > l.size) ok = l.f->truncate(l.size) && ok;
  }
  commit();
  return ok;
}

void BaseSaveJournal::commit() {
  patches_.clear();
  lengths_.clear();
}
