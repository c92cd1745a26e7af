/*
 * Converts header, index and information records between their stored little-endian bytes and
 * plain structs, for both base layouts. The layout passed to a call supplies sizes and number
 * widths, and its which member selects the table of header offsets, so one set of routines serves
 * both formats. Callers provide buffers of the full record size; only the information decoder
 * takes a length and accepts less. Counted strings stay raw in the header struct and are read or
 * written separately by the two counted-string helpers.
 */
#include "msgbase/hudson/hudson_format.h"

#include <algorithm>
#include <cstring>

#include "msgbase/kmb_area.h"

// Values follow the member order of HudsLayout. The sizes depend on each other: 406 is three
// 2-byte numbers plus 200 2-byte counts, and 400 is 200 last-read entries of 2 bytes.
const HudsLayout kHudsonLayout{0,      MT_HUDSON, "Hudson", ".BBS",  200,   187,
                               3,      406,       400,      2,       0xFFFF, 407,
                               0xFFFE, 0xFFFF,    0xFFFF,   false,   "USERS.BBS"};
// Here the information record is three 4-byte numbers plus 500 2-byte counts, 1012 bytes, and the
// last-read record is 500 times 4 bytes.
const HudsLayout kKestbaseLayout{1,          MT_KESTBASE, "Kestbase", ".DAT",     500,
                                 198,        6,           1012,       2000,       4,
                                 0xFFFFFFFF, 1013,        0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE,
                                 true,       "USERS.DAT"};

// Writes the low byte first: 0x1234 in width 2 becomes 34 12. Higher bytes that don't fit are
// dropped without notice, so the caller checks the range.
void huds_put(uint8_t* p, uint32_t width, uint32_t value) {
  for (uint32_t i = 0; i < width; ++i, value >>= 8) p[i] = uint8_t(value);
}

// A length byte of 40 in a 36-byte field with max 35 yields 35 characters and sets the flag. The
// flag is not reset on a good field, so one variable can collect the result of several calls.
std::string huds_counted(const uint8_t* field, size_t field_size, size_t max, bool* overlong) {
  size_t n = field[0];
  size_t keep = std::min({n, max, field_size - 1});
  if (overlong && keep < n) *overlong = true;
  return std::string(reinterpret_cast<const char*>(field + 1), keep);
}

// Clearing the whole field first keeps bytes of an earlier, longer text from surviving behind the
// new one.
void huds_put_counted(uint8_t* field, size_t field_size, size_t max, const std::string& text) {
  size_t n = std::min({text.size(), max, field_size - 1});
  std::memset(field, 0, field_size);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text.data(), n);
}

namespace {

// Field offsets of the two header layouts.
struct HdrOffsets {
  // The number width num_w applies to msgno, prev, next and start; the remaining counters and net
  // or node numbers take 2 bytes in both layouts.
  uint32_t msgno, prev, next, read, start, blocks, dnet, dnode, onet, onode, dzone, ozone, cost,
      msg_attr, net_attr, board, time, date, to, from, subject;
  uint32_t num_w, attr_w, board_w;
};
// The last field checks the table: subject at 114 plus its 73 bytes ends at 187, the Hudson header
// size.
constexpr HdrOffsets kHudsonHdr{0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 21,
                                22, 24, 25, 26, 27, 33, 42, 78, 114, 2, 1, 1};
// Subject at 125 plus 73 bytes ends at 198, the Kestbase header size.
constexpr HdrOffsets kKestHdr{0,  4,  8,  12, 14, 18, 20, 22, 24, 26, 28, 29,
                              30, 32, 34, 36, 38, 44, 53, 89, 125, 4, 2, 2};

const HdrOffsets& offsets(const HudsLayout& L) { return L.which ? kKestHdr : kHudsonHdr; }

// The length comes from the destination array, so the array sizes in HudsHeader must equal the
// stored field sizes.
template <size_t N>
void get_bytes(std::array<uint8_t, N>& out, const uint8_t* p) {
  std::memcpy(out.data(), p, N);
}

}  // namespace

HudsHeader HudsHeader::decode(const HudsLayout& L, const uint8_t* p) {
  const HdrOffsets& o = offsets(L);
  HudsHeader h;
  h.msgno = huds_get(p + o.msgno, o.num_w);
  h.prev_reply = huds_get(p + o.prev, o.num_w);
  h.next_reply = huds_get(p + o.next, o.num_w);
  h.times_read = uint16_t(huds_get(p + o.read, 2));
  h.start_block = huds_get(p + o.start, o.num_w);
  h.blocks = uint16_t(huds_get(p + o.blocks, 2));
  h.dest_net = uint16_t(huds_get(p + o.dnet, 2));
  h.dest_node = uint16_t(huds_get(p + o.dnode, 2));
  h.orig_net = uint16_t(huds_get(p + o.onet, 2));
  h.orig_node = uint16_t(huds_get(p + o.onode, 2));
  h.dest_zone = p[o.dzone];
  h.orig_zone = p[o.ozone];
  h.cost = uint16_t(huds_get(p + o.cost, 2));
  // Only the low byte of a Kestbase attribute word has a meaning.
  h.msg_attr = p[o.msg_attr];
  h.net_attr = p[o.net_attr];
  h.board = uint16_t(huds_get(p + o.board, o.board_w));
  get_bytes(h.time, p + o.time);
  get_bytes(h.date, p + o.date);
  get_bytes(h.to, p + o.to);
  get_bytes(h.from, p + o.from);
  get_bytes(h.subject, p + o.subject);
  return h;
}

// The record is cleared first, then fully rewritten. In Kestbase the attributes are written as
// 2-byte words from one-byte members, so their high bytes become zero.
void HudsHeader::encode(const HudsLayout& L, uint8_t* p) const {
  const HdrOffsets& o = offsets(L);
  std::memset(p, 0, L.hdr_size);
  huds_put(p + o.msgno, o.num_w, msgno);
  huds_put(p + o.prev, o.num_w, prev_reply);
  huds_put(p + o.next, o.num_w, next_reply);
  huds_put(p + o.read, 2, times_read);
  huds_put(p + o.start, o.num_w, start_block);
  huds_put(p + o.blocks, 2, blocks);
  huds_put(p + o.dnet, 2, dest_net);
  huds_put(p + o.dnode, 2, dest_node);
  huds_put(p + o.onet, 2, orig_net);
  huds_put(p + o.onode, 2, orig_node);
  p[o.dzone] = dest_zone;
  p[o.ozone] = orig_zone;
  huds_put(p + o.cost, 2, cost);
  huds_put(p + o.msg_attr, o.attr_w, msg_attr);
  huds_put(p + o.net_attr, o.attr_w, net_attr);
  huds_put(p + o.board, o.board_w, board);
  std::memcpy(p + o.time, time.data(), time.size());
  std::memcpy(p + o.date, date.data(), date.size());
  std::memcpy(p + o.to, to.data(), to.size());
  std::memcpy(p + o.from, from.data(), from.size());
  std::memcpy(p + o.subject, subject.data(), subject.size());
}

// The board takes what the number leaves of the record: 3 - 2 = 1 byte in Hudson, 6 - 4 = 2 in
// Kestbase.
void HudsIndexRec::encode(const HudsLayout& L, uint8_t* p) const {
  huds_put(p, L.word, msgno);
  huds_put(p + L.word, L.idx_size - L.word, board);
}

// Copying into a zeroed buffer of full size lets the reads below go without bounds checks however
// short the input is.
HudsInfo HudsInfo::decode(const HudsLayout& L, const uint8_t* p, size_t n) {
  std::vector<uint8_t> whole(L.info_size, 0);
  std::memcpy(whole.data(), p, std::min<size_t>(n, L.info_size));
  const uint8_t* q = whole.data();
  HudsInfo info;
  info.low = huds_get(q, L.word);
  info.high = huds_get(q + L.word, L.word);
  info.total = huds_get(q + 2 * L.word, L.word);
  info.active.resize(L.boards);
  // The counts follow the three numbers: Hudson board 1 lies at byte 6, and Kestbase board 500 at
  // 12 + 998 = 1010, the last two bytes of the record.
  for (uint32_t b = 0; b < L.boards; ++b) info.active[b] = uint16_t(huds_get(q + 3 * L.word + 2 * b, 2));
  return info;
}

// Needs L.info_size bytes at p. Boards beyond the end of active are stored as zero, so a
// default-constructed HudsInfo encodes as an empty base.
void HudsInfo::encode(const HudsLayout& L, uint8_t* p) const {
  huds_put(p, L.word, low);
  huds_put(p + L.word, L.word, high);
  huds_put(p + 2 * L.word, L.word, total);
  for (uint32_t b = 0; b < L.boards; ++b)
    huds_put(p + 3 * L.word + 2 * b, 2, b < active.size() ? active[b] : 0);
}
