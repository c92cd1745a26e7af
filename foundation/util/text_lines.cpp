#include "foundation/util/text_lines.h"

#include <cstring>
#include <vector>

#include "foundation/util/kfile.h"

namespace {

// Reads one piece of a line into buf (size bytes). False at the end of the
// file. `ended` tells whether the piece holds the line end; a NUL inside the
// piece hides it from strlen, so the bytes fgets left alone are marked and
// searched.
bool read_piece(kfile& file, char* buf, int size, bool& ended) {
  std::memset(buf, 'X', static_cast<size_t>(size));
  if (!file.fgets(buf, size)) return false;
  const size_t n = std::strlen(buf);
  ended = (n > 0 && buf[n - 1] == '\n') ||
          std::memchr(buf + n, '\n', static_cast<size_t>(size - 1) - n) != nullptr;
  return true;
}

}  // namespace

int read_text_line(kfile& file, char* buf, int size) {
  bool ended = false;
  if (!read_piece(file, buf, size, ended)) return 0;
  size_t n = std::strlen(buf);
  if (ended) {
    if (n > 0 && buf[n - 1] == '\n') buf[--n] = '\0';
    if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
    return 1;
  }
  // No line end: the last line of the file, a line that fills the buffer
  // exactly (only its line end is left to read), or a line that does not
  // fit. Whatever still follows on this line is passed over.
  std::vector<char> rest(static_cast<size_t>(size));
  bool fits = true;
  bool first = true;
  bool rest_ended = false;
  while (!rest_ended && read_piece(file, rest.data(), size, rest_ended)) {
    if (!first) continue;
    first = false;
    size_t m = std::strlen(rest.data());
    while (m > 0 && (rest[m - 1] == '\n' || rest[m - 1] == '\r')) --m;
    fits = m == 0;
  }
  if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
  return fits ? 1 : -1;
}
