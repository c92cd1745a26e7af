// The stored records of a JAM message base (".jhr" headers, ".jdx" index,
// ".jlr" last-read records, ".jdt" texts) and their explicit little-endian
// encoders and decoders. Every byte of a base is another program's and
// untrusted: decoders take a buffer and its length and never read past it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/util/byte_order.h"

inline constexpr size_t JAM_BASE_HDR_SIZE = 1024;
inline constexpr size_t JAM_MSG_HDR_SIZE = 76;
inline constexpr size_t JAM_IDX_SIZE = 8;
inline constexpr size_t JAM_LR_SIZE = 16;
inline constexpr size_t JAM_SUBFIELD_HEAD = 8;
inline constexpr uint32_t JAM_NONE = 0xFFFFFFFFu;  // no offset / deleted crc

// Attribute bits of a stored header.
enum : uint32_t {
  JAM_LOCAL = 0x1,
  JAM_INTRANSIT = 0x2,
  JAM_PRIVATE = 0x4,
  JAM_READ = 0x8,
  JAM_SENT = 0x10,
  JAM_KILLSENT = 0x20,
  JAM_ARCHIVESENT = 0x40,
  JAM_HOLD = 0x80,
  JAM_CRASH = 0x100,
  JAM_IMMEDIATE = 0x200,
  JAM_DIRECT = 0x400,
  JAM_GATE = 0x800,
  JAM_FILEREQUEST = 0x1000,
  JAM_FILEATTACH = 0x2000,
  JAM_TRUNCFILE = 0x4000,
  JAM_KILLFILE = 0x8000,
  JAM_RECEIPTREQ = 0x10000,
  JAM_CONFIRMREQ = 0x20000,
  JAM_ORPHAN = 0x40000,
  JAM_TYPELOCAL = 0x800000,
  JAM_TYPEECHO = 0x1000000,
  JAM_TYPENET = 0x2000000,
  JAM_LOCKED = 0x40000000,
  JAM_DELETED = 0x80000000u,
};

// Subfield kinds (LoID).
enum : uint16_t {
  JAMSF_OADDRESS = 0,
  JAMSF_DADDRESS = 1,
  JAMSF_SENDERNAME = 2,
  JAMSF_RECEIVERNAME = 3,
  JAMSF_MSGID = 4,
  JAMSF_REPLYID = 5,
  JAMSF_SUBJECT = 6,
  JAMSF_PID = 7,
  JAMSF_TRACE = 8,
  JAMSF_ENCLFILE = 9,
  JAMSF_ENCLFILEWALIAS = 10,
  JAMSF_ENCLFREQ = 11,
  JAMSF_ENCLFILEWCARD = 12,
  JAMSF_ENCLINDIRFILE = 13,
  JAMSF_FTSKLUDGE = 2000,
  JAMSF_SEENBY2D = 2001,
  JAMSF_PATH2D = 2002,
  JAMSF_FLAGS = 2003,
  JAMSF_TZUTCINFO = 2004,
};

// The 1024-byte base header at offset 0 of ".jhr". The reserved bytes are
// kept as read so that a rewrite gives back what other programs stored there.
struct JamBaseHeader {
  std::array<uint8_t, JAM_BASE_HDR_SIZE> raw{};

  bool has_signature() const;
  uint32_t date_created() const { return get_le32(&raw[4]); }
  uint32_t mod_counter() const { return get_le32(&raw[8]); }
  uint32_t active_msgs() const { return get_le32(&raw[12]); }
  uint32_t password_crc() const { return get_le32(&raw[16]); }
  uint32_t base_msg_num() const { return get_le32(&raw[20]); }
  // BaseMsgNum as used: a stored 0 counts as 1.
  uint32_t base() const { return base_msg_num() ? base_msg_num() : 1; }
  uint32_t high_water_mark() const { return get_le32(&raw[24]); }

  void set_date_created(uint32_t v) { put_le32(&raw[4], v); }
  void set_mod_counter(uint32_t v) { put_le32(&raw[8], v); }
  void set_active_msgs(uint32_t v) { put_le32(&raw[12], v); }
  void set_password_crc(uint32_t v) { put_le32(&raw[16], v); }
  void set_base_msg_num(uint32_t v) { put_le32(&raw[20], v); }

  // Puts a fresh signature, DateCreated = now, PasswordCRC 0xFFFFFFFF and
  // BaseMsgNum 1 into the header; the other bytes stay as they are.
  void make_new(uint32_t now);
};

// The fixed 76-byte part of a message header.
struct JamMsgHeader {
  uint8_t signature[4] = {'J', 'A', 'M', 0};
  uint16_t revision = 1;
  uint16_t reserved_word = 0;
  uint32_t subfield_len = 0;
  uint32_t times_read = 0;
  uint32_t msgid_crc = JAM_NONE;
  uint32_t reply_crc = JAM_NONE;
  uint32_t reply_to = 0;
  uint32_t reply_1st = 0;
  uint32_t reply_next = 0;
  uint32_t date_written = 0;
  uint32_t date_received = 0;
  uint32_t date_processed = 0;
  uint32_t message_number = 0;
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t offset = 0;
  uint32_t txt_len = 0;
  uint32_t password_crc = JAM_NONE;
  uint32_t cost = 0;

  bool has_signature() const;
  // Decodes 76 bytes; `len` below 76 reads the missing bytes as zeros.
  static JamMsgHeader decode(const uint8_t* buf, size_t len);
  void encode(uint8_t out[JAM_MSG_HDR_SIZE]) const;
};

// One ".jdx" record.
struct JamIndexRec {
  uint32_t user_crc = JAM_NONE;
  uint32_t hdr_offset = JAM_NONE;

  bool exists() const { return hdr_offset != JAM_NONE; }
  static JamIndexRec decode(const uint8_t* buf) { return {get_le32(buf), get_le32(buf + 4)}; }
  void encode(uint8_t out[JAM_IDX_SIZE]) const {
    put_le32(out, user_crc);
    put_le32(out + 4, hdr_offset);
  }
};

// One ".jlr" record.
struct JamLastread {
  uint32_t user_crc = 0;
  uint32_t user_id = 0;
  uint32_t lastread = 0;
  uint32_t highread = 0;

  static JamLastread decode(const uint8_t* buf) {
    return {get_le32(buf), get_le32(buf + 4), get_le32(buf + 8), get_le32(buf + 12)};
  }
  void encode(uint8_t out[JAM_LR_SIZE]) const {
    put_le32(out, user_crc);
    put_le32(out + 4, user_id);
    put_le32(out + 8, lastread);
    put_le32(out + 12, highread);
  }
};

// The name checksum JAM stores: CRC-32 of the lower-cased text from
// 0xFFFFFFFF, not inverted (an empty text gives 0xFFFFFFFF).
uint32_t jam_name_crc(std::string_view text);

// One subfield as the walker hands it out: `data` points into the walked
// buffer and holds `len` bytes (already cut to the subfield area).
struct JamSubfield {
  uint16_t lo_id;
  uint16_t hi_id;
  uint32_t stored_len;  // DatLen as stored
  uint32_t pos;         // position of the data within the subfield area
  std::string_view data;
  bool cut() const { return data.size() != stored_len; }
};

// Why a walk ended early (for the diagnostic dump).
struct JamWalkEnd {
  bool head_cut = false;  // a head did not fit: the walk ended at `pos`
  uint32_t pos = 0;
};

// Walks the subfields of a subfield area of `len` bytes: stops when fewer
// than 8 bytes of head remain; a DatLen running past the area is cut to it.
// Calls `visit` for each subfield in order. Returns how the walk ended.
JamWalkEnd jam_walk_subfields(const uint8_t* buf, size_t len,
                              const std::function<void(const JamSubfield&)>& visit);

// The same walk with the visitor inlined, for the loops that run once per
// message (loading every header of an area).
template <class Visit>
void jam_for_each_subfield(const uint8_t* buf, size_t len, Visit&& visit) {
  size_t pos = 0;
  while (len - pos >= JAM_SUBFIELD_HEAD) {
    JamSubfield sf;
    sf.lo_id = get_le16(buf + pos);
    sf.hi_id = get_le16(buf + pos + 2);
    sf.stored_len = get_le32(buf + pos + 4);
    const size_t data = pos + JAM_SUBFIELD_HEAD;
    const size_t room = len - data;
    const size_t n = sf.stored_len < room ? sf.stored_len : room;
    sf.pos = uint32_t(data);
    sf.data = std::string_view(reinterpret_cast<const char*>(buf + data), n);
    visit(sf);
    pos = data + n;
  }
}

// The length a header's subfields really take, from the `got` bytes of them
// that were read (at most `stored_len`; fewer when the file ended). Some JAM
// writers built for 64-bit systems count each subfield head as 16 bytes in
// SubfieldLen while they write 8: their subfields then end 8 bytes per
// subfield before the stored length, right before the next message's
// header (or the end of the file). That length is returned for them, the
// stored one for everybody else.
uint32_t jam_true_subfield_len(const uint8_t* buf, size_t got, uint32_t stored_len);

// Where a JAM driver keeps its own values in KMsg::scratch from load to
// save (bytes 19 to 22 belong to the application).
enum : size_t {
  JAM_SCRATCH_SFLEN = 0,        // SubfieldLen as stored
  JAM_SCRATCH_FLAGS_ADDED = 4,  // Attribute bits that only FLAGS subfields gave
  JAM_SCRATCH_TEXT_LEN = 12,    // length of the text as loaded (when cut)
  JAM_SCRATCH_TEXT_CRC = 24,    // CRC-32 of the text as loaded (when cut)
};

// Appends one encoded subfield {lo_id, 0, len, data} to `out`.
void jam_append_subfield(std::string& out, uint16_t lo_id, std::string_view data);
