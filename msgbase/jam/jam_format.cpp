/*
 * Converts JAM records between little-endian bytes and structs, and walks, builds and measures the
 * subfields that follow a message header. Nothing here touches a file: callers pass in bytes
 * already read. Lengths found in the data are checked against the bytes at hand before they move a
 * position.
 */
#include "msgbase/jam/jam_format.h"

#include <cstring>
#include <string>

#include "foundation/util/crc.h"

namespace {
const uint8_t kSignature[4] = {'J', 'A', 'M', 0};
}

bool JamBaseHeader::has_signature() const { return std::memcmp(raw.data(), kSignature, 4) == 0; }

void JamBaseHeader::make_new(uint32_t now) {
  std::memcpy(raw.data(), kSignature, 4);
  set_date_created(now);
  set_password_crc(JAM_NONE);
  set_base_msg_num(1);
}

bool JamMsgHeader::has_signature() const { return std::memcmp(signature, kSignature, 4) == 0; }

JamMsgHeader JamMsgHeader::decode(const uint8_t* buf, size_t len) {
  uint8_t b[JAM_MSG_HDR_SIZE] = {};
  std::memcpy(b, buf, len < sizeof b ? len : sizeof b);
  JamMsgHeader h;
  std::memcpy(h.signature, b, 4);
  h.revision = get_le16(b + 4);
  h.reserved_word = get_le16(b + 6);
  // The order is the stored layout: entry i sits at byte 8 + 4 * i, so reply_next (6) is at 32 and
  // cost (16) at 72, ending at 76.
  uint32_t* fields[] = {&h.subfield_len, &h.times_read,   &h.msgid_crc,      &h.reply_crc,
                        &h.reply_to,     &h.reply_1st,    &h.reply_next,     &h.date_written,
                        &h.date_received, &h.date_processed, &h.message_number, &h.attribute,
                        &h.attribute2,   &h.offset,       &h.txt_len,        &h.password_crc,
                        &h.cost};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) *fields[i] = get_le32(b + 8 + 4 * i);
  return h;
}

void JamMsgHeader::encode(uint8_t out[JAM_MSG_HDR_SIZE]) const {
  std::memcpy(out, signature, 4);
  put_le16(out + 4, revision);
  put_le16(out + 6, reserved_word);
  // Must keep the order used in decode, or a header read and written back would have its fields
  // swapped.
  const uint32_t fields[] = {subfield_len,  times_read,     msgid_crc,      reply_crc,  reply_to,
                             reply_1st,     reply_next,     date_written,   date_received,
                             date_processed, message_number, attribute,     attribute2, offset,
                             txt_len,       password_crc,   cost};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) put_le32(out + 8 + 4 * i, fields[i]);
}

uint32_t jam_name_crc(std::string_view text) {
  std::string lower(text);
  // Only A to Z are folded; bytes above 127 enter the checksum unchanged, whatever the locale.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return strcrc32(lower, false, 0xFFFFFFFFu);
}

JamWalkEnd jam_walk_subfields(const uint8_t* buf, size_t len,
                              const std::function<void(const JamSubfield&)>& visit) {
  JamWalkEnd end;
  size_t pos = 0;
  while (pos < len) {
    if (len - pos < JAM_SUBFIELD_HEAD) {
      end.head_cut = true;
      end.pos = uint32_t(pos);
      break;
    }
    JamSubfield sf;
    sf.lo_id = get_le16(buf + pos);
    sf.hi_id = get_le16(buf + pos + 2);
    sf.stored_len = get_le32(buf + pos + 4);
    size_t data = pos + JAM_SUBFIELD_HEAD;
    size_t room = len - data;
    size_t n = sf.stored_len < room ? sf.stored_len : room;
    sf.pos = uint32_t(data);
    sf.data = std::string_view(reinterpret_cast<const char*>(buf + data), n);
    visit(sf);
    // Moves on by the cut length, so `pos` never passes `len` and the subtractions above cannot
    // wrap.
    pos = data + n;
  }
  return end;
}

void jam_append_subfield(std::string& out, uint16_t lo_id, std::string_view data) {
  uint8_t head[JAM_SUBFIELD_HEAD];
  put_le16(head, lo_id);
  put_le16(head + 2, 0);
  put_le32(head + 4, uint32_t(data.size()));
  out.append(reinterpret_cast<const char*>(head), sizeof head);
  out.append(data);
}

// Adds up the subfields as stored and tests after each whether 8 extra bytes per subfield explain
// the stored length. Two subfields of 10 data bytes take 36 bytes; a stored 52 equals 36 + 2 * 8,
// so 36 is returned if the read bytes end there or a signature follows. A stored 36 never matches
// and comes back as it is.
uint32_t jam_true_subfield_len(const uint8_t* buf, size_t got, uint32_t stored_len) {
  static const uint8_t kSig[4] = {'J', 'A', 'M', 0};
  size_t pos = 0;
  uint64_t k = 0;
  for (;;) {
    if (k > 0 && pos + 8 * k == stored_len &&
        (pos == got || (pos + 4 <= got && std::memcmp(buf + pos, kSig, 4) == 0)))
      return uint32_t(pos);
    if (pos + JAM_SUBFIELD_HEAD > got) break;
    uint32_t len = get_le32(buf + pos + 4);
    // Data running past the bytes read ends the search, and the stored length stands.
    if (len > got - pos - JAM_SUBFIELD_HEAD) break;
    pos += JAM_SUBFIELD_HEAD + len;
    ++k;
  }
  return stored_len;
}
