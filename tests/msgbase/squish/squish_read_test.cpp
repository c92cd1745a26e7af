// Reading bases the fixture script wrote: control information back into
// kludge lines, names without a terminator, points, dates, the stored
// attribute bits and the unsent rule, UMSGIDs with gaps, the scan's walk of
// the index, the last-read file and the personal-mail scan; a new base, the
// user file and the dump.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "squish_fixture.h"

#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "platform/file.h"

namespace sqtest {
namespace {

// Adds nothing to SquishTest: SetUp has already started the driver for user 0 when a test body
// runs, so a test that needs another user must stop and restart it.
class SquishRead : public SquishTest {};

// Shared by the field-by-field test and the dump test, so a change here shifts what both expect.
// The two free frames lie between messages, so physical order and message chain differ; message 13
// is a frame with nothing stored in it, and the UMSGID gaps (3, 7, 12, 13, 40) separate a
// message's number from its place in the list.
const char kMixed[] = R"({
  "base": {"name": "mixed"},
  "messages": [
    {"umsgid": 3, "from": "Abcdefghijklmnopqrstuvwxyz0123456789", "to": "Sysop Name",
     "subject": "First", "orig": [2, 5020, 1, 7], "dest": [21, 1, 2, 3],
     "date": "2023-11-14 22:13:20", "arrived": "2023-11-15 08:00:02",
     "ctrl": ["AREA:TEST.ECHO", "MSGID: 2:5020/1.7 1234abcd", "PID: Peer 1.0"],
     "text": "Hello\rSecond line\r", "attr": 459008, "reply": 1, "replies": [7, 12]},
    {"umsgid": 7, "stamp": 0, "ascii_date": "05 Mar 24  12:34:56", "attr": 256,
     "text": "No binary date\r"},
    {"umsgid": 12, "to": "Second Alias", "attr": 4, "text": "Received already\r"},
    {"umsgid": 13, "empty_frame": true, "to": "Sysop Name"},
    {"umsgid": 40, "to": "sysop name", "attr": 264, "text": "\u0001FLAGS DIR\rLast\r"}
  ],
  "layout": ["m0", {"free": 120}, "m1", "m2", {"free": 60}, "m3", "m4"],
  "lastread": [7]
})";

TEST_F(SquishRead, WhatTheFixtureWroteLoadsFieldByField) {
  write_base("mixed", kMixed);
  TestArea& a = make_area("mixed", AREA_ECHO);
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{3, 7, 12, 13, 40}));
  // The stored mark is a UMSGID, the index a place counted from 1: mark 7 is the second of 3, 7,
  // 12, 13, 40.
  EXPECT_EQ(a->lastread_index, 2u);
  EXPECT_EQ(a->lastread_msgno, 7u);

  Loaded m(3);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  // The AREA line comes back without the leading \x01 that the other control lines get, and the
  // body follows the last of them directly.
  EXPECT_STREQ(m->text,
               "AREA:TEST.ECHO\r\x01MSGID: 2:5020/1.7 1234abcd\r\x01PID: Peer 1.0\rHello\rSecond line\r");
  EXPECT_STREQ(m->from_name, "Abcdefghijklmnopqrstuvwxyz0123456789");  // all 36, no terminator stored
  EXPECT_STREQ(m->to_name, "Sysop Name");
  EXPECT_STREQ(m->subject, "First");
  EXPECT_EQ(m->orig, (ftn_addr{2, 5020, 1, 7}));
  EXPECT_EQ(m->dest, (ftn_addr{21, 1, 2, 3}));
  EXPECT_EQ(m->orig_stored, m->orig);
  // Month and day both count from 0 here, so 14 November is passed as 10, 13.
  EXPECT_EQ(m->written, uint32_t(fields_to_unix(2023, 10, 13, 22, 13, 20)));
  EXPECT_EQ(m->arrived, uint32_t(fields_to_unix(2023, 10, 14, 8, 0, 2)));
  EXPECT_EQ(m->reply_to, 1u);
  EXPECT_EQ(m->replies[0], 7u);
  EXPECT_EQ(m->replies[1], 12u);
  // 0x70100: local, scanned, the UMSGID bit, printed.
  EXPECT_EQ(m->attr.word[0], ATTR_LOC);
  EXPECT_EQ(m->attr.word[1], ATTR1_SCN | ATTR1_PRN);
  EXPECT_EQ(m->msgid[0], '\0');  // the kludges stay in the text

  Loaded zero(7);
  ASSERT_EQ(a->load_msg(zero.get()), 1);
  // The binary stamp is 0, so the date has to come from the text form "05 Mar 24  12:34:56".
  EXPECT_EQ(zero->written, uint32_t(fields_to_unix(2024, 2, 4, 12, 34, 56)));
  EXPECT_STREQ(zero->text, "No binary date\r");  // control information of only its NUL

  Loaded empty(13);
  ASSERT_EQ(a->load_msg(empty.get()), 1);
  EXPECT_STREQ(empty->text, "");
  Loaded hdr(40);
  // Loading only the header leaves the text pointer null, unlike message 13 above, whose full load
  // gives an empty string.
  ASSERT_EQ(a->load_hdr(hdr.get()), 1);
  EXPECT_EQ(hdr->text, nullptr);
  EXPECT_EQ(a->load_msg(Loaded(8).get()), 0);  // a gap: no such message
  a->close();
}

// Opens one base under three kinds of area: the stored bits stay the same, and only the kind
// decides whether a message counts as unsent.
TEST_F(SquishRead, UnsentFollowsTheKindOfArea) {
  // In hex the attributes are 0x100 (local), 0x10100 (local, scanned), 0x108 (local, sent) and 0.
  // Message 2 is therefore unsent in a netmail area but not in an echo, and message 3 the other
  // way round.
  write_base("uns", R"({"messages": [
      {"umsgid": 1, "attr": 256}, {"umsgid": 2, "attr": 65792},
      {"umsgid": 3, "attr": 264}, {"umsgid": 4, "attr": 0}]})");
  struct Case {
    uint32_t kind;
    std::vector<bool> unsent;  // messages 1..4
  };
  const Case cases[] = {
      {AREA_ECHO, {true, false, true, false}},   // local and not scanned
      {AREA_NET, {true, true, false, false}},    // local and not sent
      {AREA_LOCAL, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    TestArea& a = add_area("uns", c.kind, MT_SQUISH, base("uns"));
    a->open();
    for (uint32_t n = 1; n <= 4; ++n) {
      Loaded m(n);
      ASSERT_EQ(a->load_hdr(m.get()), 1);
      EXPECT_EQ(bool(m->attr.word[0] & ATTR_UNS), c.unsent[n - 1]) << "kind " << c.kind << " msg " << n;
    }
    a->close();
  }
}

// Index UMSGIDs as written, the stored mark, and what the scans make of them.
struct ScanCase {
  const char* name;
  std::vector<uint32_t> umsgids;
  uint32_t mark;
  uint32_t header_total;  // patched into the base header; ~0u: as written
  std::vector<uint32_t> list;
  // The index counts the listed numbers at or below the mark; the number is the first one at or
  // above it, or 0 if there is none. Mark 5 over 3, 7, 9 gives index 1 and number 7.
  uint32_t lastread_index, lastread_msgno;
};

TEST_F(SquishRead, TheScanWalksTheIndexAndPlacesTheMark) {
  // A number that does not rise ends the walk: 3, 5, 4 keeps 3 and 5, while a repeat of the very
  // first number leaves an empty list. 0xFFFFFFFF ends the list and is not a message, and a header
  // that claims no messages hides the one index record.
  const ScanCase cases[] = {
      {"descending", {3, 5, 4}, 0, ~0u, {3, 5}, 0, 3},
      {"repeated_first", {6, 6, 9}, 0, ~0u, {}, 0, 0},
      {"end_mark", {2, 0xFFFFFFFF}, 2, ~0u, {2}, 1, 2},
      {"one_record_header_zero", {4}, 0, 0, {}, 0, 0},
      {"mark_on_a_gap", {3, 7, 9}, 5, ~0u, {3, 7, 9}, 1, 7},
      {"mark_above_all", {3, 4}, 5, ~0u, {3, 4}, 2, 0},
      {"mark_below_all", {7, 9}, 5, ~0u, {7, 9}, 0, 7},
  };
  for (const ScanCase& c : cases) {
    std::string json = "{\"messages\": [";
    for (size_t i = 0; i < c.umsgids.size(); ++i)
      json += (i ? ", " : "") + std::string("{\"umsgid\": ") + std::to_string(c.umsgids[i]) + "}";
    // The single last-read entry belongs to user 0, the user SetUp started the driver for.
    json += "], \"base\": {\"next_umsgid\": 100}, \"lastread\": [" + std::to_string(c.mark) + "]}";
    write_base(c.name, json);
    if (c.header_total != ~0u) {
      std::string sqd = read_file(base(c.name) + ".sqd");
      // Stores the value low byte first in both 32-bit fields, at offsets 4 and 8, so that the two
      // agree with each other and contradict only the index.
      for (int k = 0; k < 4; ++k) sqd[4 + k] = sqd[8 + k] = char(c.header_total >> (8 * k));
      write_file(base(c.name) + ".sqd", sqd);
    }
    // The area-list scan of the closed area, then the scan of the open one.
    TestArea& a = make_area(c.name);
    a->scan_area();
    // The closed area is checked through second_count(); the numbers themselves are compared only
    // after open().
    EXPECT_EQ(a.list.second_count(), c.list.size()) << c.name;
    EXPECT_EQ(a->lastread_index, c.lastread_index) << c.name;
    EXPECT_EQ(a->lastread_msgno, c.lastread_msgno) << c.name;
    a->open();
    EXPECT_EQ(a.numbers(), c.list) << c.name;
    EXPECT_EQ(a->lastread_index, c.lastread_index) << c.name;
    a->close();
    EXPECT_EQ(a->refcount, 0);
  }
  // An index out of order is damage for writing: nothing was written to it.
  EXPECT_NE(log_text().find("not in ascending order"), std::string::npos) << log_text();
}

TEST_F(SquishRead, PersonalMailIsUnreadAndNotReceived) {
  // With the mark at 1, message 1 is already read, 3 carries the received bit and 4 is for someone
  // else. Messages 2 and 6 match the first name whatever their case; 5 matches only the second
  // name, so it appears once pm_mode is 2.
  write_base("pm", R"({"messages": [
      {"umsgid": 1, "to": "Sysop Name"},
      {"umsgid": 2, "to": "SYSOP NAME"},
      {"umsgid": 3, "to": "Sysop Name", "attr": 4},
      {"umsgid": 4, "to": "All"},
      {"umsgid": 5, "to": "second alias"},
      {"umsgid": 6, "to": "sysop name"}], "lastread": [1]})");
  TestArea& a = make_area("pm");
  a->scan_area_pm();
  EXPECT_EQ(std::vector<uint32_t>(a.pm.entries(), a.pm.entries() + a.pm.count()),
            (std::vector<uint32_t>{2, 6}));
  EXPECT_EQ(a.list.count(), 0u);  // the area-list scan keeps no list
  kmb_settings.pm_mode = 2;       // every configured name
  a->scan_area_pm();
  EXPECT_EQ(std::vector<uint32_t>(a.pm.entries(), a.pm.entries() + a.pm.count()),
            (std::vector<uint32_t>{2, 5, 6}));
  // On an open area the reader's list stays filled.
  a->open();
  a->scan_area_pm();
  EXPECT_EQ(a.list.count(), 6u);
  a->close();
}

TEST_F(SquishRead, ANewAreaGetsItsFilesInLowerCase) {
  kmb_settings.scan_log = 1;
  TestArea& a = make_area("NewArea");
  a->strings[2] = base("NewArea");
  a->open();
  EXPECT_EQ(a.list.count(), 0u);
  a->close();
  EXPECT_TRUE(platform::path_exists((base("NewArea") + ".sqd").c_str()));
  std::string sqd = read_file(base("NewArea") + ".sqd");
  // A new base is the 256-byte header alone, with no frame yet.
  ASSERT_EQ(sqd.size(), 256u);
  EXPECT_EQ(uint8_t(sqd[0]) | uint8_t(sqd[1]) << 8, 256);
  EXPECT_EQ(uint8_t(sqd[20]), 1);     // next UMSGID
  // The end frame equals the file size, so the first message's frame will start right behind the
  // header.
  EXPECT_EQ(uint8_t(sqd[120]) | uint8_t(sqd[121]) << 8, 256);  // end frame
  // Length of a frame header; a frame split off after 400 bytes of content therefore starts 428
  // bytes further on.
  EXPECT_EQ(uint8_t(sqd[130]), 28);
  EXPECT_EQ(sqd.substr(24, base("NewArea").size()), base("NewArea"));
  EXPECT_EQ(read_file(base("NewArea") + ".sqi"), "");
  // One 32-bit mark of 0, the slot of user 0.
  EXPECT_EQ(read_file(base("NewArea") + ".sql"), std::string(4, '\0'));
  // The files are found again whatever their case, and no second set appears.
  for (const char* ext : {".sqd", ".sqi", ".sql"}) {
    std::string upper = ext;
    for (char& ch : upper) ch = char(std::toupper(ch));
    // Only the extensions change case; the base name keeps its own. The area is closed at this
    // point, so the next open has to look the files up afresh.
    ASSERT_EQ(std::rename((base("NewArea") + ext).c_str(), (base("NewArea") + upper).c_str()), 0);
  }
  a->open();
  EXPECT_EQ(post(a, "All", "one\r"), 1u);
  a->close();
  for (const char* ext : {".sqd", ".sqi", ".sql"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/NewArea" + ext)) << ext;  // no case folding here
  // One index record is 12 bytes, so the post went into the renamed file.
  EXPECT_EQ(read_file(base("NewArea") + ".SQI").size(), 12u);
  EXPECT_NE(log_text().find("NewArea: t:0, l:0, fm:0, hm:0, lr:0, u:0, pm:-1"), std::string::npos)
      << log_text();
}

TEST_F(SquishRead, AnUnusableLastReadFileIsLogged) {
  write_base("lr", R"({"messages": [{"umsgid": 1}, {"umsgid": 2}]})");
  // This succeeds only if the script wrote no ".sql", so the description must stay without a
  // "lastread" entry.
  ASSERT_EQ(mkdir((base("lr") + ".sql").c_str(), 0755), 0);  // no file can open there
  TestArea& a = make_area("lr");
  a->open();
  a->close();
  std::string log = log_text();
  EXPECT_NE(log.find("The Squish last-read file could not be opened."), std::string::npos) << log;
  EXPECT_NE(log.find(base("lr") + ".sql."), std::string::npos) << log;
}

TEST_F(SquishRead, UserMinusOneIsAddedToANewUserFileAndPlacesTheMark) {
  // SetUp started the driver for user 0, so it is stopped first; -1 then makes it look the user up
  // by name in user.bbs and add a record if there is none.
  SquishExit();
  SquishInit(dir.c_str(), -1, 0, 1);
  ASSERT_NE(SquishWideState(), nullptr);
  uint32_t number = SquishWideState()->user_number;
  EXPECT_GE(number, 1u);
  std::string users = read_file(dir + "/user.bbs");
  ASSERT_EQ(users.size(), size_t(MaximusUser::kDefaultLength));
  EXPECT_EQ(users.substr(0, 11), std::string("Sysop Name") + '\0');
  std::string log = log_text();
  EXPECT_NE(log.find("User \"Sysop Name\" not found in " + dir + "/user.bbs."), std::string::npos) << log;
  EXPECT_NE(log.find("Now added with user number " + std::to_string(number) + "."), std::string::npos);
  // The password is random and never logged.
  std::string password = users.substr(112, users.find('\0', 112) - 112);
  EXPECT_FALSE(password.empty());
  EXPECT_EQ(log.find(password), std::string::npos);

  write_base("mark", R"({"messages": [{"umsgid": 5}, {"umsgid": 9}]})");
  TestArea& a = make_area("mark");
  a->open();
  // Closing stores the mark as a UMSGID, not as an index: place 1 in the list 5, 9 is written as
  // 5.
  a->lastread_index = 1;
  a->close();
  std::string sql = read_file(base("mark") + ".sql");
  // The mark sits at user number times 4 and the file ends right after it; user 1 would give 8
  // bytes with the mark at byte 4.
  ASSERT_EQ(sql.size(), size_t(number) * 4 + 4);
  EXPECT_EQ(uint8_t(sql[number * 4]), 5);
  // Starting again finds the user instead of adding another.
  SquishExit();
  SquishInit(dir.c_str(), -1, 0, 1);
  EXPECT_EQ(SquishWideState()->user_number, number);
  EXPECT_EQ(read_file(dir + "/user.bbs").size(), size_t(MaximusUser::kDefaultLength));
  char name[40] = "sys*";
  // The match ignores case and the full name is written over the pattern in the caller's buffer,
  // so that buffer needs room for a whole name, not just for "sys*".
  EXPECT_EQ(a->user_lookup(name), name);
  EXPECT_STREQ(name, "Sysop Name");
  char none[40] = "nobody*";
  EXPECT_EQ(a->user_lookup(none), nullptr);
}

TEST_F(SquishRead, TheDumpShowsTheStoredRecords) {
  std::map<std::string, uint32_t> where = write_base("dump", kMixed);
  TestArea& a = make_area("dump");
  a->open();
  Loaded m(3);
  ASSERT_EQ(a->load_hdr(m.get()), 1);
  // The message was loaded without text; dump_lines fetches the text into it as well, which the
  // checks at the end rely on.
  std::vector<std::string> lines = a->dump_lines(m.get());
  // Compares whole lines, so the padding before each colon is part of what is tested.
  auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_EQ(lines.at(0), "Hexdump of Squish-style message header and text");
  EXPECT_TRUE(has("From           : Abcdefghijklmnopqrstuvwxyz0123456789"));
  EXPECT_TRUE(has("OrigAddr       : 2:5020/1.7"));
  EXPECT_TRUE(has("Umsgid         : 3"));
  EXPECT_TRUE(has("See            : 7, 12, 0, 0, 0, 0, 0, 0, 0"));
  // The dump shows the attribute as stored, including the UMSGID bit that loading does not pass
  // on.
  EXPECT_TRUE(has("Attr           : 00070100h (00000000000001110000000100000000b)"));
  EXPECT_TRUE(has("DateWritten    : 2023-11-14 22:13:20 (" +
                  strprintf("%08Xh", unix_to_ftn_stamp(fields_to_unix(2023, 10, 13, 22, 13, 20)).raw) + ")"));
  EXPECT_TRUE(has("TotalMsgs      : 5"));
  EXPECT_TRUE(has(strprintf("FirstFreeFrame : %08Xh (%u)", where["f0"], where["f0"])));
  EXPECT_TRUE(has(strprintf("FrameOffset    : %08Xh (%u)", where["m0"], where["m0"])));
  EXPECT_TRUE(has("Frame-ID       : AFAE4453h"));
  // The free frame f0 lies between m0 and m1 in the file, yet the message chain leads straight to
  // m1.
  EXPECT_TRUE(has(strprintf("NextFrame      : %08Xh (%u)", where["m1"], where["m1"])));
  EXPECT_TRUE(has("UserRecno      : 0 (Sysop Name)"));
  EXPECT_TRUE(has("Hexdump of message header:"));
  EXPECT_EQ(lines.back(), "");
  // The last line is blank, so the final hexdump line is the one before it. It starts at 0xE0 =
  // 224, and 14 more bytes make a message header of 238.
  EXPECT_EQ(lines.at(lines.size() - 2).substr(0, 7), "00E0   ");  // 14 lines of 16, one of 14
  ASSERT_NE(m->text, nullptr);
  EXPECT_EQ(std::string(m->text).substr(0, 15), "AREA:TEST.ECHO\r");
  a->close();
}

}  // namespace
}  // namespace sqtest
