// The stored form of a PCBoard message base: the 128-byte base header and
// message header of the message file, the 64-byte index records, the
// 72-byte extended headers and the status characters. Numbers are
// little-endian; counts and message numbers are Microsoft Binary Format
// singles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/attr.h"

inline constexpr uint32_t PCB_BLOCK = 128;  // base header, message header, text blocks
inline constexpr uint32_t PCB_IDX_SIZE = 64;
inline constexpr uint32_t PCB_EXT_SIZE = 72;
inline constexpr uint32_t PCB_MAX_BLOCKS = 255;  // the header counts blocks in one byte
// Numbers above this lose digits in the format's singles.
inline constexpr uint32_t PCB_MAX_MSGNO = 0xFFFFFF;
inline constexpr uint8_t PCB_ACTIVE = 0xE1;
inline constexpr uint8_t PCB_DELETED = 0xE2;
inline constexpr uint8_t PCB_LINE_END = 0xE3;  // the line end of installations that ask for it
inline constexpr uint8_t PCB_SENT_SEPARATOR = 0xC4;

// Extended-header flags of the message header.
inline constexpr uint8_t PCB_EXT_TO = 1, PCB_EXT_FROM = 2, PCB_EXT_SUBJECT = 4;

// The base header: kept as read, with its three counts as numbers while it
// is in memory.
struct PcbBaseHeader {
  std::array<uint8_t, PCB_BLOCK> raw{};
  int32_t high = 0, low = 0, active = 0;

  // The header of a base that has none yet: blanks, counts 0.
  static PcbBaseHeader blank();
  // Takes the counts out of `raw`.
  void read_counts();
  // Puts the counts back into `raw`.
  void write_counts();
  // The lock mark at 16: "LOCKED" or six blanks.
  void set_mark(bool locked);
};

// One index record.
struct PcbIndexRec {
  int32_t offset = 0;  // of the message header; negative: deleted; 0: none
  int32_t number = 0;
  std::string to, from;  // 25 characters, blank-padded as stored
  uint8_t status = ' ';
  uint16_t date = 0;     // serial day number

  static PcbIndexRec decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// The message header, field by field (texts as stored, padding included).
struct PcbMsgHeader {
  uint8_t status = ' ';
  uint32_t number = 0, refer = 0;  // the singles as stored
  uint8_t blocks = 0;
  std::string date, time;          // 8 and 5 characters
  std::string to;                  // 25
  uint32_t reply_date = 0;         // single of yymmdd
  std::string reply_time;          // 5
  uint8_t has_reply = ' ';
  std::string from, subject;       // 25 each
  std::string password;            // 12
  uint8_t active = PCB_ACTIVE;
  uint8_t echoed = ' ';
  std::array<uint8_t, 4> reserved{};
  uint8_t ext_flags = 0, reserved2 = 0;

  static PcbMsgHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// `text` blank-padded or cut to exactly `n` characters.
std::string pcb_field(const std::string& text, size_t n);

// The attributes a stored status character stands for: PVT and RCV.
void pcb_status_to_attr(uint8_t status, Attr& a);
// The status to store from the status kept at load (0: none) and RCV/PVT.
uint8_t pcb_status_for(uint8_t kept, bool received, bool is_private);
// True for the statuses of messages their recipient has read.
bool pcb_status_is_read(uint8_t status);

// One extended header: name ("TO", "FROM2", "SUBJECT"...), its value cut or
// padded to 60 characters, and the line end.
std::array<uint8_t, PCB_EXT_SIZE> pcb_ext_header(const char* name, const std::string& value,
                                                 uint8_t line_end);
