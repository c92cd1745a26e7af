// The stored header of a *.MSG file and the names that are messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "msgbase/fido/fido_msg_file.h"

namespace {

// Checks the stored header's byte layout, plus the conversions between file names and message
// numbers and from times to date text. Headers pass through encode_fido_header into a raw buffer
// and back through decode_fido_header, whose result is a set of problem bits, 0 when nothing is
// wrong. The tests share no state.
TEST(FidoFormat, HeaderRoundTripsAtItsOffsets) {
  FidoMsgHeader h;
  h.from_name = "Kim Tester";
  h.to_name = "All";
  h.subject = "Hello";
  h.date_text = "08 Apr 97  00:11:47";
  h.times_read = 1;
  h.dest_node = 2;
  h.orig_node = 3;
  h.cost = 4;
  h.orig_net = 5;
  h.dest_net = 6;
  h.dest_zone = 7;
  h.orig_zone = 8;
  h.dest_point = 9;
  h.orig_point = 10;
  h.reply_to = 11;
  h.attr = 0x8101;
  h.next_reply = 13;
  uint8_t raw[FIDO_HDR_SIZE];
  encode_fido_header(h, raw);
  EXPECT_STREQ(reinterpret_cast<char*>(raw), "Kim Tester");
  EXPECT_STREQ(reinterpret_cast<char*>(raw + 36), "All");
  EXPECT_STREQ(reinterpret_cast<char*>(raw + 72), "Hello");
  EXPECT_STREQ(reinterpret_cast<char*>(raw + 144), "08 Apr 97  00:11:47");
  const int words[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x8101, 13};
  // The words are little-endian and start at offset 164, right after the date: reply_to has index
  // 10, so it lies at 184, and next_reply at 188.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(raw[164 + 2 * i] | (raw[165 + 2 * i] << 8), words[i]) << i;
  FidoMsgHeader back;
  EXPECT_EQ(decode_fido_header(raw, sizeof raw, &back), 0u);
  EXPECT_EQ(back.from_name, "Kim Tester");
  EXPECT_EQ(back.subject, "Hello");
  EXPECT_EQ(back.date_text, h.date_text);
  EXPECT_EQ(back.next_reply, 13);
  // The zone and point words double as two 32-bit values: dest_zone 7 is the low half and
  // orig_zone 8 the high half of the first.
  EXPECT_EQ(back.opus_written(), 7u | (8u << 16));
  EXPECT_EQ(back.opus_arrived(), 9u | (10u << 16));
}

TEST(FidoFormat, LongTextsAreCutToTheirFields) {
  FidoMsgHeader h;
  h.from_name = std::string(40, 'F');
  h.to_name = std::string(127, 'T');
  h.subject = std::string(100, 'S');
  uint8_t raw[FIDO_HDR_SIZE];
  encode_fido_header(h, raw);
  FidoMsgHeader back;
  EXPECT_EQ(decode_fido_header(raw, sizeof raw, &back), 0u);
  // A 36-byte field keeps 35 characters, since its last byte holds the NUL.
  EXPECT_EQ(back.from_name, std::string(35, 'F'));
  EXPECT_EQ(back.to_name, std::string(35, 'T'));
  EXPECT_EQ(back.subject, std::string(71, 'S'));
}

TEST(FidoFormat, DamagedHeadersAreBoundedAndReported) {
  // Every text field filled to its last byte: no NUL anywhere.
  uint8_t raw[FIDO_HDR_SIZE];
  std::memset(raw, 'x', sizeof raw);
  FidoMsgHeader h;
  unsigned p = decode_fido_header(raw, sizeof raw, &h);
  EXPECT_EQ(p, unsigned(FIDO_HDR_FROM_UNTERMINATED | FIDO_HDR_TO_UNTERMINATED |
                        FIDO_HDR_SUBJECT_UNTERMINATED | FIDO_HDR_DATE_UNTERMINATED));
  EXPECT_EQ(h.from_name.size(), 35u);
  EXPECT_EQ(h.subject.size(), 71u);
  EXPECT_EQ(h.date_text.size(), 19u);
  EXPECT_NE(fido_header_problem_text(p, sizeof raw).find("from name is not terminated"),
            std::string::npos);

  // A file of 40 bytes: the rest counts as 0.
  FidoMsgHeader s;
  const uint8_t shortfile[40] = {'A', 'b', 0};
  // Missing bytes count as zero, which also ends the later texts, so no unterminated bit joins
  // FIDO_HDR_SHORT.
  EXPECT_EQ(decode_fido_header(shortfile, sizeof shortfile, &s), unsigned(FIDO_HDR_SHORT));
  EXPECT_EQ(s.from_name, "Ab");
  EXPECT_EQ(s.to_name, "");
  EXPECT_EQ(s.attr, 0);
  EXPECT_NE(fido_header_problem_text(FIDO_HDR_SHORT, 40).find("shorter than its header (40"),
            std::string::npos);
}

TEST(FidoFormat, OnlyDigitsAndMsgNameMessages) {
  // Number 0 means "not a message". Leading zeros are refused because 7 would lead back to 7.msg,
  // not 007.msg. Overflow must be detected: 99999999999 cut to 32 bits would pass as 1215752191.
  struct Case {
    const char* name;
    uint32_t number;
  } cases[] = {
      {"1.msg", 1},      {"12.MSG", 12},      {"10.Msg", 10},       {"4294967295.msg", 4294967295u},
      {"0.msg", 0},      {"007.msg", 0},      {"007x.msg", 0},      {"abc.msg", 0},
      {"README.TXT", 0}, {"12.msg.bak", 0},   {"12.ms", 0},         {".msg", 0},
      {"12 .msg", 0},    {"4294967296.msg", 0}, {"99999999999.msg", 0}, {"12msg", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fido_msg_number(c.name), c.number) << c.name;
  EXPECT_EQ(fido_msg_name(12), "12.msg");
}

TEST(FidoFormat, DateTextHasTheStoredForm) {
  // Nineteen characters, with two spaces before the time, fill the 20-byte date field together
  // with its NUL.
  EXPECT_EQ(fido_date_text(860458307), "08 Apr 97  00:11:47");
  EXPECT_EQ(fido_date_text(1767225600), "01 Jan 26  00:00:00");
}

}  // namespace
