/*
 * Writes pieces of a packet into files of a fresh numbered folder. The first write calls
 * make_folder, and later ones reuse the folder_ it set. Each file is built piece by piece, literal
 * bytes before the copied range, and is removed again if any step fails.
 */
#include "packets/kept_packet.h"

#include <algorithm>
#include <cstdio>

#include "foundation/util/paths.h"
#include "platform/file.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kFolders = 999;

bool write_all(int fd, const char* data, size_t n) {
  return platform::write_file(fd, data, n) == static_cast<int64_t>(n);
}

}  // namespace

bool KeptPacket::make_folder() {
  if (!folder_.empty()) return true;
  for (int n = 1; n <= kFolders; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "unsaved.%03d", n);
    const std::string path = import_dir_ + generated_name(name);
    if (platform::path_exists(path.c_str())) continue;
    // A failure here, such as another program taking the name first, moves on to the next number,
    // up to 999.
    if (platform::make_directory(path.c_str()) == 0) {
      folder_ = path + "/";
      (void)platform::commit_directory(import_dir_.c_str());  // made; the sync is only sooner
      return true;
    }
  }
  return false;
}

bool KeptPacket::write(const std::string& name, PacketInput* source, const std::vector<KeptPiece>& pieces) {
  if (!make_folder()) return false;
  const std::string path = folder_ + name;
  // Exclusive creation fails on an existing name, so the removal below only ever hits a file made
  // by this call.
  const int fd = platform::create_exclusive(path.c_str(), platform::perm_rw);
  if (fd < 0) return false;
  bool ok = true;
  std::vector<char> buf(kChunk);
  for (const KeptPiece& p : pieces) {
    if (!p.bytes.empty()) ok = ok && write_all(fd, p.bytes.data(), p.bytes.size());
    for (int64_t at = p.offset, end = p.offset + p.length; ok && source && at < end;) {
      const int64_t got = source->read_at(at, buf.data(), static_cast<size_t>(std::min<int64_t>(kChunk, end - at)));
      // A source that ends before the range does fails the whole file instead of shortening it.
      if (got <= 0) {
        ok = false;
        break;
      }
      ok = write_all(fd, buf.data(), static_cast<size_t>(got));
      at += got;
    }
    if (!ok) break;
  }
  ok = ok && platform::commit_file(fd) == 0;
  // The close comes first in the expression so that it runs even after an earlier failure.
  ok = platform::close_file(fd) == 0 && ok;
  if (!ok) {
    platform::remove_file(path.c_str());
    return false;
  }
  (void)platform::commit_directory(folder_.c_str());  // written; the sync is only sooner
  return true;
}
