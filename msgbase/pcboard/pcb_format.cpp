/*
 * Translates PCBoard records between their fixed byte layouts and structs, and maps status
 * characters to message attributes and back. Decoding keeps text padding and leaves header numbers
 * as stored singles, so callers trim and convert for themselves. Encoding clears the whole record
 * first and then pads or cuts each text to its width, so a long string can't spill into the next
 * field. The functions do no bounds checks: callers pass buffers of the full record size.
 */
#include "msgbase/pcboard/pcb_format.h"

#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/convert.h"

namespace {

std::string text_at(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

void put_text(uint8_t* p, const std::string& text, size_t n) {
  std::string f = pcb_field(text, n);
  std::memcpy(p, f.data(), n);
}

}  // namespace

// For example, "ABC" with width 5 becomes "ABC" and two blanks, while "ABCDEFG" becomes "ABCDE".
// The result has no terminator of its own in the stored field.
std::string pcb_field(const std::string& text, size_t n) {
  std::string f = text.substr(0, n);
  f.resize(n, ' ');
  return f;
}

// The count bytes in the block are blanks too, not encoded zeros, so the counts must be written
// back before this block is stored.
PcbBaseHeader PcbBaseHeader::blank() {
  PcbBaseHeader h;
  h.raw.fill(' ');
  return h;
}

void PcbBaseHeader::read_counts() {
  high = msbin_to_long(get_le32(&raw[0]));
  low = msbin_to_long(get_le32(&raw[4]));
  active = msbin_to_long(get_le32(&raw[8]));
}

// Changes to the count members reach the block only through this call; the rest of the block stays
// as it was read.
void PcbBaseHeader::write_counts() {
  put_le32(&raw[0], long_to_msbin(high));
  put_le32(&raw[4], long_to_msbin(low));
  put_le32(&raw[8], long_to_msbin(active));
}

void PcbBaseHeader::set_mark(bool locked) { std::memcpy(&raw[16], locked ? "LOCKED" : "      ", 6); }

PcbIndexRec PcbIndexRec::decode(const uint8_t* p) {
  PcbIndexRec r;
  r.offset = int32_t(get_le32(p));
  r.number = int32_t(get_le32(p + 4));
  r.to = text_at(p + 8, 25);
  r.from = text_at(p + 33, 25);
  r.status = p[58];
  r.date = get_le16(p + 59);
  return r;
}

void PcbIndexRec::encode(uint8_t* p) const {
  // The fields end at byte 61, so this also zeroes the last three bytes of the record, which
  // decoding doesn't keep.
  std::memset(p, 0, PCB_IDX_SIZE);
  put_le32(p, uint32_t(offset));
  put_le32(p + 4, uint32_t(number));
  put_text(p + 8, to, 25);
  put_text(p + 33, from, 25);
  p[58] = status;
  put_le16(p + 59, date);
}

PcbMsgHeader PcbMsgHeader::decode(const uint8_t* p) {
  PcbMsgHeader h;
  h.status = p[0];
  h.number = get_le32(p + 1);
  h.refer = get_le32(p + 5);
  h.blocks = p[9];
  // Texts sit back to back at fixed widths: the date fills 10 to 17 and the time starts at 18.
  h.date = text_at(p + 10, 8);
  h.time = text_at(p + 18, 5);
  h.to = text_at(p + 23, 25);
  h.reply_date = get_le32(p + 48);
  h.reply_time = text_at(p + 52, 5);
  h.has_reply = p[57];
  h.from = text_at(p + 58, 25);
  h.subject = text_at(p + 83, 25);
  h.password = text_at(p + 108, 12);
  h.active = p[120];
  h.echoed = p[121];
  std::memcpy(h.reserved.data(), p + 122, 4);
  h.ext_flags = p[126];
  h.reserved2 = p[127];
  return h;
}

void PcbMsgHeader::encode(uint8_t* p) const {
  std::memset(p, 0, PCB_BLOCK);
  p[0] = status;
  put_le32(p + 1, number);
  put_le32(p + 5, refer);
  p[9] = blocks;
  // The date keeps its own separator bytes (0xC4 marks a sent message).
  std::memcpy(p + 10, pcb_field(date, 8).data(), 8);
  put_text(p + 18, time, 5);
  put_text(p + 23, to, 25);
  put_le32(p + 48, reply_date);
  put_text(p + 52, reply_time, 5);
  p[57] = has_reply;
  put_text(p + 58, from, 25);
  put_text(p + 83, subject, 25);
  put_text(p + 108, password, 12);
  p[120] = active;
  p[121] = echoed;
  std::memcpy(p + 122, reserved.data(), 4);
  p[126] = ext_flags;
  p[127] = reserved2;
}

// Both bits are set or cleared every time, so nothing stale survives from an earlier message. '+'
// sets both, '*' only the private one.
void pcb_status_to_attr(uint8_t status, Attr& a) {
  if (status == '*' || status == '+')
    a.word[0] |= ATTR_PVT;
  else
    a.word[0] &= ~ATTR_PVT;
  if (pcb_status_is_read(status))
    a.word[0] |= ATTR_RCV;
  else
    a.word[0] &= ~ATTR_RCV;
}

bool pcb_status_is_read(uint8_t status) {
  return status == '+' || status == '-' || status == '^' || status == '#' || status == '`';
}

uint8_t pcb_status_for(uint8_t kept, bool received, bool is_private) {
  if (received) {
    // An unread status turns into its read counterpart: '*' becomes '+', and both '!' and '$'
    // become '#', so the step can't be undone from the result.
    switch (kept) {
      case ' ': return '-';
      case '!':
      case '$': return '#';
      case '%': return '^';
      case '*': return '+';
      case '~': return '`';
      default: return is_private ? '+' : '-';
    }
  }
  if (is_private) return '*';
  // Zero means no status was kept and becomes a blank, so a zero byte is never returned.
  return kept ? kept : ' ';
}

// The parts fill the record exactly: 2 + 7 + 1 + 60 + 1 + 1 = 72. The name must not be null, and
// it is padded to seven characters because the loader compares it with its blanks, as in "TO" plus
// five.
std::array<uint8_t, PCB_EXT_SIZE> pcb_ext_header(const char* name, const std::string& value,
                                                 uint8_t line_end) {
  std::array<uint8_t, PCB_EXT_SIZE> e{};
  // The loader recognises an extended header by this byte pair and then skips 72 bytes, so both
  // must stay in step with it.
  e[0] = 0xFF;
  e[1] = 0x40;
  put_text(&e[2], name, 7);
  e[9] = ':';
  put_text(&e[10], value, 60);
  e[70] = 'N';
  e[71] = line_end;
  return e;
}
