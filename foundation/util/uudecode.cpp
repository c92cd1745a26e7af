/*
 * Decodes a uuencoded text file into a new file in the given directory and returns its path, or an
 * empty string on failure. The lines up to "begin" may replace the decoding table and must supply
 * the name; the lines after it are decoded one by one until an "end" line. Both phases share one
 * input stream and one table, so their order matters.
 */
#include "foundation/util/uudecode.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "platform/file.h"

namespace {

// Maps a character to its 6-bit value, with -1 for one outside the alphabet. By default 96 counts
// as 0 like the blank, and 126 as 62 like '^'.
struct alphabet {
  int value[256];
  char fill;
  alphabet() : fill(' ') {
    for (int& v : value) v = -1;
    for (int c = 32; c <= 95; ++c) value[c] = c - 32;
    value[96] = 0;
    value[126] = 62;
  }
};

// One whole line without its line end; false at the end of the file.
bool read_line(kfile& f, std::string* line) {
  line->clear();
  char buf[512];
  bool any = false;
  // A line longer than the buffer arrives in pieces, which are joined until one ends in a line
  // feed.
  while (f.fgets(buf, sizeof buf) != nullptr) {
    any = true;
    size_t n = std::strlen(buf);
    bool complete = n > 0 && buf[n - 1] == '\n';
    if (complete) buf[--n] = '\0';
    line->append(buf, n);
    if (complete) break;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

std::string word(const std::string& line, size_t index) {
  size_t pos = 0;
  for (size_t i = 0;; ++i) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (i == index) return line.substr(pos, end - pos);
    if (end == pos) return {};
    pos = end;
  }
}

bool starts_ignoring_case(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// "end" alone (trailing blanks allowed): the end even where the alphabet
// holds its letters, since no data line is that short.
bool is_end_line(const std::string& line) {
  // Tests the length only; the caller has already matched the prefix.
  size_t n = line.size();
  while (n > 3 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  return n == 3;
}

bool same_word(const std::string& w, const char* keyword) {
  return w.size() == std::strlen(keyword) && starts_ignoring_case(w, keyword);
}

}  // namespace

std::string uudecode_file(const char* file, const char* directory) {
  if (file == nullptr || directory == nullptr) return {};
  kfile in;
  if (in.fopen(file, "rt", platform::share_deny_none) == nullptr) return {};

  alphabet table;
  std::string line, name;
  while (read_line(in, &line)) {
    std::string first = word(line, 0);
    if (same_word(first, "table")) {
      for (int& v : table.value) v = -1;
      int given = 0;
      // The characters that follow take the values 0 to 63 in order, over as many lines as needed;
      // the first also becomes the fill.
      while (given < 64 && read_line(in, &line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        for (unsigned char c : line) {
          if (given == 64) break;
          if (given == 0) table.fill = static_cast<char>(c);
          table.value[c] = given++;
        }
      }
      continue;
    }
    if (same_word(first, "begin")) {
      // The third word, as in "begin 644 a.txt".
      name = word(line, 2);
      break;
    }
  }
  if (name.empty()) return {};
  std::string bare = safe_file_name(name.c_str());
  if (bare.empty()) return {};

  std::string dir = directory;
  add_backslash(dir);
  std::string out_path = add_path(dir.c_str(), bare.c_str());
  int fd = platform::create_exclusive(native_path(out_path).c_str(), platform::perm_rw);
  if (fd == -1) return {};
  kfile out(fd);

  bool ended = false, failed = false;
  unsigned char bytes[256];
  while (!failed && read_line(in, &line)) {
    if (line.empty()) continue;
    int n = table.value[static_cast<unsigned char>(line[0])];
    // With the default table 'e' has no value, so whatever starts with "end" stops the loop. A
    // table that includes 'e' requires the bare word.
    if (starts_ignoring_case(line, "end") && (n < 0 || is_end_line(line))) {
      ended = true;
      break;
    }
    if (n < 0) continue;
    if (n == 0) continue;
    // A count of 45 ('M') gives 15 groups and 61 characters. The largest count, 63, yields 63
    // bytes, well within the buffer.
    size_t groups = (static_cast<size_t>(n) + 2) / 3;
    size_t need = 1 + 4 * groups;
    // Restores trailing blanks lost on the way, and keeps the indexing below inside the line.
    if (line.size() < need) line.append(need - line.size(), table.fill);
    size_t k = 0;
    for (size_t g = 0; g < groups; ++g) {
      int v[4];
      for (int j = 0; j < 4; ++j) {
        int x = table.value[static_cast<unsigned char>(line[1 + 4 * g + j])];
        v[j] = x < 0 ? 0 : x;
      }
      // Four 6-bit values make three bytes: "0V%T" is 16, 54, 5, 52 and gives 67, 97, 116, or
      // "Cat".
      bytes[k++] = static_cast<unsigned char>(v[0] * 4 + v[1] / 16);
      bytes[k++] = static_cast<unsigned char>((v[1] % 16) * 16 + v[2] / 4);
      bytes[k++] = static_cast<unsigned char>((v[2] % 4) * 64 + v[3]);
    }
    // Writes n bytes, not k, so the padding of the last group is dropped.
    if (out.write(bytes, static_cast<uint32_t>(n)) != n) failed = true;
  }
  // Closing can still report a failed write, so it counts towards the result.
  if (out.close() != 0) failed = true;
  in.close();
  if (!ended || failed) return {};
  return out_path;
}
