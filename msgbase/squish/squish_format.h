// The stored records of a Squish area: the 256-byte base header at the start
// of ".sqd", the 28-byte frame headers that chain the message and free
// frames, the 238-byte message header inside a message frame, and the
// 12-byte records of ".sqi". Each is decoded from and encoded to its bytes
// field by field; nothing here trusts a value it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/byte_order.h"

inline constexpr uint32_t SQ_BASE_HDR_SIZE = 256;
inline constexpr uint32_t SQ_FRAME_HDR_SIZE = 28;
inline constexpr uint32_t SQ_MSG_HDR_SIZE = 238;
inline constexpr uint32_t SQ_IDX_SIZE = 12;
inline constexpr uint32_t SQ_FRAME_ID = 0xAFAE4453;
inline constexpr uint16_t SQ_FRAME_MSG = 0;
inline constexpr uint16_t SQ_FRAME_FREE = 1;
// The end mark of an index walk; never handed out as a message number.
inline constexpr uint32_t SQ_UMSGID_END = 0xFFFFFFFF;

// Stored attribute bits beyond the sixteen FTS-0001 bits.
inline constexpr uint32_t SQ_ATTR_SCANNED = 0x10000;
inline constexpr uint32_t SQ_ATTR_UID_VALID = 0x20000;
inline constexpr uint32_t SQ_ATTR_PRINTED = 0x40000;
inline constexpr uint32_t SQ_HASH_RECEIVED = 0x80000000;

// SquishBaseHeader: the base header, kept as its stored bytes so that the
// fields this program does not use are written back as they were read.
struct SquishBaseHeader {
  std::array<uint8_t, SQ_BASE_HDR_SIZE> raw{};

  uint16_t header_len() const { return get_le16(&raw[0]); }
  uint32_t total_msgs() const { return get_le32(&raw[4]); }
  uint32_t highest_msg() const { return get_le32(&raw[8]); }
  uint32_t skip() const { return get_le32(&raw[12]); }
  uint32_t high_water() const { return get_le32(&raw[16]); }
  uint32_t next_umsgid() const { return get_le32(&raw[20]); }
  uint32_t first_frame() const { return get_le32(&raw[104]); }
  uint32_t last_frame() const { return get_le32(&raw[108]); }
  uint32_t first_free() const { return get_le32(&raw[112]); }
  uint32_t last_free() const { return get_le32(&raw[116]); }
  uint32_t end_frame() const { return get_le32(&raw[120]); }
  uint32_t max_msgs() const { return get_le32(&raw[124]); }
  uint16_t keep_days() const { return get_le16(&raw[128]); }
  uint16_t frame_header_len() const { return get_le16(&raw[130]); }
  // The base name, up to its first NUL (at most 80 bytes).
  std::string base_name() const;

  void set_total_msgs(uint32_t v) { put_le32(&raw[4], v); }
  void set_highest_msg(uint32_t v) { put_le32(&raw[8], v); }
  void set_high_water(uint32_t v) { put_le32(&raw[16], v); }
  void set_next_umsgid(uint32_t v) { put_le32(&raw[20], v); }
  void set_first_frame(uint32_t v) { put_le32(&raw[104], v); }
  void set_last_frame(uint32_t v) { put_le32(&raw[108], v); }
  void set_first_free(uint32_t v) { put_le32(&raw[112], v); }
  void set_last_free(uint32_t v) { put_le32(&raw[116], v); }
  void set_end_frame(uint32_t v) { put_le32(&raw[120], v); }

  // The header of a new base: lengths 256 and 28, the base name (cut to 79
  // characters), end frame 256, next UMSGID 1, everything else 0.
  static SquishBaseHeader make_new(const std::string& base_name);
};

// SquishFrameHeader: the head of one frame.
struct SquishFrameHeader {
  uint32_t id = SQ_FRAME_ID;
  uint32_t next = 0;
  uint32_t prev = 0;
  uint32_t frame_len = 0;  // bytes behind the header
  uint32_t msg_len = 0;    // bytes in use: message header + control + text
  uint32_t ctrl_len = 0;   // control information with its NUL
  uint16_t type = SQ_FRAME_MSG;
  uint16_t reserved = 0;

  static SquishFrameHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// SquishIndexRec: one record of ".sqi".
struct SquishIndexRec {
  uint32_t frame = 0;
  uint32_t umsgid = 0;
  uint32_t hash = 0;

  static SquishIndexRec decode(const uint8_t* p) {
    return SquishIndexRec{get_le32(p), get_le32(p + 4), get_le32(p + 8)};
  }
  void encode(uint8_t* p) const;
};

// SquishMsgHeader: the message header at the start of a message frame's
// data. Names are kept as their stored bytes (a 36-character name has no
// terminator); text() gives them up to the first NUL.
struct SquishMsgHeader {
  uint32_t attr = 0;
  std::array<char, 36> from{};
  std::array<char, 36> to{};
  std::array<char, 72> subject{};
  uint16_t orig[4] = {0, 0, 0, 0};  // zone, net, node, point
  uint16_t dest[4] = {0, 0, 0, 0};
  uint32_t date_written = 0;  // ftn_stamp
  uint32_t date_arrived = 0;
  uint16_t utc_offset = 0;
  uint32_t reply_to = 0;
  uint32_t replies[9] = {};
  uint32_t umsgid = 0;
  std::array<char, 20> ascii_date{};

  static SquishMsgHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
  // A stored text field up to its first NUL.
  template <size_t N>
  static std::string text(const std::array<char, N>& field) {
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field.data(), n);
  }
  // Stores the first N bytes of `src`, NUL-padded.
  template <size_t N>
  static void set_text(std::array<char, N>& field, const char* src) {
    field.fill(0);
    for (size_t i = 0; i < N && src[i]; ++i) field[i] = src[i];
  }
};

// The index hash of a recipient name field (up to its NUL, lower-cased),
// with bit 31 when the message has been received.
uint32_t squish_index_hash(const SquishMsgHeader& h);

// "DD Mon YY  HH:MM:SS" of a time, as the ASCII date field stores it.
std::string squish_ascii_date(int64_t seconds);

// The control information and the body of a message text: leading line
// ends skipped, then every line that begins with the control character 1 or
// with "AREA:" becomes one kludge of the control information (^A and its
// text, no line end); the body is everything after the last such line.
struct SquishSplitText {
  std::string ctrl;  // without its NUL
  std::string body;  // without its NUL
};
SquishSplitText squish_split_text(const char* text);

// The kludge lines of stored control information (`n` bytes, ending at its
// first NUL or at `n`): each kludge becomes a line ending in CR, led by ^A,
// except an AREA kludge, which becomes a plain line. Nothing when the
// information does not begin with ^A and a character.
std::string squish_ctrl_to_lines(const uint8_t* ctrl, size_t n);
