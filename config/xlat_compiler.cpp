/*
 * Turns the text tables listed in CFG into fixed-size binary records and joins them into one image
 * file. CompileXlat writes a temporary file beside the target, character-set records before escape
 * records, and renames it into place once all writes have succeeded. A table passes through
 * open_table, then TableLines for its counted lines and output_bytes for the bytes of an entry
 * line. The record builders start from usable defaults, so a table that cannot be read still fills
 * its place.
 */
#include "config/xlat_compiler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

constexpr size_t kMaxLine = 255;
// Offset of the map in a character-set record. With four bytes per code, code 128 lies at 46 + 512
// = 558 and code 255 ends at 1070, the record size.
constexpr size_t kTableEntries = 46;
constexpr size_t kEscapeEntry = 5;

// Reads the counted lines of a table file: comment and blank lines left
// out, comments cut, trailing blanks removed, each line at most 255
// characters (the rest of a longer line is dropped, never read as a line of
// its own).
class TableLines {
 public:
  explicit TableLines(kfile& f) : f_(f) {}

  bool next(std::string& line) {
    for (;;) {
      if (!read_raw(line)) return false;
      if (line.empty() || line[0] == ';' || strisblank(line.c_str())) continue;
      // Starting at index 2 keeps a ';' that is the second character of an escape sequence. A line
      // such as "  ; note" is cut to nothing here, yet is still returned and counted.
      const size_t comment = line.find(';', 2);
      if (comment != std::string::npos) line.resize(comment);
      while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
      return true;
    }
  }

 private:
  bool read_raw(std::string& line) {
    line.clear();
    int c = f_.fgetc();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = f_.fgetc())
      if (line.size() < kMaxLine) line += static_cast<char>(c);
    return true;
  }
  kfile& f_;
};

// The output bytes of the tokens in `text` (at most three).
std::vector<uint8_t> output_bytes(const char* text) {
  std::vector<uint8_t> out;
  const char* p = text;
  // The limit counts bytes, not tokens, so a token that gives nothing uses up no place. For
  // example, "\d27 [ \x41" gives 27, '[' and 65.
  while (*p && out.size() < 3) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    const std::string token(start, p);
    if (token[0] != '\\') {
      out.push_back(static_cast<uint8_t>(token[0]));
      continue;
    }
    if (token.size() < 2) continue;
    const char kind = token[1];
    if (kind == '\\') {
      out.push_back('\\');
    } else if (kind == 'd' || kind == 'D' || kind == 'x' || kind == 'X') {
      const char* digits = token.c_str() + 2;
      char* end = nullptr;
      // strtoul reports overflow through errno but never clears it, so an old error would reject a
      // good number.
      errno = 0;
      const unsigned long v = std::strtoul(digits, &end, (kind == 'd' || kind == 'D') ? 10 : 16);
      // A number that is no byte gives nothing, never a byte cut from it.
      if (end != digits && errno == 0 && v <= 255 && digits[0] != '-' && digits[0] != '+')
        out.push_back(static_cast<uint8_t>(v));
    }
    // "\0" and a backslash with any other letter give nothing.
  }
  return out;
}

std::string trimmed(std::string s) {
  strtrim(s);
  strltrim(s);
  return s;
}

void put_text(uint8_t* field, size_t size, const std::string& text) {
  // Clearing first and copying at most size - 1 bytes keeps the field NUL-terminated: a 17-byte
  // field holds up to 16 characters.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool open_table(kfile& f, const std::string& path) {
  if (!f.fopen(path.c_str(), "rb", CFG->share_mode)) return false;
  AddFileDependency(path.c_str(), 0);
  if (!CfgOptions.quiet) CfgPrintf("\n\376 Reading %s", path.c_str());
  return true;
}

std::array<uint8_t, kXlatTableRecordSize> table_record(const std::string& path) {
  std::array<uint8_t, kXlatTableRecordSize> rec{};
  // Codes the table does not reach keep this mapping to themselves; a table that starts at 128
  // leaves 0 to 127 unchanged.
  for (int code = 0; code < 256; ++code) {
    rec[kTableEntries + 4 * code] = 1;
    rec[kTableEntries + 4 * code + 1] = static_cast<uint8_t>(code);
  }
  kfile f;
  if (!open_table(f, path)) return rec;
  TableLines lines(f);
  std::string line;
  int32_t header[3] = {0, 0, 0};
  std::string name, kludge;
  int count = 0;
  int code = 256;
  while (lines.next(line)) {
    ++count;
    if (count <= 3) {
      header[count - 1] = static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
      if (count == 3) code = (header[2] == 1 || header[0] > 0xFFFF) ? 0 : 128;
      continue;
    }
    if (count == 4) {
      name = trimmed(line);
      continue;
    }
    if (count == 5) {
      kludge = trimmed(line);
      if (header[2] != 0) kludge.append(" ").append(std::to_string(header[2]));
      continue;
    }
    if (CfgEqualNoCase(line.c_str(), "END")) break;
    // The last input code is 255: a table that lists more stops there
    // instead of writing past its map.
    if (code > 255) break;
    const std::vector<uint8_t> out = output_bytes(line.c_str());
    uint8_t* e = &rec[kTableEntries + 4 * code];
    // The entry still holds {1, code, 0, 0}; without clearing, a line with no output would leave a
    // stray byte behind.
    std::memset(e, 0, 4);
    e[0] = static_cast<uint8_t>(out.size());
    std::copy(out.begin(), out.end(), e + 1);
    ++code;
  }
  for (int i = 0; i < 3; ++i) store_put_i32(rec.data() + 4 * i, header[i]);
  put_text(&rec[12], 17, name);
  put_text(&rec[29], 17, kludge);
  return rec;
}

std::array<uint8_t, kXlatEscapeRecordSize> escape_record(const std::string& path) {
  std::array<uint8_t, kXlatEscapeRecordSize> rec{};
  kfile f;
  if (!open_table(f, path)) return rec;
  TableLines lines(f);
  std::string line;
  std::vector<std::array<uint8_t, kEscapeEntry>> entries;
  bool header = true;
  while (lines.next(line)) {
    if (header) {
      put_text(rec.data(), kXlatEscapeNameSize, trimmed(line));
      header = false;
      continue;
    }
    // Tested before an entry is added, so at most 256 are collected, which just fills the record:
    // 30 + 256 * 5 = 1310.
    if (CfgEqualNoCase(line.c_str(), "END") || entries.size() >= 256) break;
    std::array<uint8_t, kEscapeEntry> e{};
    // The two characters are taken as they are, without escapes: "'e \x82" becomes {39, 101, 130,
    // 0, 0}.
    e[0] = static_cast<uint8_t>(line[0]);
    e[1] = line.size() > 1 ? static_cast<uint8_t>(line[1]) : 0;
    const std::vector<uint8_t> out = output_bytes(line.size() > 2 ? line.c_str() + 2 : "");
    std::copy(out.begin(), out.end(), e.begin() + 2);
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return CompareEscapeEntries(a.data(), b.data()) < 0;
  });
  store_put_i32(rec.data() + kXlatEscapeCountOffset, static_cast<int32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    std::copy(entries[i].begin(), entries[i].end(), rec.begin() + kXlatEscapeEntriesOffset + kEscapeEntry * i);
  return rec;
}

// The path the image is written under: a configured name as spelled, the
// made-up default in lower case, an existing file's spelling when one is
// there in another case.
std::string image_path() {
  const std::string configured = CFG->xlat_image;
  const std::string name = configured == kDefaultXlatImage ? generated_name(configured) : configured;
  return platform::resolve_path_case(native_path(CfgFullPath(name.c_str())));
}

}  // namespace

// strncmp compares unsigned bytes, so those above 127 sort after ASCII, and it stops at a shared
// zero: {65, 0, 1, 0, 0} and {65, 0, 2, 0, 0} count as equal, and the stable sort then keeps them
// in file order.
int CompareEscapeEntries(const uint8_t* a, const uint8_t* b) {
  return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), kEscapeEntry);
}

bool CompileXlat() {
  if (CFG->xlat_tables.empty() && CFG->xlat_escapes.empty()) return true;
  const std::string target = image_path();
  const size_t slash = target.find_last_of('/');
  // The temporary file goes into the target's own directory because a rename cannot cross file
  // systems. The slash is kept, so "/x" gives "/" and not an empty name.
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string temp;
  const int handle = platform::create_unique(dir, ".kestxlat", ".tmp", &temp);
  if (handle < 0) return false;
  kfile out(handle);
  bool ok = true;
  for (const XlatEntry& e : CFG->xlat_tables) {
    // A record is written even for an unreadable table, because records are found by position:
    // with two tables, escape record 1 lies at 2 * 1070 + 1310 = 3450. After a failed write the
    // remaining tables are still read, which keeps them among the dependencies.
    const auto rec = table_record(e.source);
    ok = ok && out.write(rec.data(), rec.size()) == static_cast<int32_t>(rec.size());
  }
  for (const XlatEntry& e : CFG->xlat_escapes) {
    const auto rec = escape_record(e.source);
    ok = ok && out.write(rec.data(), rec.size()) == static_cast<int32_t>(rec.size());
  }
  // Committed before the rename, so that the target name is not given to data still on its way to
  // the disk.
  ok = ok && platform::commit_file(out.handle()) == 0;
  // close() stands first so that it runs even after a failure.
  ok = out.close() == 0 && ok;
  if (ok && platform::rename_path(temp.c_str(), target.c_str()) == 0) return true;
  platform::remove_file(temp.c_str());
  return false;
}
