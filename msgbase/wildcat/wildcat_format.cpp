/*
 * Converts the index header, index records and message headers between little-endian bytes and
 * structs, and translates message flags and time stamps. Each decode has an encode that uses the
 * same offsets, so a layout change must be made in both. The counted strings take their places
 * from kWCatStringFields, whose order the pointer lists must follow. No state is kept and no
 * buffer length is checked: callers supply a whole record, and judging the decoded values is left
 * to them.
 */
#include "msgbase/wildcat/wildcat_format.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ctime>

#include "foundation/util/byte_order.h"
#include "foundation/util/dates.h"

namespace {


// A counted string of a field of `size` bytes: at most size - 1 characters,
// whatever its length byte claims.
std::string get_counted(const uint8_t* p, uint32_t size) {
  // In an 11-byte title field a length byte of 200 yields 10 characters, so the read ends inside
  // the field.
  size_t n = std::min<size_t>(p[0], size - 1);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// Clearing the field first leaves no old bytes behind a shorter text. An 80-character name in a
// 71-byte field is stored as its first 70, with 70 as the length byte.
void put_counted(uint8_t* p, uint32_t size, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memset(p, 0, size);
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, text.data(), n);
}

// Each row holds a message flag, the index of the attribute word and the mask in that word. Both
// directions use this one table: flags 0x201 stand for ATTR_PVT in word 0 and ATTR1_DEL in word 1.
// Flag 0x80 and those above 0x800 have no row, so wcat_attr_to_flags cannot produce them.
constexpr AttrFlagBit kFlagBits[] = {
    {0x1, 0, ATTR_PVT},         {0x2, 1, 0x800000},  {0x4, 0, ATTR_RCV},
    {0x8, 0, ATTR_RRC},         {0x10, 1, 0x1000000}, {0x20, 1, 0x2000000},
    {0x40, 1, 0x4000000},       {0x100, 1, 0x8000000}, {0x200, 1, ATTR1_DEL},
    {0x400, 1, 0x400000},       {0x800, 0, ATTR_SNT},
};

}  // namespace

WCatIndexHeader WCatIndexHeader::decode(const uint8_t* p) {
  return WCatIndexHeader{get_le16(p), get_le16(p + 2), get_le16(p + 4)};
}

void WCatIndexHeader::encode(uint8_t* p) const {
  put_le16(p, word);
  put_le16(p + 2, count);
  put_le16(p + 4, next);
}

// The 32-bit offset starts at byte 2, unaligned, so the record is read by field; a struct in
// memory is usually padded to 8 bytes.
WCatIndexRec WCatIndexRec::decode(const uint8_t* p) {
  return WCatIndexRec{get_le16(p), get_le32(p + 2)};
}

void WCatIndexRec::encode(uint8_t* p) const {
  put_le16(p, number);
  put_le32(p + 2, offset);
}

WCatHeader WCatHeader::decode(const uint8_t* p) {
  WCatHeader h;
  h.magic = get_le32(p);
  h.number = get_le16(p + 4);
  // The order must match kWCatStringFields: entry 2 is `to`, read from offset 92. A swap would
  // compile and silently mix up names.
  std::string* texts[8] = {&h.from,    &h.from_title, &h.to,         &h.to_title,
                           &h.subject, &h.network,    &h.int_attach, &h.ext_attach};
  for (size_t i = 0; i < kWCatStringFields.size(); ++i)
    *texts[i] = get_counted(p + kWCatStringFields[i].offset, kWCatStringFields[i].size);
  h.from_id = get_le32(p + 88);
  h.to_id = get_le32(p + 174);
  h.date_written = get_le16(p + 258);
  h.time_written = get_le32(p + 260);
  h.date_read = get_le16(p + 264);
  h.time_read = get_le32(p + 266);
  h.flags = get_le16(p + 270);
  h.reference = get_le16(p + 272);
  h.orig = ftn_addr::decode(p + 274);
  h.dest = ftn_addr::decode(p + 282);
  h.text_length = get_le16(p + 290);
  h.prev_unread = get_le16(p + 318);
  h.next_unread = get_le16(p + 320);
  h.fido_attr = get_le16(p + 322);
  h.cost = get_le32(p + 324);
  std::memcpy(h.reserved.data(), p + 328, h.reserved.size());
  return h;
}

// Decoding and encoding again keeps the values but zeroes whatever lay behind a counted text in
// its field.
void WCatHeader::encode(uint8_t* p) const {
  std::memset(p, 0, WCAT_HEADER_SIZE);
  put_le32(p, magic);
  put_le16(p + 4, number);
  const std::string* texts[8] = {&from,    &from_title, &to,         &to_title,
                                 &subject, &network,    &int_attach, &ext_attach};
  for (size_t i = 0; i < kWCatStringFields.size(); ++i)
    put_counted(p + kWCatStringFields[i].offset, kWCatStringFields[i].size, *texts[i]);
  put_le32(p + 88, from_id);
  put_le32(p + 174, to_id);
  put_le16(p + 258, date_written);
  put_le32(p + 260, time_written);
  put_le16(p + 264, date_read);
  put_le32(p + 266, time_read);
  put_le16(p + 270, flags);
  put_le16(p + 272, reference);
  orig.encode(p + 274);
  dest.encode(p + 282);
  put_le16(p + 290, text_length);
  put_le16(p + 318, prev_unread);
  put_le16(p + 320, next_unread);
  put_le16(p + 322, fido_attr);
  put_le32(p + 324, cost);
  std::memcpy(p + 328, reserved.data(), reserved.size());
}

void wcat_flags_to_attr(uint16_t flags, Attr& attr) {
  attr_take_flags(attr, flags, kFlagBits, std::size(kFlagBits));
}

uint16_t wcat_attr_to_flags(const Attr& attr) {
  return uint16_t(attr_make_flags(attr, kFlagBits, std::size(kFlagBits)));
}

// For 1 January 1970, 10:00:00, the day word is 25567 and the time word 36001. The added second
// keeps midnight, stored as 1, apart from "none".
void wcat_stamp(int64_t seconds, uint16_t* date, uint32_t* time) {
  *date = 0;
  *time = 0;
  if (seconds <= 0) return;
  std::tm t = unix_to_tm(seconds);
  int32_t days = date_to_days(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) - 1;
  if (days < 1 || days > 0xFFFF) return;
  *date = static_cast<uint16_t>(days);
  *time = static_cast<uint32_t>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec + 1);
}

// Reverses wcat_stamp: 25567 and 36001 become day 25568 for days_to_date and 36000 seconds, which
// is 10:00:00.
int64_t wcat_stamp_to_unix(uint16_t date, uint32_t time) {
  if (date == 0 || time == 0) return 0;
  int32_t y = 0, m = 0, d = 0;
  days_to_date(int32_t(date) + 1, &y, &m, &d);
  // A time past the day carries into the next one, as the stored sum says.
  const int64_t s = int64_t(time) - 1;
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  // A time word of 90001 gives hour 25, or 1:00 on the next day. The cap of 9600 hours keeps a
  // wild value from adding more than about 400 days.
  t.tm_hour = int(std::min<int64_t>(s / 3600, 24 * 400));
  t.tm_min = int(s / 60 % 60);
  t.tm_sec = int(s % 60);
  // Day numbers reach back to 1900, so a stamp before 1970 would be negative; it becomes 0, the
  // same as none.
  return std::max<int64_t>(tm_to_unix(t), 0);
}
