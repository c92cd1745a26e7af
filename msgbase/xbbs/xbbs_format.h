// The stored records of an AdeptXBBS area: the 295-byte header of ".Data",
// the 22-byte index record of ".Index" with its name checksums and MSGID
// CRCs, and the 158-byte records of a user's personal-mail file; the flag
// tables. Each record is decoded from and encoded to its bytes field by
// field; nothing here trusts a value it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"

inline constexpr uint32_t XBBS_HEADER_SIZE = 295;
inline constexpr uint32_t XBBS_INDEX_SIZE = 22;
inline constexpr uint32_t XBBS_PM_SIZE = 158;

// XFlags bits the saver sets for the send state.
inline constexpr uint16_t XBBS_X_DELETED = 0x1;
inline constexpr uint16_t XBBS_X_ECHO_OUT = 0x4;  // echomail still to be sent
inline constexpr uint16_t XBBS_X_NET_OUT = 0x8;   // netmail still to be sent
inline constexpr uint16_t XBBS_X_SENT = 0x40;

// The header. Texts are held up to their NUL; a field without one gives
// its whole width. Encode cuts each text to its field less one byte.
struct XbbsHeader {
  uint8_t version_major = 0, version_minor = 0;
  uint16_t struct_len = 0;
  std::string from, to, subject;  // fields of 60, 60 and 70 bytes
  std::string date;               // 35 bytes: "DD Mon YY  HH:MM:SS"
  std::array<uint8_t, 4> arrival{};  // year - 1989, month 1-12, day (0: none), 0
  uint32_t msgnum = 0;
  uint32_t times_read = 0;
  uint32_t time_received = 0;  // seconds since 1970
  uint32_t text_length = 0;    // with the text's own NUL
  uint32_t text_offset = 0;
  uint32_t extra[3] = {0, 0, 0};
  ftn_addr orig, dest;
  uint16_t cost = 0;
  uint16_t fflags = 0;  // the FTS-0001 attribute word
  uint16_t xflags = 0;
  uint32_t iflags = 0, oflags = 0;

  static XbbsHeader decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// The index record of a message.
struct XbbsIndexRec {
  uint16_t to_sum = 0, from_sum = 0, subject_sum = 0;
  uint32_t msgid_crc = 0, msgid_serial = 0;
  uint32_t reply_crc = 0, reply_serial = 0;

  static XbbsIndexRec decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// One record of a personal-mail file: a message of a board for the user.
struct XbbsPmRecord {
  uint32_t board = 0;
  uint32_t number = 0;
  std::string from, subject, date;  // fields of 60, 70 and 20 bytes

  static XbbsPmRecord decode(const uint8_t* p);
  void encode(uint8_t* p) const;
};

// The index checksum of a name or subject: each character upper-cased
// (ASCII) is XORed in, then one shift right, XOR 0xA000 when a 1 fell out.
uint16_t xbbs_checksum(std::string_view text);

// The two index fields of a MSGID or REPLY text: split at its first blank,
// the CRC-32 (start 0xFFFFFFFF, not inverted) of the address part
// upper-cased and the serial number read as hexadecimal; both 0 for an
// empty text or one without a blank.
void xbbs_id_fields(const char* text, uint32_t* crc, uint32_t* serial);

// The index record of a header and the record's MSGID and REPLY texts.
XbbsIndexRec xbbs_index_of(const XbbsHeader& h, const char* msgid, const char* replyid);

// Sets or clears the attributes the XFlags stand for; the flags that map
// nowhere are left alone.
void xbbs_xflags_to_attr(uint16_t xflags, Attr& attr);
// The XFlags the attributes stand for.
uint16_t xbbs_attr_to_xflags(const Attr& attr);

// The arrival time (midnight) of the stored arrival bytes; 0 for no day or
// a month outside 1 to 12.
int64_t xbbs_arrival_to_unix(const std::array<uint8_t, 4>& arrival);
// The arrival bytes of a time; all 0 (no arrival date) for 0 and for a year
// the year byte cannot hold.
std::array<uint8_t, 4> xbbs_arrival_of(int64_t seconds);
