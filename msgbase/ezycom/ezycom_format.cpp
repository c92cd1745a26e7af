/*
 * Converts between the stored bytes of a message base and the values the area code works with, and
 * computes file names and offsets without touching a file. Loading decodes a record and then maps
 * its attribute bytes into an Attr; saving maps the Attr back first and then encodes the record.
 * Both directions share the same bit tables and byte offsets, so a change to one side has to be
 * matched in the other.
 */
#include "msgbase/ezycom/ezycom_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/crc.h"

namespace {

// A counted string of at most `max` characters at `p`: a length byte beyond
// the field's room is cut to it.
std::string get_counted(const uint8_t* p, size_t max) {
  // With max 35, a length byte of 200 yields 35 characters, so the read stays inside the field's
  // max + 1 bytes.
  size_t n = std::min<size_t>(p[0], max);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// Cuts longer text to max and leaves the bytes after it alone; encode has zeroed them beforehand.
// The length must fit one byte, so max may not exceed 255.
void put_counted(uint8_t* p, size_t max, const std::string& text) {
  size_t n = std::min(text.size(), max);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, text.data(), n);
}

// One row ties a bit of a stored byte to a mask in a.word[word].
struct Bit {
  uint8_t bit;
  int word;
  uint32_t attr;
};
// The two unmoved bits are left out because both stand for ATTR_UNS, and choosing between them
// needs the area's kind.
constexpr Bit kMsgBits[] = {{EZY_MSG_DELETED, 1, ATTR1_DEL},
                            {EZY_MSG_PRIVATE, 0, ATTR_PVT},
                            {EZY_MSG_RECEIVED, 0, ATTR_RCV},
                            {EZY_MSG_LOCAL, 0, ATTR_LOC},
                            {EZY_MSG_LOCKED, 0, ATTR_LOK}};
constexpr Bit kNetBits[] = {{0x01, 0, ATTR_KS},  {0x02, 0, ATTR_SNT}, {0x04, 0, ATTR_ATT},
                            {0x08, 0, ATTR_CRA}, {0x10, 0, ATTR_FRQ}, {0x20, 0, ATTR_RRQ},
                            {0x40, 0, ATTR_ARQ}, {0x80, 0, ATTR_RRC}};

}  // namespace

EzyBoardFiles ezy_board_files(int version, uint32_t board) {
  EzyBoardFiles f;
  // Boards 1 to 100 give 1 and board 101 gives 2; the test for 0 keeps board - 1 from wrapping.
  uint32_t dir = board ? (board - 1) / 100 + 1 : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "AREA%u", dir);
  f.dir = buf;
  if (version >= 110) {
    std::snprintf(buf, sizeof buf, "MH%05u.BBS", board);
    f.header = buf;
    std::snprintf(buf, sizeof buf, "MT%05u.BBS", board);
    f.text = buf;
    f.pair = board;
    return f;
  }
  // Keeps the name at three digits: board 1234 becomes 123.
  uint32_t n = board <= 999 ? board : board / 10;
  std::snprintf(buf, sizeof buf, "MSGH%03u.BBS", n);
  f.header = buf;
  std::snprintf(buf, sizeof buf, "MSGT%03u.BBS", n);
  f.text = buf;
  // The directory must count too: boards 100 and 1000 both give MSGH100.BBS, but in AREA1 and
  // AREA10, so their values are 10100 and 100100. As n stays below 10000, two pairs cannot
  // collide.
  f.pair = dir * 10000 + n;
  return f;
}

uint64_t ezy_lastcomb_offset(int version, uint32_t user, uint32_t board) {
  const uint64_t groups = uint64_t(ezy_boards(version)) / 16;
  // Each group of 16 boards takes 34 bytes, 2 ahead of 16 two-byte values. For version 102, user
  // 1, board 18: 2176 + 34 + 2 + 2 = 2214. Board 0 would wrap.
  return uint64_t(user) * groups * 34 + uint64_t((board - 1) / 16) * 34 + 2 +
         uint64_t((board - 1) % 16) * 2;
}

// Needs EZY_HDR_SIZE readable bytes at p; the last field, at 113 with 1 + 72 bytes, ends exactly
// at 186.
EzyHeader EzyHeader::decode(const uint8_t* p) {
  EzyHeader h;
  h.prev_reply = get_le16(p);
  h.next_reply = get_le16(p + 2);
  h.start = get_le32(p + 4);
  h.length = get_le32(p + 8);
  h.dest = ftn_addr::decode(p + 12);
  h.orig = ftn_addr::decode(p + 20);
  h.cost = get_le16(p + 28);
  h.msg_attr = p[30];
  h.net_attr = p[31];
  h.ext_attr = p[32];
  h.written = get_le32(p + 33);
  h.received = get_le32(p + 37);
  h.to = get_counted(p + 41, 35);
  h.from = get_counted(p + 77, 35);
  h.subject = get_counted(p + 113, 72);
  return h;
}

void EzyHeader::encode(uint8_t* p) const {
  // Clears the unused tail of each name field, so equal headers give equal bytes.
  std::memset(p, 0, EZY_HDR_SIZE);
  put_le16(p, prev_reply);
  put_le16(p + 2, next_reply);
  put_le32(p + 4, start);
  put_le32(p + 8, length);
  dest.encode(p + 12);
  orig.encode(p + 20);
  put_le16(p + 28, cost);
  p[30] = msg_attr;
  p[31] = net_attr;
  p[32] = ext_attr;
  put_le32(p + 33, written);
  put_le32(p + 37, received);
  put_counted(p + 41, 35, to);
  put_counted(p + 77, 35, from);
  put_counted(p + 113, 72, subject);
}

void ezy_attr_from_header(uint8_t msg_attr, uint8_t net_attr, Attr& a) {
  auto apply = [&a](const Bit& b, uint8_t byte) {
    // Clearing matters as much as setting: a reused Attr would otherwise keep flags of an earlier
    // message.
    if (byte & b.bit)
      a.word[b.word] |= b.attr;
    else
      a.word[b.word] &= ~b.attr;
  };
  for (const Bit& b : kMsgBits) apply(b, msg_attr);
  for (const Bit& b : kNetBits) apply(b, net_attr);
  if (msg_attr & (EZY_MSG_UNMOVED_NET | EZY_MSG_UNMOVED_ECHO))
    a.word[0] |= ATTR_UNS;
  else
    a.word[0] &= ~ATTR_UNS;
}

void ezy_attr_to_header(const Attr& a, bool netmail, bool echomail, uint8_t& msg_attr,
                        uint8_t& net_attr) {
  msg_attr = net_attr = 0;
  for (const Bit& b : kMsgBits)
    if (a.word[b.word] & b.attr) msg_attr |= b.bit;
  for (const Bit& b : kNetBits)
    if (a.word[b.word] & b.attr) net_attr |= b.bit;
  // Netmail wins if both flags are given; with neither, UNS is not stored.
  if (a.word[0] & ATTR_UNS) {
    if (netmail)
      msg_attr |= EZY_MSG_UNMOVED_NET;
    else if (echomail)
      msg_attr |= EZY_MSG_UNMOVED_ECHO;
  }
}

std::array<uint8_t, EZY_FAST_SIZE> ezy_fast_record(const std::string& to, uint16_t board,
                                                   uint16_t msgno) {
  std::array<uint8_t, EZY_FAST_SIZE> r{};
  // The name is kept only as a 32-bit CRC, followed by board and number, 4 + 2 + 2 bytes.
  put_le32(r.data(), strcrc32(to, true, 0xFFFFFFFFu));
  put_le16(r.data() + 4, board);
  put_le16(r.data() + 6, msgno);
  return r;
}
