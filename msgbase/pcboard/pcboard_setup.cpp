#include "msgbase/pcboard/pcboard_setup.h"

#include <algorithm>
#include <cstring>

#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"

namespace {

constexpr size_t kPathChars = 259;
constexpr size_t kLongestKept = 1023;  // longer lines still count, with this much kept
constexpr size_t kNameField = 18;
constexpr size_t kPathAt = 27;

std::string trimmed(const std::string& line) {
  size_t first = 0, last = line.size();
  while (first < last && static_cast<unsigned char>(line[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(line[last - 1]) <= 32) --last;
  return line.substr(first, std::min(last - first, kPathChars));
}

// The zero-terminated text of a field; `cut` set when the field holds no zero.
std::string field_text(const unsigned char* p, size_t width, bool& cut) {
  const char* s = reinterpret_cast<const char*>(p);
  const size_t n = strnlen(s, width);
  if (n == width) cut = true;
  return std::string(s, n);
}

// Up to n bytes from the file's position, through its stream or its handle.
size_t read_some(kfile& f, void* buf, size_t n) {
  if (f.stream()) return f.fread(buf, 1, n);
  const int32_t got = f.read(buf, static_cast<uint32_t>(n));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// The whole of n bytes, or as many as the file still holds.
size_t read_full(kfile& f, unsigned char* buf, size_t n) {
  size_t filled = 0;
  while (filled < n) {
    const size_t got = read_some(f, buf + filled, n - filled);
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

}  // namespace

void PcbDatLines::read(kfile& f) {
  lines_.clear();
  std::string line;
  bool open_line = false;  // characters (or a NUL) since the last line end
  bool nul = false;        // the rest of the line is dropped
  bool after_cr = false;   // an LF now ends nothing: it belongs to the CR
  auto end_line = [&] {
    lines_.push_back(trimmed(line));
    line.clear();
    open_line = nul = false;
  };
  char buf[8192];
  size_t total = 0;
  while (total < kMaxBytes) {
    const size_t got = read_some(f, buf, std::min(sizeof buf, kMaxBytes - total));
    if (got == 0) break;
    total += got;
    for (size_t i = 0; i < got; ++i) {
      const char c = buf[i];
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = false;
      if (c == 0x1A) {  // a ^Z ends a DOS text
        total = kMaxBytes;
        break;
      }
      if (c == '\n' || c == '\r') {
        after_cr = c == '\r';
        end_line();
        continue;
      }
      open_line = true;
      if (c == '\0') nul = true;
      if (!nul && line.size() < kLongestKept) line += c;
    }
  }
  if (open_line) end_line();
}

std::string PcbDatLines::line(size_t n) const { return n >= 1 && n <= lines_.size() ? lines_[n - 1] : std::string(); }

PcbConferenceList::Status PcbConferenceList::start(kfile& f) {
  unsigned char head[2];
  if (read_full(f, head, 2) != 2) return Status::cut;
  length_ = store_get_u16(head);
  if (length_ < kMinRecord) return Status::short_records;
  buf_.assign(length_, 0);
  return Status::ok;
}

int PcbConferenceList::next(kfile& f, PcbConference& c) {
  const size_t got = read_full(f, buf_.data(), buf_.size());
  if (got == 0) return 0;
  if (got < buf_.size()) return -1;
  c = PcbConference{};
  c.name = field_text(buf_.data(), kNameField, c.text_cut);
  c.private_flag = buf_[18] != 0;
  c.echo_flag = buf_[19] != 0;
  c.path = field_text(buf_.data() + kPathAt, buf_.size() - kPathAt, c.text_cut);
  return 1;
}
