// The stored records of a WildCat! conference: the 6-byte header and the
// 6-byte records of the index (".ix"), the 348-byte message header of the
// data file (".dat") with its counted strings, the message flags and the
// day-number dates. Each record is decoded from and encoded to its bytes
// field by field; nothing here trusts a value it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"

inline constexpr uint32_t WCAT_IX_HEADER_SIZE = 6;
inline constexpr uint32_t WCAT_IX_RECORD_SIZE = 6;
inline constexpr uint32_t WCAT_HEADER_SIZE = 348;
inline constexpr uint32_t WCAT_MAGIC = 0x001A1A1B;
// The magic of a header whose message was moved to the end of the data file.
inline constexpr uint32_t WCAT_MAGIC_MOVED = 0x011A1A1B;
// Texts and numbers are 16-bit fields: a text must stay below 64 KiB and a
// number at or below this.
inline constexpr uint32_t WCAT_MAX_TEXT = 0xFFFF;
inline constexpr uint32_t WCAT_MAX_NUMBER = 0xFFFF;

// Message flags of the header that are not mirrored by the attribute table.
inline constexpr uint16_t WCAT_FLAG_NEW = 0x2;
inline constexpr uint16_t WCAT_FLAG_REPLIED = 0x100;
inline constexpr uint16_t WCAT_FLAG_DELETED = 0x200;

// The header of ".ix": a word kept as read (6 in a new file), the number of
// records and the number the next new message gets.
struct WCatIndexHeader {
  uint16_t word = 6;
  uint16_t count = 0;
  uint16_t next = 1;

  static WCatIndexHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// One record of ".ix": a message number and where its header lies in ".dat".
struct WCatIndexRec {
  uint16_t number = 0;
  uint32_t offset = 0;

  static WCatIndexRec decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// The message header. Counted strings are held as texts, cut on decode to
// what their field can hold; encode cuts them again to the field.
struct WCatHeader {
  uint32_t magic = WCAT_MAGIC;
  uint16_t number = 0;
  std::string from, from_title;
  uint32_t from_id = 0;
  std::string to, to_title;
  uint32_t to_id = 0;
  std::string subject, network;
  uint16_t date_written = 0;  // day number, 0 = 1 January 1900; 0 none
  uint32_t time_written = 0;  // seconds since midnight + 1; 0 none
  uint16_t date_read = 0;
  uint32_t time_read = 0;
  uint16_t flags = 0;
  uint16_t reference = 0;
  ftn_addr orig, dest;
  uint16_t text_length = 0;
  std::string int_attach, ext_attach;
  uint16_t prev_unread = 0, next_unread = 0;
  uint16_t fido_attr = 0;  // the FTS-0001 attribute word
  uint32_t cost = 0;
  std::array<uint8_t, 20> reserved{};

  static WCatHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// Where each counted string lies in the header, and its field size (the
// length byte included), in header order.
struct WCatStringField {
  uint32_t offset;
  uint32_t size;
};
inline constexpr std::array<WCatStringField, 8> kWCatStringFields = {{
    {6, 71}, {77, 11}, {92, 71}, {163, 11}, {178, 71}, {249, 9}, {292, 13}, {305, 13}}};

// Sets or clears the attributes the message flags stand for; the flags that
// map nowhere are left alone.
void wcat_flags_to_attr(uint16_t flags, Attr& attr);
// The message flags the attributes stand for.
uint16_t wcat_attr_to_flags(const Attr& attr);

// The stored date and time words of a time (seconds since 1970); both 0 for
// 0 and for a day the 16-bit day number cannot hold (after 6 June 2079).
void wcat_stamp(int64_t seconds, uint16_t* date, uint32_t* time);
// The time of stored date and time words; 0 unless both are non-zero.
int64_t wcat_stamp_to_unix(uint16_t date, uint32_t time);
