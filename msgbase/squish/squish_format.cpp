/*
 * Converts the records of a Squish area between their little-endian bytes and structs, and message
 * text between its line form and the stored control information. The encode and decode functions
 * work at fixed offsets and check neither values nor buffer size, so the caller provides a
 * full-sized buffer and judges what was decoded. squish_split_text separates the kludges from the
 * body, and squish_ctrl_to_lines turns such control information back into lines; both rely on ^A
 * as the start of each kludge.
 */
#include "msgbase/squish/squish_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <ctime>
#include <cstring>

#include "foundation/util/crc.h"
#include "foundation/util/dates.h"

std::string SquishBaseHeader::base_name() const {
  // The name field is bytes 24 to 103; the bound keeps an unterminated name from running into the
  // first frame offset at 104.
  size_t n = 0;
  while (n < 80 && raw[24 + n]) ++n;
  return std::string(reinterpret_cast<const char*>(&raw[24]), n);
}

SquishBaseHeader SquishBaseHeader::make_new(const std::string& base_name) {
  SquishBaseHeader h;
  put_le16(&h.raw[0], uint16_t(SQ_BASE_HDR_SIZE));
  h.set_next_umsgid(1);
  // At most 79 bytes go into the zeroed field, so byte 103 remains NUL.
  size_t n = std::min<size_t>(base_name.size(), 79);
  std::memcpy(&h.raw[24], base_name.data(), n);
  h.set_end_frame(SQ_BASE_HDR_SIZE);
  put_le16(&h.raw[130], uint16_t(SQ_FRAME_HDR_SIZE));
  return h;
}

SquishFrameHeader SquishFrameHeader::decode(const uint8_t* p) {
  SquishFrameHeader f;
  f.id = get_le32(p);
  f.next = get_le32(p + 4);
  f.prev = get_le32(p + 8);
  f.frame_len = get_le32(p + 12);
  f.msg_len = get_le32(p + 16);
  f.ctrl_len = get_le32(p + 20);
  f.type = get_le16(p + 24);
  f.reserved = get_le16(p + 26);
  return f;
}

void SquishFrameHeader::encode(uint8_t* p) const {
  put_le32(p, id);
  put_le32(p + 4, next);
  put_le32(p + 8, prev);
  put_le32(p + 12, frame_len);
  put_le32(p + 16, msg_len);
  put_le32(p + 20, ctrl_len);
  put_le16(p + 24, type);
  put_le16(p + 26, reserved);
}

void SquishIndexRec::encode(uint8_t* p) const {
  put_le32(p, frame);
  put_le32(p + 4, umsgid);
  put_le32(p + 8, hash);
}

SquishMsgHeader SquishMsgHeader::decode(const uint8_t* p) {
  SquishMsgHeader h;
  h.attr = get_le32(p);
  std::memcpy(h.from.data(), p + 4, 36);
  std::memcpy(h.to.data(), p + 40, 36);
  std::memcpy(h.subject.data(), p + 76, 72);
  for (int i = 0; i < 4; ++i) {
    h.orig[i] = get_le16(p + 148 + 2 * i);
    h.dest[i] = get_le16(p + 156 + 2 * i);
  }
  h.date_written = get_le32(p + 164);
  h.date_arrived = get_le32(p + 168);
  h.utc_offset = get_le16(p + 172);
  h.reply_to = get_le32(p + 174);
  for (int i = 0; i < 9; ++i) h.replies[i] = get_le32(p + 178 + 4 * i);
  h.umsgid = get_le32(p + 214);
  std::memcpy(h.ascii_date.data(), p + 218, 20);
  return h;
}

// The offsets must stay the same as in decode(), or a header would change when it is read and
// written back.
void SquishMsgHeader::encode(uint8_t* p) const {
  put_le32(p, attr);
  std::memcpy(p + 4, from.data(), 36);
  std::memcpy(p + 40, to.data(), 36);
  std::memcpy(p + 76, subject.data(), 72);
  for (int i = 0; i < 4; ++i) {
    put_le16(p + 148 + 2 * i, orig[i]);
    put_le16(p + 156 + 2 * i, dest[i]);
  }
  put_le32(p + 164, date_written);
  put_le32(p + 168, date_arrived);
  put_le16(p + 172, utc_offset);
  put_le32(p + 174, reply_to);
  for (int i = 0; i < 9; ++i) put_le32(p + 178 + 4 * i, replies[i]);
  put_le32(p + 214, umsgid);
  std::memcpy(p + 218, ascii_date.data(), 20);
}

uint32_t squish_index_hash(const SquishMsgHeader& h) {
  uint32_t hash = squish_hash(SquishMsgHeader::text(h.to), true);
  if (h.attr & 0x4) hash |= SQ_HASH_RECEIVED;
  return hash;
}

std::string squish_ascii_date(int64_t seconds) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t = unix_to_tm(seconds);
  // An out-of-range month becomes January, which keeps the index inside kMonths.
  int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  char buf[40];
  // Adding 100 keeps the year non-negative: tm_year 124 gives 24 and -5 gives 95. The usual 19
  // characters and a NUL exactly fill the 20-byte date field.
  std::snprintf(buf, sizeof buf, "%02d %3s %02d  %02d:%02d:%02d", t.tm_mday, kMonths[month],
                (t.tm_year % 100 + 100) % 100, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

namespace {

// Where char is signed, the byte 8Dh is negative and would never equal the plain int 0x8D, hence
// the cast.
bool line_end(char c) { return c == '\r' || c == '\n' || c == char(0x8D); }
bool soft_end(char c) { return c == '\n' || c == char(0x8D); }

bool kludge_line(const char* p) { return *p == '\x01' || std::strncmp(p, "AREA:", 5) == 0; }

}  // namespace

SquishSplitText squish_split_text(const char* text) {
  SquishSplitText out;
  const char* p = text ? text : "";
  while (line_end(*p)) ++p;
  while (*p && kludge_line(p)) {
    // The ^A is skipped here and added for every kludge below, so an AREA line gets one too.
    if (*p == '\x01') ++p;
    const char* end = p;
    while (*end && !line_end(*end)) ++end;
    out.ctrl += '\x01';
    out.ctrl.append(p, size_t(end - p));
    p = end;
    while (soft_end(*p)) ++p;
    // Only one CR is taken, so an empty line ends the kludges and stays in the body: ^A "PID: x",
    // CR, CR, "Hi" leaves CR, "Hi".
    if (*p == '\r') ++p;
    while (soft_end(*p)) ++p;
  }
  out.body = p;
  return out;
}

std::string squish_ctrl_to_lines(const uint8_t* ctrl, size_t n) {
  std::string out;
  // The length test comes first because ctrl[1] may not exist.
  if (n < 2 || ctrl[0] != 1 || ctrl[1] == 0) return out;
  size_t i = 0;
  while (i < n && ctrl[i] == 1) {
    size_t start = ++i;
    while (i < n && ctrl[i] != 1 && ctrl[i] != 0) ++i;
    std::string_view k(reinterpret_cast<const char*>(ctrl + start), i - start);
    // An AREA kludge loses the ^A that squish_split_text gave it.
    if (k.substr(0, 5) != "AREA:") out += '\x01';
    out.append(k);
    out += '\r';
  }
  return out;
}
