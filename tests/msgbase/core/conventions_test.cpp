/*
 * Pins down helpers of the message base drivers with literal data and no message base files. It
 * covers where a stored read mark falls among ascending message numbers, how scan counts become a
 * log line, and how a message record is filled and reset. A SepArea is also taken from open to
 * close, to show that its operations leave the message and the area unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "msgbase/driver_conventions.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"

namespace {

struct LastreadCase {
  std::vector<uint32_t> numbers;
  uint32_t mark;
  uint32_t index;
  uint32_t msgno;
};

TEST(LastreadPosition, PlacesTheStoredMarkAmongTheMessages) {
  const LastreadCase cases[] = {
      {{1, 2, 3}, 0, 0, 1},  // no mark yet: nothing read
      {{3, 5, 9}, 5, 2, 5},  // mark on an existing message
      {{3, 7, 9}, 5, 1, 7},  // mark on a deleted message: the one before 7
      {{3, 4}, 5, 2, 0},     // mark above every message: all read
      {{7, 9}, 5, 0, 7},     // mark below the first message
      {{}, 5, 0, 0},         // empty area
      {{1, 2, 0xFFFFFFF0u}, 0x80000000u, 2, 0xFFFFFFF0u},  // unsigned comparisons
  };
  // The index counts the numbers at or below the mark. The msgno is the mark itself if present,
  // else the next higher number, or 0 if there is none: mark 5 in 3, 7, 9 gives 1 and 7.
  for (const LastreadCase& c : cases) {
    kmb_lastread_pos p = kmb_lastread_position(c.numbers.data(), c.numbers.size(), c.mark);
    EXPECT_EQ(p.index, c.index) << "mark " << c.mark;
    EXPECT_EQ(p.msgno, c.msgno) << "mark " << c.mark;
  }
}

TEST(ScanLogLine, HasTheFieldsInOrder) {
  EXPECT_EQ(kmb_scan_log_line("FIDO.TEST", 4, 2, 1, 5, 3, 0, -1, true),
            "- FIDO.TEST: t:4, l:2, fm:1, hm:5, lr:3, u:0, pm:-1");
  // With the last argument false the pm field is left out, whatever its value.
  EXPECT_EQ(kmb_scan_log_line("NET", 0, 0, 0, 0, 0, 7, 0, false),
            "- NET: t:0, l:0, fm:0, hm:0, lr:0, u:7");
}

TEST(SepArea, AnswersEveryOperationWithoutEffect) {
  SepArea sep;
  KMsg msg{};
  msg.msgno = 1;
  char name[] = "Some*";
  Line* head = nullptr;
  sep.open();
  EXPECT_EQ(sep.load_hdr(&msg), 0);
  EXPECT_EQ(sep.load_msg(&msg), 0);
  EXPECT_EQ(sep.save_msg(KMSG_NEW, &msg), 0);
  EXPECT_EQ(sep.user_lookup(name), nullptr);
  EXPECT_EQ(sep.renumber(), 0);
  EXPECT_EQ(sep.make_dump_msg(&head, &msg), nullptr);
  EXPECT_EQ(head, nullptr);
  sep.set_highwater();
  sep.close();
  EXPECT_EQ(msg.text, nullptr);
  EXPECT_EQ(sep.refcount, 0);
}

TEST(KMsgRecord, FieldsAreCutAndTheResetFreesTheText) {
  KMsg msg{};
  std::string long_name(200, 'x');
  EXPECT_EQ(kmsg_copy_field(msg.from_name, sizeof msg.from_name, long_name.data(), long_name.size()),
            127u);
  EXPECT_EQ(std::strlen(msg.from_name), 127u);
  msg.text = kmsg_alloc_text(64);
  std::strcpy(msg.text, "hello\r");
  // Slots 0 and 19 are both read back after both writes, so an overlap between them would show.
  kmsg_set_scratch_u32(msg, 0, 0xA1B2C3D4u);
  kmsg_set_scratch_u32(msg, 19, 77);
  EXPECT_EQ(kmsg_scratch_u32(msg, 0), 0xA1B2C3D4u);
  EXPECT_EQ(kmsg_scratch_u32(msg, 19), 77u);
  kmsg_reset(msg);  // frees the text (the sanitizer would report a leak)
  EXPECT_EQ(msg.text, nullptr);
  EXPECT_EQ(msg.from_name[0], '\0');
  EXPECT_EQ(kmsg_scratch_u32(msg, 0), 0u);
}

}  // namespace
