/*
 * Converts a message header between its 190 stored bytes and FidoMsgHeader, and message numbers to
 * and from file names. Decoding and encoding use the same byte offsets, so a change of layout must
 * be made in both. The problem bits that decoding returns are turned into words by
 * fido_header_problem_text for the reports. Nothing here opens a file or keeps state between
 * calls.
 */
#include "msgbase/fido/fido_msg_file.h"

#include <cstdio>
#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/dates.h"

namespace {

// The text fields lie back to back: 0+36=36, 36+36=72, 72+72=144, and 144+20=164, where the
// integers start.
constexpr size_t kFromOff = 0, kToOff = 36, kSubjOff = 72, kDateOff = 144;
constexpr size_t kNameField = 36, kSubjField = 72, kDateField = 20;

// Takes a text field up to its NUL. Returns false when the field holds no NUL,
// in which case the text is cut to the width less one, as every reader of the
// format expects.
bool get_text(const uint8_t* field, size_t width, std::string* out) {
  const void* nul = std::memchr(field, 0, width);
  size_t n = nul ? static_cast<const uint8_t*>(nul) - field : width - 1;
  out->assign(reinterpret_cast<const char*>(field), n);
  return nul != nullptr;
}

// Fills the whole field and leaves at least one NUL: a 40-character name in a 36-byte field is
// stored as 35 characters and a NUL.
void put_text(uint8_t* field, size_t width, const std::string& text) {
  size_t n = text.size() < width - 1 ? text.size() : width - 1;
  // A NUL inside the text would end it for every reader anyway.
  const void* nul = std::memchr(text.data(), 0, n);
  if (nul) n = static_cast<const char*>(nul) - text.data();
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, width - n);
}

}  // namespace

// The low half goes into dest_zone because that word lies first, at 176, so bytes 176..179 read as
// one little-endian 32-bit stamp. This overwrites both zones; set it after the addresses.
void FidoMsgHeader::set_opus_written(uint32_t stamp) {
  dest_zone = static_cast<uint16_t>(stamp);
  orig_zone = static_cast<uint16_t>(stamp >> 16);
}

// The same split over the point words at 180 and 182.
void FidoMsgHeader::set_opus_arrived(uint32_t stamp) {
  dest_point = static_cast<uint16_t>(stamp);
  orig_point = static_cast<uint16_t>(stamp >> 16);
}

// Fills `out` even when problems are found, so a caller can still show a damaged message. The
// bytes go through a zeroed local copy, which keeps the fixed offsets below from reading past
// `size`.
unsigned decode_fido_header(const uint8_t* data, size_t size, FidoMsgHeader* out) {
  uint8_t b[FIDO_HDR_SIZE] = {};
  unsigned problems = 0;
  if (size < FIDO_HDR_SIZE) problems |= FIDO_HDR_SHORT;
  std::memcpy(b, data, size < FIDO_HDR_SIZE ? size : FIDO_HDR_SIZE);

  if (!get_text(b + kFromOff, kNameField, &out->from_name)) problems |= FIDO_HDR_FROM_UNTERMINATED;
  if (!get_text(b + kToOff, kNameField, &out->to_name)) problems |= FIDO_HDR_TO_UNTERMINATED;
  if (!get_text(b + kSubjOff, kSubjField, &out->subject)) problems |= FIDO_HDR_SUBJECT_UNTERMINATED;
  if (!get_text(b + kDateOff, kDateField, &out->date_text)) problems |= FIDO_HDR_DATE_UNTERMINATED;
  out->times_read = get_le16(b + 164);
  // The node words have the destination first, the net words at 172 and 174 the origin first; keep
  // this order when touching either list.
  out->dest_node = get_le16(b + 166);
  out->orig_node = get_le16(b + 168);
  out->cost = get_le16(b + 170);
  out->orig_net = get_le16(b + 172);
  out->dest_net = get_le16(b + 174);
  out->dest_zone = get_le16(b + 176);
  out->orig_zone = get_le16(b + 178);
  out->dest_point = get_le16(b + 180);
  out->orig_point = get_le16(b + 182);
  out->reply_to = get_le16(b + 184);
  out->attr = get_le16(b + 186);
  out->next_reply = get_le16(b + 188);
  return problems;
}

// The last word, at 188, ends exactly at FIDO_HDR_SIZE, so a new field has no room behind it.
void encode_fido_header(const FidoMsgHeader& h, uint8_t out[FIDO_HDR_SIZE]) {
  std::memset(out, 0, FIDO_HDR_SIZE);
  put_text(out + kFromOff, kNameField, h.from_name);
  put_text(out + kToOff, kNameField, h.to_name);
  put_text(out + kSubjOff, kSubjField, h.subject);
  put_text(out + kDateOff, kDateField, h.date_text);
  put_le16(out + 164, h.times_read);
  put_le16(out + 166, h.dest_node);
  put_le16(out + 168, h.orig_node);
  put_le16(out + 170, h.cost);
  put_le16(out + 172, h.orig_net);
  put_le16(out + 174, h.dest_net);
  put_le16(out + 176, h.dest_zone);
  put_le16(out + 178, h.orig_zone);
  put_le16(out + 180, h.dest_point);
  put_le16(out + 182, h.orig_point);
  put_le16(out + 184, h.reply_to);
  put_le16(out + 186, h.attr);
  put_le16(out + 188, h.next_reply);
}

// `size` matters only with FIDO_HDR_SHORT. Problems 3 with size 40 give "it is shorter than its
// header (40 bytes), its from name is not terminated".
std::string fido_header_problem_text(unsigned problems, size_t size) {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  if (problems & FIDO_HDR_SHORT)
    add("it is shorter than its header (" + std::to_string(size) + " bytes)");
  if (problems & FIDO_HDR_FROM_UNTERMINATED) add("its from name is not terminated");
  if (problems & FIDO_HDR_TO_UNTERMINATED) add("its to name is not terminated");
  if (problems & FIDO_HDR_SUBJECT_UNTERMINATED) add("its subject is not terminated");
  if (problems & FIDO_HDR_DATE_UNTERMINATED) add("its date is not terminated");
  return text;
}

uint32_t fido_msg_number(std::string_view name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  // Ten digits are enough for 4294967295, and the limit keeps the 64-bit sum below from
  // overflowing.
  if (digits == 0 || name[0] == '0' || digits > 10) return 0;
  std::string_view ext = name.substr(digits);
  // The rest must be exactly four characters, so "12.msg.bak" is no message.
  if (ext.size() != 4 || ext[0] != '.') return 0;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  if (lower(ext[1]) != 'm' || lower(ext[2]) != 's' || lower(ext[3]) != 'g') return 0;
  uint64_t n = 0;
  for (size_t i = 0; i < digits; ++i) n = n * 10 + static_cast<unsigned>(name[i] - '0');
  // "4294967296.msg" passes the digit limit but is refused here.
  return n > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(n);
}

std::string fido_msg_name(uint32_t number) { return std::to_string(number) + ".msg"; }

// The text is 19 characters long, such as "05 Mar 04  07:08:09", and so just fits the 20-byte date
// field with its NUL.
std::string fido_date_text(uint32_t written) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t = unix_to_tm(written);
  // A month out of range becomes January instead of indexing past the table.
  int month = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d %3s %02d  %02d:%02d:%02d", t.tm_mday, kMonths[month],
                t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}
