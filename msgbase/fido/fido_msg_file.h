// The stored form of one *.MSG message: the 190-byte FTS-0001 header that
// starts every message file, the names of the files, and what can be wrong
// with a header read from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t FIDO_HDR_SIZE = 190;
// Where the text starts in a message file.
inline constexpr size_t FIDO_TEXT_OFFSET = FIDO_HDR_SIZE;
// Characters the fixed fields hold (each field keeps one byte for its NUL).
inline constexpr size_t FIDO_NAME_MAX = 35;
inline constexpr size_t FIDO_SUBJECT_MAX = 71;
inline constexpr size_t FIDO_DATE_MAX = 19;

// What decode_fido_header found wrong with a stored header; 0 when sound.
enum : unsigned {
  FIDO_HDR_SHORT = 1,            // fewer than 190 bytes; the rest read as 0
  FIDO_HDR_FROM_UNTERMINATED = 2,
  FIDO_HDR_TO_UNTERMINATED = 4,
  FIDO_HDR_SUBJECT_UNTERMINATED = 8,
  FIDO_HDR_DATE_UNTERMINATED = 16,
};

// FidoMsgHeader: the fields of a stored header. In FTS-1 areas the four
// words at 176..183 are zones and points; Opus areas keep two ftn_stamp
// dates there instead (opus_written / opus_arrived). A plain value type.
struct FidoMsgHeader {
  std::string from_name;  // at most FIDO_NAME_MAX characters
  std::string to_name;    // at most FIDO_NAME_MAX
  std::string subject;    // at most FIDO_SUBJECT_MAX
  std::string date_text;  // "DD Mon YY  HH:MM:SS", at most FIDO_DATE_MAX
  uint16_t times_read = 0;
  uint16_t dest_node = 0;
  uint16_t orig_node = 0;
  uint16_t cost = 0;
  uint16_t orig_net = 0;
  uint16_t dest_net = 0;
  uint16_t dest_zone = 0;   // Opus: low half of the written stamp
  uint16_t orig_zone = 0;   // Opus: high half of the written stamp
  uint16_t dest_point = 0;  // Opus: low half of the arrived stamp
  uint16_t orig_point = 0;  // Opus: high half of the arrived stamp
  uint16_t reply_to = 0;    // in 1.msg of an echo area: the high-water mark
  uint16_t attr = 0;        // the sixteen FTS-0001 attribute bits
  uint16_t next_reply = 0;

  uint32_t opus_written() const { return dest_zone | (uint32_t{orig_zone} << 16); }
  uint32_t opus_arrived() const { return dest_point | (uint32_t{orig_point} << 16); }
  void set_opus_written(uint32_t stamp);
  void set_opus_arrived(uint32_t stamp);
};

// Reads a header from the first `size` bytes of `data` (missing bytes count
// as 0). Each text field is taken up to its first NUL and cut to the field's
// width less one, so a field that fills its bytes without a NUL still gives a
// bounded text. Returns the FIDO_HDR_* problems found (0 when none).
unsigned decode_fido_header(const uint8_t* data, size_t size, FidoMsgHeader* out);

// Writes the 190 bytes of `hdr` to `out`: texts cut to their widths and
// NUL-padded, integers little-endian.
void encode_fido_header(const FidoMsgHeader& hdr, uint8_t out[FIDO_HDR_SIZE]);

// A readable description of decode_fido_header's problem bits, such as
// "it is shorter than its header (12 bytes)"; "" for 0.
std::string fido_header_problem_text(unsigned problems, size_t size);

// The message number that a directory entry's name stands for, or 0 when the
// name is not a message file. Only a decimal number without leading zeros
// followed by ".msg" in any case names a message ("12.msg", "12.MSG"); "0.msg",
// "007.msg", "007x.msg", "abc.msg", "README.TXT" and numbers beyond 32 bits do
// not.
uint32_t fido_msg_number(std::string_view name);

// The file name of message `number` as this program creates it: "12.msg".
// Linux tossers export only lower-case names.
std::string fido_msg_name(uint32_t number);

// The header's date text of `written` (seconds since 1970, local time):
// "%02d %3s %02d  %02d:%02d:%02d" with the English month abbreviation and the
// year modulo 100.
std::string fido_date_text(uint32_t written);
