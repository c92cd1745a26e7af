#include "msgbase/pcboard/pcboard_setup.h"

#include <algorithm>
#include <cstring>

#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"
#include "foundation/util/text_lines.h"

namespace {

constexpr size_t kPathChars = 259;
constexpr int kLongestKept = 1023;  // longer lines still count, with this much kept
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

}  // namespace

void PcbDatLines::read(kfile& f) {
  lines_.clear();
  TextLineReader reader(f, kLongestKept);
  std::string line;
  while (reader.read(line) != 0) lines_.push_back(trimmed(line));
}

std::string PcbDatLines::line(size_t n) const { return n >= 1 && n <= lines_.size() ? lines_[n - 1] : std::string(); }

PcbConferenceList::Status PcbConferenceList::start(kfile& f) {
  unsigned char head[2];
  if (f.fread(head, 1, 2) != 2) return Status::cut;
  length_ = store_get_u16(head);
  if (length_ < kMinRecord) return Status::short_records;
  buf_.assign(length_, 0);
  return Status::ok;
}

int PcbConferenceList::next(kfile& f, PcbConference& c) {
  const size_t got = f.fread(buf_.data(), 1, buf_.size());
  if (got == 0) return 0;
  if (got < buf_.size()) return -1;
  c = PcbConference{};
  c.name = field_text(buf_.data(), kNameField, c.text_cut);
  c.private_flag = buf_[18] != 0;
  c.echo_flag = buf_[19] != 0;
  c.path = field_text(buf_.data() + kPathAt, buf_.size() - kPathAt, c.text_cut);
  return 1;
}
