#include "message/random_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

constexpr int kPieceSize = 512;  // a read: up to 511 characters
// An index of a text larger than this is refused (its offsets are 32 bits).
constexpr int64_t kMaxText = 0x7FFFFFFF;

// The index of a text file: its name with the extension ".SDX", spelled as
// an existing index is or, for a new one, in lower case.
std::string index_name(const std::string& text_path) {
  const size_t slash = text_path.find_last_of('/');
  const size_t dot = text_path.find_last_of('.');
  const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                               ? text_path.substr(0, dot)
                               : text_path;
  return platform::resolve_path_case(stem + platform::generated_name(".SDX"));
}

// The offsets of the pieces of the open text: what fgets reads each time.
std::vector<uint32_t> scan_offsets(kfile& text) {
  std::vector<uint32_t> offsets;
  text.fseek(0, SEEK_SET);
  char piece[kPieceSize];
  for (int64_t here = text.ftell(); here >= 0 && here <= kMaxText && text.fgets(piece, sizeof piece);
       here = text.ftell())
    offsets.push_back(static_cast<uint32_t>(here));
  return offsets;
}

// The stored index of a text of `text_size` bytes, or false when it does
// not hold one: a length that is no multiple of four, a size entry that is
// another, offsets that do not rise or lie past the text.
bool read_index(const std::string& path, int64_t text_size, std::vector<uint32_t>& offsets) {
  kfile f;
  if (!f.fopen(path.c_str(), "rb", CFG ? CFG->share_mode : 0x40)) return false;
  const int64_t len = f.filelength();
  if (len < 4 || len % 4 != 0 || len / 4 - 1 > text_size) return false;
  std::vector<char> raw;
  if (store_read_bytes(f, raw, static_cast<uint64_t>(len)) != load_result::ok) return false;
  const size_t n = static_cast<size_t>(len / 4) - 1;
  if (static_cast<uint32_t>(store_get_i32(raw.data() + 4 * n)) != static_cast<uint64_t>(text_size)) return false;
  offsets.resize(n);
  for (size_t i = 0; i < n; ++i) {
    offsets[i] = static_cast<uint32_t>(store_get_i32(raw.data() + 4 * i));
    if (offsets[i] >= static_cast<uint64_t>(text_size) || (i > 0 && offsets[i] <= offsets[i - 1])) return false;
  }
  return true;
}

// Writes the index beside its place and renames it over the old one; a
// failure leaves the old file as it was.
void write_index(const std::string& path, const std::vector<uint32_t>& offsets, int64_t text_size) {
  std::vector<char> raw(4 * (offsets.size() + 1));
  for (size_t i = 0; i < offsets.size(); ++i) store_put_i32(raw.data() + 4 * i, static_cast<int32_t>(offsets[i]));
  store_put_i32(raw.data() + 4 * offsets.size(), static_cast<int32_t>(text_size));
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string tmp;
  const int fd = platform::create_unique(dir, "ktr", ".tmp", &tmp);
  if (fd < 0) return;
  bool ok = platform::write_file(fd, raw.data(), raw.size()) == static_cast<int64_t>(raw.size());
  ok = platform::close_file(fd) == 0 && ok;
  if (!ok || platform::rename_path(tmp.c_str(), path.c_str()) != 0) platform::remove_file(tmp.c_str());
}

bool is_quote_mark(char c) { return c == '"' || c == '\''; }

}  // namespace

char* GetRandomLine(char* buffer, size_t size, const char* file) {
  if (!file || !*file || size == 0) return buffer;
  const std::string text_path = platform::resolve_path_case(native_path(CfgFullPath(file)));
  const std::string idx_path = index_name(text_path);
  kfile text;
  if (!text.fopen(text_path.c_str(), "rb", CFG ? CFG->share_mode : 0x40)) return buffer;
  const int64_t text_size = text.filelength();
  if (text_size <= 0 || text_size > kMaxText) return buffer;

  std::vector<uint32_t> offsets;
  platform::path_info ti, xi;
  const bool fresh = platform::stat_path(text_path.c_str(), &ti) == 0 &&
                     platform::stat_path(idx_path.c_str(), &xi) == 0 && ti.mtime <= xi.mtime;
  if (!fresh || !read_index(idx_path, text_size, offsets)) {
    offsets = scan_offsets(text);
    write_index(idx_path, offsets, text_size);
  }
  if (offsets.empty()) return buffer;

  const uint32_t at = offsets[static_cast<size_t>(std::rand()) % offsets.size()];
  if (text.fseek(at, SEEK_SET) != 0) return buffer;
  char piece[kPieceSize];
  if (!text.fgets(piece, sizeof piece)) return buffer;
  char* s = strskipws(piece);
  strtrim(s);
  const size_t n = std::strlen(s);
  if (n >= 2 && is_quote_mark(s[0]) && is_quote_mark(s[n - 1])) {
    s[n - 1] = '\0';
    ++s;
  }
  strxcpy(buffer, s, size);
  return buffer;
}
