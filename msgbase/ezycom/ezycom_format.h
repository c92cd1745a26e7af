// The stored form of an Ezycom message base: board file names, the 186-byte
// header record, the attribute bytes, the quick addressee record and the
// place of a last-read value in LASTCOMB.BBS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "foundation/util/ftn_addr.h"

inline constexpr uint32_t EZY_HDR_SIZE = 186;
inline constexpr uint32_t EZY_FAST_SIZE = 8;
// Message numbers, reply links, MSGCOUNT and MSGFAST keep 16 bits, and
// LASTCOMB stores number + 1: the highest number a message may get.
inline constexpr uint32_t EZY_MAX_MSGNO = 65534;

// MsgAttr bits.
inline constexpr uint8_t EZY_MSG_DELETED = 0x01;
inline constexpr uint8_t EZY_MSG_UNMOVED_NET = 0x02;
inline constexpr uint8_t EZY_MSG_PRIVATE = 0x08;
inline constexpr uint8_t EZY_MSG_RECEIVED = 0x10;
inline constexpr uint8_t EZY_MSG_UNMOVED_ECHO = 0x20;
inline constexpr uint8_t EZY_MSG_LOCAL = 0x40;
inline constexpr uint8_t EZY_MSG_LOCKED = 0x80;

// The format's two versions: file names and the number of boards differ.
inline int ezy_boards(int version) { return version >= 110 ? 1536 : 1024; }

// Which board files a board uses, relative to the message-base path, in the
// format's own (DOS) spelling: "AREA1\MSGH005.BBS". The version-102 names
// of boards above 999 are made from board / 10, so several boards share one
// pair; `pair` tells them apart (the same pair, the same value).
struct EzyBoardFiles {
  std::string dir;     // "AREA1"
  std::string header;  // "MSGH005.BBS" / "MH00005.BBS"
  std::string text;    // "MSGT005.BBS" / "MT00005.BBS"
  uint32_t pair = 0;
};
EzyBoardFiles ezy_board_files(int version, uint32_t board);

// The byte offset in LASTCOMB.BBS of the value of `board` (from 1) for user
// number `user`.
uint64_t ezy_lastcomb_offset(int version, uint32_t user, uint32_t board);

// One header record, field by field.
struct EzyHeader {
  uint16_t prev_reply = 0;  // the message this one replies to
  uint16_t next_reply = 0;  // its first reply
  uint32_t start = 0;       // of the text in the text file, bytes
  uint32_t length = 0;      // of the text, its NUL counted
  ftn_addr dest{}, orig{};
  uint16_t cost = 0;
  uint8_t msg_attr = 0, net_attr = 0, ext_attr = 0;
  // Packed DOS date and time as the header holds them: time in the low 16
  // bits, date in the high 16 (a file_stamp's order).
  uint32_t written = 0, received = 0;
  std::string to, from, subject;  // at most 35, 35 and 72 characters

  static EzyHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// The header's two date fields and the stamp the rest of the program uses:
// the same two halves exchanged.
inline ftn_stamp ezy_to_stamp(uint32_t stored) { return ftn_stamp{(stored >> 16) | (stored << 16)}; }
inline uint32_t ezy_from_stamp(ftn_stamp s) { return (s.raw >> 16) | (s.raw << 16); }

// The attributes the header bytes stand for: each mapped attribute set or
// cleared, UNS set for unmoved outgoing mail (whatever NetAttr says) and
// cleared otherwise; all others left as they were.
void ezy_attr_from_header(uint8_t msg_attr, uint8_t net_attr, Attr& a);
// The header bytes of an attribute set; UNS becomes unmoved netmail in a
// netmail area, unmoved echomail in an echomail area.
void ezy_attr_to_header(const Attr& a, bool netmail, bool echomail, uint8_t& msg_attr,
                        uint8_t& net_attr);

// The quick addressee record of a save.
std::array<uint8_t, EZY_FAST_SIZE> ezy_fast_record(const std::string& to, uint16_t board,
                                                   uint16_t msgno);
