/*
 * File helpers shared by the packet code: splitting text into lines, reading a file whole under a
 * size limit, and copying one into an open file. Both file readers open with the share mode from
 * packet_share.
 */
#include "packets/packet_files.h"

#include "config/kestro_cfg.h"
#include "foundation/util/kfile.h"
#include "platform/file.h"

namespace {

constexpr size_t kChunk = 64 * 1024;

}  // namespace

int packet_share() { return CFG ? CFG->share_mode : platform::share_deny_none; }

std::vector<std::string> packet_lines(std::string_view text) {
  std::vector<std::string> out;
  size_t at = 0;
  // "a\r\n\r\nb\n" gives "a", "" and "b": blank lines stay, but a final newline adds none.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    at = end + 1;
  }
  return out;
}

bool read_small_file(const std::string& path, size_t max, std::string& out, bool* too_big) {
  out.clear();
  *too_big = false;
  kfile f;
  if (f.open(path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) < 0) return false;
  const int64_t n = f.filelength();
  if (n < 0) return false;
  // Checked before the resize, so an oversized file costs no memory; `too_big` tells this refusal
  // from a failed open or read.
  if (n > static_cast<int64_t>(max)) {
    *too_big = true;
    return false;
  }
  out.resize(static_cast<size_t>(n));
  return n == 0 || f.read(out.data(), static_cast<uint32_t>(n)) == n;
}

bool copy_file_into(const std::string& path, kfile& out) {
  kfile in;
  if (in.open(path.c_str(), platform::open_rdonly | platform::open_binary, packet_share()) < 0) return false;
  std::vector<char> buf(kChunk);
  for (;;) {
    const int32_t got = in.read(buf.data(), static_cast<uint32_t>(buf.size()));
    if (got < 0) return false;
    if (got == 0) return true;
    // On failure `out` keeps the chunks already written; cleaning up is the caller's task.
    if (out.fwrite(buf.data(), 1, static_cast<size_t>(got)) != static_cast<size_t>(got)) return false;
  }
}
