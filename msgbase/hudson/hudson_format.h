// The records of the Hudson and Kestbase shared message bases, in both
// layouts. One board of the base is one area; all boards share seven files
// in one directory (headers, text blocks, number index, addressee index,
// base information, last-read pointers, users) and two export lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// HudsLayout: everything that differs between the two builds of the driver.
// The Hudson base is the BBS format of 200 boards with 16-bit numbers; the
// Kestbase is its enlargement to 500 boards and 32-bit numbers, with wider
// records in another field order.
struct HudsLayout {
  int which;                  // 0 Hudson, 1 Kestbase: index of the whole-base state
  uint32_t type;              // MT_HUDSON or MT_KESTBASE
  const char* format;         // "Hudson" or "Kestbase", in messages
  const char* ext;            // ".BBS" or ".DAT"
  uint32_t boards;            // 200 or 500
  uint32_t hdr_size;          // 187 or 198
  uint32_t idx_size;          // 3 or 6
  uint32_t info_size;         // 406 or 1012
  uint32_t lr_size;           // 400 or 2000
  uint32_t word;              // 2 or 4: numbers, last-read and export-list entries
  uint32_t deleted;           // the number of a deleted index record
  uint64_t lock_offset;       // 407 or 1013: the lock byte, past the end of MSGINFO
  // The highest number a new message may get: Hudson stops below the deleted
  // mark, Kestbase where its peers' signed comparison would turn negative.
  uint32_t max_number;
  uint32_t max_block;         // the highest start block the header can hold
  uint32_t max_list_entry;    // the highest record number an export list can hold
  bool signed_compare;        // how a new number is compared with lowest/highest
  const char* users_file;     // "USERS.BBS" or "USERS.DAT"

  // "MSGHDR" -> "MSGHDR.BBS": the name as the format spells it (messages).
  std::string file(const char* stem) const { return std::string(stem) + ext; }
};

extern const HudsLayout kHudsonLayout;
extern const HudsLayout kKestbaseLayout;

// MsgAttr bits of a header.
enum : uint16_t {
  HUDS_MA_DELETED = 0x01,
  HUDS_MA_UNMOVED_NET = 0x02,
  HUDS_MA_NETMAIL = 0x04,
  HUDS_MA_PRIVATE = 0x08,
  HUDS_MA_RECEIVED = 0x10,
  HUDS_MA_UNMOVED_ECHO = 0x20,
  HUDS_MA_LOCAL = 0x40,
  HUDS_MA_GROUP = 0x80,
};
// NetAttr bits of a header.
enum : uint16_t {
  HUDS_NA_KILL_SENT = 0x01,
  HUDS_NA_SENT = 0x02,
  HUDS_NA_FILE = 0x04,
  HUDS_NA_CRASH = 0x08,
  HUDS_NA_RRQ = 0x10,
  HUDS_NA_ARQ = 0x20,
  HUDS_NA_RRC = 0x40,
  HUDS_NA_FREQ = 0x80,
};

inline constexpr uint32_t HUDS_BLOCK = 256;     // bytes of a text block
inline constexpr uint32_t HUDS_BLOCK_TEXT = 255;  // characters a block holds
inline constexpr uint32_t HUDS_TOIDX_SIZE = 36;  // addressee index record

// Little-endian number of `width` (1, 2 or 4) bytes.
inline uint32_t huds_get(const uint8_t* p, uint32_t width) {
  uint32_t v = 0;
  for (uint32_t i = width; i-- > 0;) v = (v << 8) | p[i];
  return v;
}
void huds_put(uint8_t* p, uint32_t width, uint32_t value);

// A header record. Counted strings stay as stored (length byte first); the
// attribute words keep only their low byte, which is all the layouts define.
struct HudsHeader {
  uint32_t msgno = 0, prev_reply = 0, next_reply = 0;
  uint16_t times_read = 0;
  uint32_t start_block = 0;
  uint16_t blocks = 0;
  uint16_t dest_net = 0, dest_node = 0, orig_net = 0, orig_node = 0;
  uint8_t dest_zone = 0, orig_zone = 0;
  uint16_t cost = 0;
  uint8_t msg_attr = 0, net_attr = 0;
  uint16_t board = 0;
  std::array<uint8_t, 6> time{};
  std::array<uint8_t, 9> date{};
  std::array<uint8_t, 36> to{};
  std::array<uint8_t, 36> from{};
  std::array<uint8_t, 73> subject{};

  // Decodes `L.hdr_size` bytes.
  static HudsHeader decode(const HudsLayout& L, const uint8_t* p);
  // Encodes into `L.hdr_size` bytes.
  void encode(const HudsLayout& L, uint8_t* p) const;
};

// A number-index record: the message number (L.deleted when deleted) and
// its board.
struct HudsIndexRec {
  uint32_t msgno = 0;
  uint16_t board = 0;
  static HudsIndexRec decode(const HudsLayout& L, const uint8_t* p) {
    return {huds_get(p, L.word), uint16_t(huds_get(p + L.word, L.idx_size - L.word))};
  }
  void encode(const HudsLayout& L, uint8_t* p) const;
};

// The base information record: lowest, highest and total active, and the
// active count of each board (board 1 first).
struct HudsInfo {
  uint32_t low = 0, high = 0, total = 0;
  std::vector<uint16_t> active;  // L.boards entries
  // Decodes the first `n` bytes of a record (a short record reads as zeros
  // past its end).
  static HudsInfo decode(const HudsLayout& L, const uint8_t* p, size_t n);
  void encode(const HudsLayout& L, uint8_t* p) const;
};


// The text of a counted string field of `field` bytes, cut to `max`
// characters and to the field. Sets `*overlong` when the stored length
// claimed more than that.
std::string huds_counted(const uint8_t* field, size_t field_size, size_t max,
                         bool* overlong = nullptr);
// Stores `text` (cut to `max` characters) as a zero-padded counted string.
void huds_put_counted(uint8_t* field, size_t field_size, size_t max, const std::string& text);
