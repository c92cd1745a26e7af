/*
 * Decodes the pieces of a QWK packet from raw bytes: the control file and the conference map as
 * text lines, message headers as fixed fields of a block, message texts in chunks. QwkWalker steps
 * from header to header by block count and fills a QwkEntry, which ReadQwkText then uses to find
 * the text; the header goes on through QwkHeaderToMsg into a message record. The walker keeps its
 * position between calls, and once it has stopped it stays stopped. A block count is held to the
 * bytes left in the file before the walk moves by it.
 */
#include "packets/qwk_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "msgbase/kmsg.h"
#include "packets/packet_files.h"

namespace {

constexpr uint8_t kLineEnd = 0xE3;
constexpr uint8_t kKilled = 0xE2;
constexpr size_t kChunk = 64 * 1024;

// The lines of a text, LF or CR LF ended, each without its trailing blanks.
std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> out = packet_lines(text);
  for (std::string& line : out)
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return out;
}

// A decimal number of digits alone (blanks around allowed); false for
// anything else or a value above `max`.
bool decimal(std::string_view s, uint64_t max, uint64_t& value) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  if (b == e) return false;
  uint64_t v = 0;
  for (size_t i = b; i < e; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    // Testing after each digit keeps v from overflowing: with a max of 0xFFFFFFFF, one more digit
    // still fits in 64 bits. The caller's value is written only on success.
    if (v > max) return false;
  }
  value = v;
  return true;
}

// A blank-padded header field, up to its first NUL, without trailing blanks.
std::string field(const uint8_t* p, size_t width) {
  // The NUL is looked for first, so bytes behind it are dropped even when they are not blank:
  // "BOB", NUL, "X" gives "BOB". A field filled to its full width needs no NUL.
  size_t n = 0;
  while (n < width && p[n]) ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

QwkControl ParseQwkControl(std::string_view text) {
  QwkControl c;
  const std::vector<std::string> lines = text_lines(text);
  if (lines.size() >= 5) {
    const std::string& l5 = lines[4];
    const size_t comma = l5.find(',');
    if (comma != std::string::npos) {
      c.id_found = true;
      size_t b = comma + 1;
      while (b < l5.size() && (l5[b] == ' ' || l5[b] == '\t')) ++b;
      c.bbs_id = l5.substr(b);
    }
  }
  if (lines.size() < 11) return c;
  // Line 11 is the highest index: one conference more than it says (as a C
  // reader takes a number: its leading digits, 0 without any).
  int64_t want = 1;
  {
    const char* p = lines[10].c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    // The bound on v ends the loop soon after 32 bits are exceeded, so a long run of digits cannot
    // overflow int64_t.
    for (; *p >= '0' && *p <= '9' && v < 0xFFFFFFFFLL; ++p) v = v * 10 + (*p - '0');
    // "2" gives 3 conferences and a line without digits gives 1; "-1" gives 0, so the loop below
    // reads none.
    want = (minus ? -v : v) + 1;
  }
  // Both lines of a pair must exist: a number on the last line, with no name line after it, is not
  // taken.
  for (size_t i = 11; i + 1 < lines.size() && static_cast<int64_t>(c.conferences.size()) < want; i += 2) {
    uint64_t number = 0;
    if (!decimal(lines[i], 0xFFFFFFFFu, number)) break;
    c.conferences.push_back({static_cast<uint32_t>(number), lines[i + 1]});
  }
  return c;
}

bool IsPlainBbsId(const std::string& id) {
  if (id.empty() || id.size() > 8 || id == "." || id == "..") return false;
  // The loop variable is unsigned so that bytes from 0x80 up do not turn negative and fail the
  // test against the blank.
  for (unsigned char ch : id)
    if (ch <= ' ' || ch == 0x7F || ch == '/' || ch == '\\' || ch == ':') return false;
  return true;
}

std::vector<QwkConference> ParseQwkConfMap(std::string_view text) {
  std::vector<QwkConference> out;
  for (const std::string& line : text_lines(text)) {
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    uint64_t number = 0;
    if (!decimal(std::string_view(line).substr(at, end - at), 0xFFFFFFFFu, number)) continue;
    while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
    std::string name = line.substr(end);
    // One quote at most is taken from each end, so quotes inside a name survive: 7 "The "Old" Den"
    // gives The "Old" Den. The second empty() test covers a name that was a single quote.
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.push_back({static_cast<uint32_t>(number), name});
  }
  return out;
}

std::string FormatQwkConfMap(const std::vector<QwkConference>& conferences) {
  std::string out;
  for (const QwkConference& c : conferences) {
    // Room for the longest number, the ten digits of 4294967295, and its NUL.
    char head[16];
    std::snprintf(head, sizeof head, "%u", c.number);
    out += head;
    out += " \"";
    out += c.name;
    out += "\"\n";
  }
  return out;
}

QwkHeader ParseQwkHeader(const uint8_t* block) {
  QwkHeader h;
  h.status = static_cast<char>(block[0]);
  // The fields in the block have no NUL of their own; each copy is one zeroed byte longer than its
  // field, which ends the string for sscanf.
  char date[9] = {}, time[6] = {};
  std::memcpy(date, block + 8, 8);
  std::memcpy(time, block + 16, 5);
  // The separator may be any character, so 03-15-95 and 03/15/95 read alike. A partial match
  // clears all three numbers, and month 0 then fails the range check in QwkHeaderToMsg. An
  // unreadable time only becomes 00:00 and does not cost the date.
  if (std::sscanf(date, "%d%*c%d%*c%2d", &h.month, &h.day, &h.year) != 3) h.month = h.day = h.year = 0;
  if (std::sscanf(time, "%d%*c%2d", &h.hour, &h.minute) != 2) h.hour = h.minute = 0;
  h.to = field(block + 21, 25);
  h.from = field(block + 46, 25);
  h.subject = field(block + 71, 25);
  uint64_t blocks = 0;
  // A field that is no number leaves blocks at -1, which the walker turns down just as it does 0.
  if (decimal(std::string_view(reinterpret_cast<const char*>(block) + 116, 6), 999999, blocks))
    h.blocks = static_cast<int64_t>(blocks);
  h.killed = block[122] == kKilled;
  // Low byte first: 0x2C 0x01 is conference 300.
  h.conf = static_cast<uint16_t>(block[123] | (block[124] << 8));
  return h;
}

void QwkHeaderToMsg(const QwkHeader& h, KMsg& msg) {
  const char s = h.status;
  // Bits are only added here, never cleared, which is why the record must have been reset before.
  if (s == '*' || s == '+') msg.attr.word[0] |= ATTR_PVT;
  if (s == '+' || s == '-' || s == '`' || s == '^' || s == '#') msg.attr.word[0] |= ATTR_RCV;
  if (h.killed) msg.attr.word[1] |= ATTR1_DEL;
  kmsg_copy_field(msg.to_name, sizeof msg.to_name, h.to.c_str(), h.to.size());
  kmsg_copy_field(msg.from_name, sizeof msg.from_name, h.from.c_str(), h.from.size());
  kmsg_copy_field(msg.subject, sizeof msg.subject, h.subject.c_str(), h.subject.size());
  msg.written = 0;
  if (h.month >= 1 && h.month <= 12 && h.day >= 1 && h.day <= 31 && h.year >= 0 && h.year <= 99 && h.hour >= 0 &&
      h.hour <= 23 && h.minute >= 0 && h.minute <= 59) {
    // Month and day are passed counting from 0. Year 79 becomes 2079, year 80 becomes 1980.
    const int64_t t = fields_to_unix(h.year < 80 ? 2000 + h.year : 1900 + h.year, h.month - 1, h.day - 1, h.hour,
                                     h.minute, 0);
    if (t > 0 && t <= 0xFFFFFFFFLL) msg.written = static_cast<uint32_t>(t);
  }
}

bool QwkWalker::next(QwkEntry& entry, QwkHeader& header) {
  if (done_) return false;
  const int64_t size = in_.size();
  if (at_ >= size) {
    done_ = true;
    return false;
  }
  auto stop = [&](const std::string& why) {
    done_ = true;
    // Padding up to the end of the file is no damage: damage_at_ stays -1 and damage_ stays empty.
    if (IsPaddingFrom(in_, at_)) return false;
    damage_at_ = at_;
    damage_ = why;
    return false;
  };
  char where[64];
  std::snprintf(where, sizeof where, "block %lld", static_cast<long long>(at_ / kQwkBlock));
  if (size - at_ < kQwkBlock)
    return stop(std::string(where) + ": a partial block of " + std::to_string(size - at_) + " bytes at the end");
  uint8_t block[kQwkBlock];
  if (in_.read_at(at_, block, sizeof block) != kQwkBlock) return stop(std::string(where) + ": cannot be read");
  header = ParseQwkHeader(block);
  if (header.blocks < 1) {
    const std::string count = field(block + 116, 6);
    return stop(std::string(where) + ": the block count \"" + count + "\" is no number of blocks");
  }
  entry.offset = at_;
  entry.conf = header.conf;
  // With 512 bytes left, a count of 6 asks for 768, so the entry is cut to a length of 512. At
  // least one whole block is left at this point, so the length never falls below the header's own
  // 128 bytes.
  entry.cut = header.blocks * kQwkBlock > size - at_;
  entry.length = entry.cut ? size - at_ : header.blocks * kQwkBlock;
  if (entry.cut)
    cut_note_ = std::string(where) + ": " + std::to_string(header.blocks) + " blocks run past the end of the file";
  // A cut entry takes at_ to the end of the file, so it is the last one and cut_note_ is set at
  // most once.
  at_ += entry.length;
  return true;
}

bool ReadQwkText(PacketInput& in, const QwkEntry& entry, std::string& text) {
  text.clear();
  // The lower bound of 1 covers a message that is a header alone; the read loop then does not run
  // and the text is empty.
  std::vector<uint8_t> buf(static_cast<size_t>(std::clamp<int64_t>(entry.length - kQwkBlock, 1, kChunk)));
  const int64_t end = entry.offset + entry.length;
  auto trim = [&] {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    text.resize(n);
  };
  // Blanks not yet written: the holes of a sparse file (they read as NULs,
  // padding) and the padding read after them, until text follows.
  int64_t pending = 0;
  // Only a long message is worth asking the file system for holes.
  const bool holes = entry.length > static_cast<int64_t>(16 * kChunk);
  for (int64_t at = entry.offset + kQwkBlock; at < end;) {
    const int64_t data = holes ? in.next_data(at) : at;
    // No data before the end means that the rest is a hole, which is trailing padding and can be
    // left off.
    if (data < 0 || data >= end) break;
    pending += data - at;
    at = data;
    const int64_t got = in.read_at(at, buf.data(), static_cast<size_t>(std::min<int64_t>(buf.size(), end - at)));
    if (got <= 0) {
      text.clear();
      return false;
    }
    at += got;
    const size_t n = static_cast<size_t>(got);
    if (pending) {
      bool padding = true;
      for (size_t i = 0; i < n && padding; ++i) padding = buf[i] == 0 || buf[i] == ' ';
      // Chunks of mere padding are counted instead of stored, so a long empty stretch takes no
      // memory unless text follows it.
      if (padding) {
        pending += got;
        continue;
      }
      trim();
      // The limit is tested before the blanks are appended, so a large hole cannot make the string
      // grow past it.
      if (text.size() + static_cast<uint64_t>(pending) > kPacketTextMax) {
        text.clear();
        return false;
      }
      text.append(static_cast<size_t>(pending), ' ');
      pending = 0;
    }
    const size_t from = text.size();
    text.append(reinterpret_cast<const char*>(buf.data()), n);
    for (size_t i = from; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == kLineEnd)
        text[i] = '\r';
      else if (c == 0)
        text[i] = ' ';
    }
    // Trailing padding may be long; the text itself may not.
    if (text.size() > kPacketTextMax) trim();
    if (text.size() > kPacketTextMax) {
      text.clear();
      return false;
    }
  }
  // Blanks still pending here had no text after them and are dropped with the trailing ones.
  trim();
  return true;
}
