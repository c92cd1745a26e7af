/*
 * Turns the AdeptXBBS header, index and personal-mail records into structs and back, and derives
 * the values stored in them: checksums, CRCs, flag words and arrival dates. Numbers are
 * little-endian at fixed, unaligned offsets, so each decode and its encode must change together,
 * along with the record's size constant. An index record is built from a decoded or new header
 * plus the MSGID and REPLY texts. No state is kept between calls, and the caller supplies buffers
 * of the full record size.
 */
#include "msgbase/xbbs/xbbs_format.h"

#include <cstring>
#include <iterator>
#include <ctime>

#include "foundation/util/byte_order.h"
#include "foundation/util/convert.h"
#include "foundation/util/crc.h"
#include "foundation/util/dates.h"
#include "foundation/util/strings.h"

namespace {


// A NUL-terminated text in a field of `size` bytes: up to its NUL, or the
// whole field when none ends it.
std::string get_text(const uint8_t* p, size_t size) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
}

// At most size - 1 characters are kept, so a 60-byte name read from a field without a NUL is
// written back with 59. The encoders clear the record first, which leaves no old bytes behind the
// NUL.
void put_text(uint8_t* p, size_t size, const std::string& text) {
  strxcpy(reinterpret_cast<char*>(p), text.c_str(), size);
}

// One table serves both directions. The bits 0x10, 0x20, 0x1000 and 0x2000 have no row, so an Attr
// does not carry them.
constexpr AttrFlagBit kXFlagBits[] = {
    {0x1, 1, ATTR1_DEL},   {0x2, 1, 0x2000},      {0x4, 1, 0x4000},     {0x8, 1, 0x8000},
    {0x40, 1, 0x10000},    {0x80, 0, ATTR_LOK},   {0x100, 1, 0x80000},  {0x200, 1, 0x100000},
    {0x400, 1, 0x20000},   {0x800, 1, 0x40000},   {0x4000, 1, 0x200000}, {0x8000, 1, 0x400000},
};

}  // namespace

// Nothing is checked here: text_length and text_offset are whatever the file claims, and a caller
// must test them against the text file before using them.
XbbsHeader XbbsHeader::decode(const uint8_t* p) {
  XbbsHeader h;
  h.version_major = p[0];
  h.version_minor = p[1];
  h.struct_len = get_le16(p + 2);
  h.from = get_text(p + 4, 60);
  h.to = get_text(p + 64, 60);
  h.subject = get_text(p + 124, 70);
  h.date = get_text(p + 194, 35);
  std::memcpy(h.arrival.data(), p + 229, 4);
  h.msgnum = get_le32(p + 233);
  h.times_read = get_le32(p + 237);
  h.time_received = get_le32(p + 241);
  h.text_length = get_le32(p + 245);
  h.text_offset = get_le32(p + 249);
  for (int i = 0; i < 3; ++i) h.extra[i] = get_le32(p + 253 + 4 * i);
  h.orig = ftn_addr::decode(p + 265);
  h.dest = ftn_addr::decode(p + 273);
  h.cost = get_le16(p + 281);
  h.fflags = get_le16(p + 283);
  h.xflags = get_le16(p + 285);
  h.iflags = get_le32(p + 287);
  h.oflags = get_le32(p + 291);
  return h;
}

void XbbsHeader::encode(uint8_t* p) const {
  std::memset(p, 0, XBBS_HEADER_SIZE);
  p[0] = version_major;
  p[1] = version_minor;
  put_le16(p + 2, struct_len);
  put_text(p + 4, 60, from);
  put_text(p + 64, 60, to);
  put_text(p + 124, 70, subject);
  put_text(p + 194, 35, date);
  std::memcpy(p + 229, arrival.data(), 4);
  put_le32(p + 233, msgnum);
  put_le32(p + 237, times_read);
  put_le32(p + 241, time_received);
  put_le32(p + 245, text_length);
  put_le32(p + 249, text_offset);
  for (int i = 0; i < 3; ++i) put_le32(p + 253 + 4 * i, extra[i]);
  orig.encode(p + 265);
  dest.encode(p + 273);
  put_le16(p + 281, cost);
  put_le16(p + 283, fflags);
  put_le16(p + 285, xflags);
  put_le32(p + 287, iflags);
  put_le32(p + 291, oflags);
}

// The values are given by position, so their order must stay that of the struct's fields.
XbbsIndexRec XbbsIndexRec::decode(const uint8_t* p) {
  return XbbsIndexRec{get_le16(p), get_le16(p + 2), get_le16(p + 4), get_le32(p + 6),
                      get_le32(p + 10),    get_le32(p + 14),        get_le32(p + 18)};
}

// Needs no clearing first: three 16-bit and four 32-bit fields fill all 22 bytes.
void XbbsIndexRec::encode(uint8_t* p) const {
  put_le16(p, to_sum);
  put_le16(p + 2, from_sum);
  put_le16(p + 4, subject_sum);
  put_le32(p + 6, msgid_crc);
  put_le32(p + 10, msgid_serial);
  put_le32(p + 14, reply_crc);
  put_le32(p + 18, reply_serial);
}

XbbsPmRecord XbbsPmRecord::decode(const uint8_t* p) {
  XbbsPmRecord r;
  r.board = get_le32(p);
  r.number = get_le32(p + 4);
  r.from = get_text(p + 8, 60);
  r.subject = get_text(p + 68, 70);
  r.date = get_text(p + 138, 20);
  return r;
}

void XbbsPmRecord::encode(uint8_t* p) const {
  std::memset(p, 0, XBBS_PM_SIZE);
  put_le32(p, board);
  put_le32(p + 4, number);
  put_text(p + 8, 60, from);
  put_text(p + 68, 70, subject);
  // A date of the form "DD Mon YY  HH:MM:SS" has 19 characters and just fits with its NUL.
  put_text(p + 138, 20, date);
}

// There is one shift per character, not the eight of a usual CRC-16, so a library CRC cannot
// replace it. "A" or "a" gives 0x41, whose low bit falls out: 0x20 XOR 0xA000 = 0xA020. An empty
// text gives 0.
uint16_t xbbs_checksum(std::string_view text) {
  uint16_t h = 0;
  for (char ch : text) {
    h ^= ktr_detail::ascii_upper(static_cast<unsigned char>(ch));
    h = (h & 1) ? uint16_t((h >> 1) ^ 0xA000) : uint16_t(h >> 1);
  }
  return h;
}

// For "abc 1f" the CRC is taken over "ABC" and the serial is 31.
void xbbs_id_fields(const char* text, uint32_t* crc, uint32_t* serial) {
  *crc = 0;
  *serial = 0;
  const char* blank = text ? std::strchr(text, ' ') : nullptr;
  if (!blank) return;
  *crc = strcrc32(std::string_view(text, size_t(blank - text)), true, 0xFFFFFFFF);
  *serial = uint32_t(atox(blank + 1));
}

// The sums cover the strings as h holds them, so they match the stored header only if the texts
// already fit their fields: 59, 59 and 69 characters.
XbbsIndexRec xbbs_index_of(const XbbsHeader& h, const char* msgid, const char* replyid) {
  XbbsIndexRec r;
  r.to_sum = xbbs_checksum(h.to);
  r.from_sum = xbbs_checksum(h.from);
  r.subject_sum = xbbs_checksum(h.subject);
  xbbs_id_fields(msgid, &r.msgid_crc, &r.msgid_serial);
  xbbs_id_fields(replyid, &r.reply_crc, &r.reply_serial);
  return r;
}

void xbbs_xflags_to_attr(uint16_t xflags, Attr& attr) {
  attr_take_flags(attr, xflags, kXFlagBits, std::size(kXFlagBits));
}

uint16_t xbbs_attr_to_xflags(const Attr& attr) {
  return uint16_t(attr_make_flags(attr, kXFlagBits, std::size(kXFlagBits)));
}

// Bytes 16, 3, 7 mean 7 March 2005; month and day are passed on counted from 0.
int64_t xbbs_arrival_to_unix(const std::array<uint8_t, 4>& a) {
  if (a[2] == 0 || a[1] < 1 || a[1] > 12) return 0;
  // The year byte + 1989 is the year (+ 89 its count from 1900: 105 for
  // 2005, never a two-digit year).
  const int64_t t = fields_to_unix(a[0] + 1989, a[1] - 1, a[2] - 1, 0, 0, 0);
  return t < 0 ? 0 : t;
}

std::array<uint8_t, 4> xbbs_arrival_of(int64_t seconds) {
  std::array<uint8_t, 4> a{};
  if (seconds <= 0) return a;
  const std::tm t = unix_to_tm(seconds);
  // tm_year counts from 1900, so 2005 is 105 and is stored as 16. The byte reaches from 1989 to
  // 2244; 1988 would give -1 and wrap to 255.
  const int year = t.tm_year - 89;
  if (year < 0 || year > 255) return a;
  a[0] = uint8_t(year);
  a[1] = uint8_t(t.tm_mon + 1);
  a[2] = uint8_t(t.tm_mday);
  return a;
}
