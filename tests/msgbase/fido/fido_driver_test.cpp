// The *.MSG driver on real directories: what the scan lists, last-read
// marks, loading and saving in both header variants, new numbers, locked
// messages, damaged files, the high-water mark and the start-up user look-up.
#include <unistd.h>

#include "fido_fixture.h"

namespace fidotest {
namespace {

// Takes the *.MSG driver through its calls on real directories and checks the files it leaves. A
// test writes files itself or lets post make them, picks a message by msgno, loads or saves it,
// and may read the file back at fixed offsets: date text at 144, zone and point words or stamps
// from 176, reply word at 184, attributes at 186, text from 190. Messages are loaded and saved in
// an open area, while scan_area and the two high-water calls are made on a closed one. Settings
// and hooks are global, so a test that swaps the retry hook puts give_up_retry back.
class FidoDriver : public FidoTest {};

TEST_F(FidoDriver, ScanListsOnlyMessageFilesInOrder) {
  TestArea& a = make_area("echo", AREA_ECHO);
  for (const char* n : {"1.msg", "2.msg", "10.msg", "5.MSG", "5.msg", "0.msg", "007.msg",
                        "007x.msg", "abc.msg", "README.TXT", "LASTREAD"})
    write_file(path("echo", n), msg_bytes(header("a", "b", "c"), "x\r"));
  fs::create_directory(path("echo", "7.msg"));  // a directory is no message
  a->open();
  // 5.MSG and 5.msg share a number and count once; 0.msg, the names with leading zeros and those
  // with other letters give none. The order is by number: as text, 10 would come before 2.
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 5, 10}));
  EXPECT_EQ(a.list.second_count(), 4u);
  a->close();
  EXPECT_EQ(a.list.count(), 0u);

  kmb_settings.scan_log = 1;
  a->scan_area();
  EXPECT_NE(log_text().find("echo: t:4, l:0, fm:1, hm:10, lr:0, u:3\n"), std::string::npos)
      << log_text();
  EXPECT_EQ(a.list.count(), 0u) << "the area-list scan keeps only the count";
  EXPECT_EQ(a.list.second_count(), 4u);
  EXPECT_EQ(a->data, nullptr);
}

TEST_F(FidoDriver, LastReadFileGivesPositionsAndTakesTheMarkBack) {
  TestArea& a = make_area("echo", AREA_ECHO);
  for (const char* n : {"3.msg", "5.msg", "9.msg"})
    write_file(path("echo", n), msg_bytes(header("a", "b", "c"), "x\r"));
  // The index counts the messages at or below the mark, and msgno is the first message at or above
  // it, 0 when there is none. With 3, 5 and 9 stored, mark 7 names no message: two lie below it,
  // so the index is 2, and the next one up is 9. Mark 12 is past the end and gives 3 and 0.
  struct Case {
    uint16_t mark;
    uint32_t index, msgno;
  } cases[] = {{0, 0, 3}, {5, 2, 5}, {7, 2, 9}, {9, 3, 9}, {12, 3, 0}, {2, 0, 3}};
  for (const Case& c : cases) {
    // User 3's entry at offset 6; the entries of others stay as they are.
    std::string lr = "\x11\x11\x22\x22\x33\x33" + std::string(2, '\0') + "\x44\x44";
    put_u16(lr, 6, c.mark);
    write_file(path("echo", "LASTREAD"), lr);
    a->open();
    EXPECT_EQ(a->lastread_index, c.index) << c.mark;
    EXPECT_EQ(a->lastread_msgno, c.msgno) << c.mark;
    // Closing takes the mark from the position, not from lastread_msgno. Positions count from 1,
    // so 1 stands for message 3.
    a->lastread_index = 1;
    a->close();
    std::string back = read_file(path("echo", "LASTREAD"));
    EXPECT_EQ(u16(back, 6), 3) << "the number at the position is stored";
    EXPECT_EQ(back.substr(0, 6), lr.substr(0, 6));
    EXPECT_EQ(back.substr(8), lr.substr(8));
  }
}

TEST_F(FidoDriver, SavedMessageLoadsBackInBothVariants) {
  for (uint32_t type : {uint32_t(MT_FTS1), uint32_t(MT_OPUS)}) {
    TestArea& a = make_area(type == MT_OPUS ? "opus" : "fts1", AREA_NET, type);
    a->open();
    KMsg m{};
    // The from field holds 35 characters and a NUL, so five of the 40 must be dropped on saving
    // and must not run into the to field behind it.
    std::strcpy(m.from_name, std::string(40, 'F').c_str());
    std::strcpy(m.to_name, "Kim Tester");
    std::strcpy(m.subject, "Subject line");
    m.orig.set(2, 200, 1, 7);
    m.dest.set(1, 300, 4, 5);
    m.written = 860458307;
    m.arrived = 860458400;
    m.attr.word[0] = ATTR_PVT | ATTR_LOC;
    m.reply_to = 17;
    m.replies[0] = 19;
    m.cost = 3;
    m.times_read = 2;
    m.text = kmsg_alloc_text(64);
    std::strcpy(m.text, "\001MSGID: 2:200/1.7 1234abcd\rBody line\r");
    ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
    EXPECT_EQ(m.msgno, 2u) << "with marks on, netmail too leaves 1.msg to the tossers' mark";
    EXPECT_TRUE(fs::exists(path(a->echo_id(), "2.msg"))) << "named in lower case";
    kmsg_reset(m);

    std::string raw = read_file(path(a->echo_id(), "2.msg"));
    ASSERT_EQ(raw.size(), 190u + 37u + 1u) << "text and its NUL";
    EXPECT_EQ(raw.substr(144, 19), "08 Apr 97  00:11:47");
    // Bytes 176 to 183 have two readings: in an Opus header two date stamps, written and arrived,
    // low word first; in an FTS-1 header the zones and points of both addresses.
    if (type == MT_OPUS) {
      uint32_t stamp = u16(raw, 176) | (uint32_t(u16(raw, 178)) << 16);
      EXPECT_EQ(stamp, unix_to_ftn_stamp(860458307).raw) << "the written stamp at 176";
    } else {
      EXPECT_EQ(u16(raw, 176), 1);  // destination zone
      EXPECT_EQ(u16(raw, 182), 7);  // origin point
    }

    KMsg l{};
    l.msgno = 2;
    ASSERT_EQ(a->load_msg(&l), 1);
    EXPECT_STREQ(l.from_name, std::string(35, 'F').c_str());
    EXPECT_STREQ(l.to_name, "Kim Tester");
    EXPECT_STREQ(l.subject, "Subject line");
    EXPECT_EQ(l.written, 860458307u);
    EXPECT_EQ(l.reply_to, 17u);
    EXPECT_EQ(l.replies[0], 19u);
    EXPECT_EQ(l.cost, 3u);
    EXPECT_EQ(l.times_read, 2u);
    EXPECT_EQ(l.attr.word[0], ATTR_PVT | ATTR_LOC | ATTR_UNS) << "netmail: LOC without SNT";
    EXPECT_STREQ(l.text, "\001MSGID: 2:200/1.7 1234abcd\rBody line\r");
    if (type == MT_OPUS) {
      // With the stamps in their place, zone and point have nowhere to go, so 2:200/1.7 returns as
      // 0:200/1.0. FTS-1 keeps the address and loses the arrival date instead.
      EXPECT_EQ(l.orig, (ftn_addr{0, 200, 1, 0}));
      EXPECT_EQ(l.dest, (ftn_addr{0, 300, 4, 0}));
      EXPECT_EQ(l.arrived, 860458400u);
    } else {
      EXPECT_EQ(l.orig, (ftn_addr{2, 200, 1, 7}));
      EXPECT_EQ(l.dest_stored, (ftn_addr{1, 300, 4, 5}));
      EXPECT_EQ(l.arrived, 0u);
    }
    kmsg_reset(l);
    l.msgno = 2;
    ASSERT_EQ(a->load_hdr(&l), 1);
    EXPECT_EQ(l.text, nullptr);
    l.msgno = 3;
    EXPECT_EQ(a->load_msg(&l), 0) << "no such message";
    a->close();
  }
}

TEST_F(FidoDriver, NewNumbersSkipTheMarkFileAndWhatOthersWrote) {
  TestArea& echo = make_area("echo", AREA_ECHO);
  echo->open();
  EXPECT_EQ(post(echo, "first", "a\r"), 2u) << "1.msg stays free for the high-water mark";
  echo->close();

  TestArea& b = make_area("busy", AREA_ECHO);
  write_file(path("busy", "2.msg"), msg_bytes(header("a", "b", "c"), "x\r"));
  write_file(path("busy", "5.msg"), msg_bytes(header("a", "b", "c"), "x\r"));
  b->open();
  KMsg probe{};
  b->new_msgno(&probe);
  EXPECT_EQ(probe.msgno, 6u);
  // A tosser writes 6 and 7 after our scan, one of them in upper case.
  std::string other = msg_bytes(header("Tosser", "All", "theirs"), "their text\r");
  write_file(path("busy", "6.msg"), other);
  write_file(path("busy", "7.MSG"), other);
  // The save starts from a stale list, where 6 looks free, and must notice 6.msg and 7.MSG on disk
  // before it settles on 8. Taking 7 beside 7.MSG would leave two files with one number.
  EXPECT_EQ(post(b, "ours", "our text\r"), 8u);
  EXPECT_EQ(read_file(path("busy", "6.msg")), other);
  EXPECT_EQ(read_file(path("busy", "7.MSG")), other);
  // 6 and 7 are not listed, since they came after the scan and the save adds just its own number.
  EXPECT_EQ(b.numbers(), (std::vector<uint32_t>{2, 5, 8}));
  // A header save of a new message makes a message without text.
  KMsg h{};
  std::strcpy(h.subject, "header only");
  ASSERT_EQ(b->save_hdr(KMSG_NEW, &h), 1);
  EXPECT_EQ(h.msgno, 9u);
  EXPECT_EQ(read_file(path("busy", "9.msg")).size(), 190u);
  b->close();
}

TEST_F(FidoDriver, PlantedLinkIsNeverFollowed) {
  TestArea& a = make_area("echo", AREA_ECHO);
  write_file(path("echo", "2.msg"), msg_bytes(header("a", "b", "c"), "x\r"));
  std::string victim = dir + "/victim.txt";
  write_file(victim, "precious");
  fs::create_symlink(victim, path("echo", "3.msg"));
  fs::create_symlink(dir + "/nowhere", path("echo", "4.msg"));  // dangling
  a->open();
  a.list.del(3);  // as if the links appeared after the scan
  a.list.del(4);
  // With 3 and 4 off the list they look like free numbers. Both links must count as taken, the
  // dangling one too, which leaves 5.
  EXPECT_EQ(post(a, "ours", "our text\r"), 5u);
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  a->close();
}

TEST_F(FidoDriver, LockedMessagesStayLockedAndUnlockingFreesThem) {
  TestArea& a = make_area("echo", AREA_ECHO);
  a->open();
  uint32_t n = post(a, "locked", "text\r", ATTR_LOC | ATTR_LOK);
  std::string p = path("echo", std::to_string(n) + ".msg");
  platform::path_info info;
  ASSERT_EQ(platform::stat_path(p.c_str(), &info), 0);
  EXPECT_TRUE(info.read_only);

  KMsg m{};
  m.msgno = n;
  ASSERT_EQ(a->load_msg(&m), 1);
  EXPECT_TRUE(m.attr.word[0] & ATTR_LOK);
  std::strcpy(m.subject, "edited while locked");
  // The save has to get past the write protection and put it back, as m still carries ATTR_LOK.
  ASSERT_EQ(a->save_msg(KMSG_KEEP, &m), 1);
  platform::stat_path(p.c_str(), &info);
  EXPECT_TRUE(info.read_only);
  m.attr.word[0] &= ~ATTR_LOK;
  ASSERT_EQ(a->save_hdr(KMSG_KEEP, &m), 1);
  platform::stat_path(p.c_str(), &info);
  EXPECT_FALSE(info.read_only);
  kmsg_reset(m);
  m.msgno = n;
  a->load_msg(&m);
  EXPECT_STREQ(m.subject, "edited while locked");
  EXPECT_STREQ(m.text, "text\r");
  kmsg_reset(m);
  a->close();
}

TEST_F(FidoDriver, HeaderSaveKeepsTextAndFileDateUnlessUpdateIsAsked) {
  TestArea& a = make_area("echo", AREA_ECHO);
  std::string p = path("echo", "2.msg");
  // msg_bytes ends the text with a NUL. The bytes behind it belong to no text, yet a header save
  // must leave them too.
  write_file(p, msg_bytes(header("a", "b", "c"), "the body\r") + "trailing bytes");
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(48));
  int64_t old_time = mtime_seconds(p);
  a->open();
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ(a->load_hdr(&m), 1);
  m.attr.word[0] |= ATTR_RCV;
  ASSERT_EQ(a->save_hdr(KMSG_KEEP, &m), 1);
  std::string after = read_file(p);
  EXPECT_EQ(after.substr(190), std::string("the body\r") + '\0' + "trailing bytes");
  EXPECT_EQ(u16(after, 186), ATTR_RCV);
  EXPECT_EQ(mtime_seconds(p), old_time);

  // ATTR1_UPD asks for a new file date; without it the old one stays, as checked above.
  m.attr.word[1] |= ATTR1_UPD;
  ASSERT_EQ(a->save_hdr(KMSG_KEEP, &m), 1);
  EXPECT_NE(mtime_seconds(p), old_time);
  a->close();
}

TEST_F(FidoDriver, DeletedMessageIsGoneEvenWhenLocked) {
  TestArea& a = make_area("echo", AREA_ECHO);
  a->open();
  uint32_t n = post(a, "locked", "text\r", ATTR_LOC | ATTR_LOK);
  KMsg m{};
  m.msgno = n;
  // m is not loaded, so it carries no ATTR_LOK: the delete has to cope with the write-protected
  // file by itself.
  m.attr.word[1] = ATTR1_DEL;
  EXPECT_EQ(a->del_msg(&m), 1);
  EXPECT_FALSE(fs::exists(path("echo", std::to_string(n) + ".msg")));
  a->close();
}

TEST_F(FidoDriver, HeaderSaveOfAVanishedMessageCreatesNothing) {
  TestArea& a = make_area("echo", AREA_ECHO);
  a->open();
  uint32_t n = post(a, "soon gone", "text\r");
  KMsg m{};
  m.msgno = n;
  ASSERT_EQ(a->load_hdr(&m), 1);
  fs::remove(path("echo", std::to_string(n) + ".msg"));  // a purge program ran
  m.attr.word[0] |= ATTR_RCV;
  // Writing a header here would bring back a purged message without its text, so the save reports
  // 0 and makes no file.
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 0);
  EXPECT_FALSE(fs::exists(path("echo", std::to_string(n) + ".msg")));
  a->close();
}

// The file goes while we wait for the program that holds it: the header
// save makes nothing and the full save brings the message back, and neither
// ends the program.
TEST_F(FidoDriver, MessageRemovedWhileWeWaitIsNoFatalError) {
  // A header save has no text to write and so cannot restore the message; a full save has both
  // parts and can.
  struct Case {
    int mode;
    int result;
    bool exists_after;
  } cases[] = {{KMSG_HDR, 0, false}, {KMSG_HDR | KMSG_TXT, 1, true}};
  TestArea& a = make_area("echo", AREA_ECHO);
  a->open();
  // The hook's lambda captures nothing, so the path reaches it through a static.
  static std::string s_path;
  for (const Case& c : cases) {
    uint32_t n = post(a, "soon gone", "text\r");
    s_path = path("echo", std::to_string(n) + ".msg");
    KMsg m{};
    m.msgno = n;
    ASSERT_EQ(a->load_msg(&m), 1);
    // Opened deny-all, so the driver's own open fails and it turns to the retry hook.
    int held = platform::open_file(s_path.c_str(), platform::open_rdwr, platform::share_deny_all,
                                   platform::perm_rw);
    ASSERT_GE(held, 0);
    // Returning 1 lets the driver try again. The handle stays open over the removal, but the name
    // is gone, so the next open meets a missing file and no longer a busy one.
    app_hooks().retry_locked_file = [](uint32_t attempt, int, const char*) {
      if (attempt) fs::remove(s_path);  // the holder purges it and lets go
      return 1;
    };
    g_exit_calls = 0;
    EXPECT_EQ(c.mode & KMSG_TXT ? a->save_msg(KMSG_KEEP, &m) : a->save_hdr(KMSG_KEEP, &m),
              c.result);
    platform::close_file(held);
    app_hooks().retry_locked_file = give_up_retry;
    EXPECT_EQ(g_exit_calls, 0) << c.mode;
    EXPECT_EQ(fs::exists(s_path), c.exists_after) << c.mode;
    if (c.exists_after) {
      EXPECT_EQ(read_file(s_path).substr(190), std::string("text\r") + '\0');
    }
    kmsg_reset(m);
  }
  a->close();
}

// A full save of a message whose file went brings it back, but never over
// a message that a tosser wrote under that number meanwhile: ours then takes
// a number of its own.
TEST_F(FidoDriver, FullSaveNeverReplacesAMessageWrittenMeanwhile) {
  TestArea& a = make_area("echo", AREA_ECHO);
  a->open();
  uint32_t n = post(a, "ours", "our text\r");
  static std::string s_path, s_theirs;
  s_path = path("echo", std::to_string(n) + ".msg");
  s_theirs = msg_bytes(header("Tosser", "All", "theirs"), "their text\r");
  KMsg m{};
  m.msgno = n;
  ASSERT_EQ(a->load_msg(&m), 1);
  int held = platform::open_file(s_path.c_str(), platform::open_rdwr, platform::share_deny_all,
                                 platform::perm_rw);
  ASSERT_GE(held, 0);
  // Two calls matter: one with a nonzero attempt removes our file, one with attempt 0 writes the
  // tosser's message under the same number. The outcome checked below needs them in that order,
  // ending with the foreign file in place.
  app_hooks().retry_locked_file = [](uint32_t attempt, int, const char*) {
    if (attempt)
      fs::remove(s_path);  // the holder purges it and lets go ...
    else
      write_file(s_path, s_theirs);  // ... and a tosser reuses the number
    return 1;
  };
  g_exit_calls = 0;
  EXPECT_EQ(a->save_msg(KMSG_KEEP, &m), 1);
  platform::close_file(held);
  app_hooks().retry_locked_file = give_up_retry;
  EXPECT_EQ(g_exit_calls, 0);
  EXPECT_EQ(read_file(s_path), s_theirs) << "the tosser's message is kept";
  EXPECT_NE(m.msgno, n);
  EXPECT_EQ(read_file(path("echo", std::to_string(m.msgno) + ".msg")).substr(190),
            std::string("our text\r") + '\0');
  kmsg_reset(m);
  a->close();
}

TEST_F(FidoDriver, NulBytesOfTheText) {
  TestArea& a = make_area("echo", AREA_ECHO);
  std::string text = std::string(1, '\0') + "first\r" + std::string(1, '\0') + "second\r";
  write_file(path("echo", "2.msg"), msg_bytes(header("a", "b", "c"), text));
  a->open();
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ(a->load_msg(&m), 1);
  EXPECT_STREQ(m.text, "\nfirst\r") << "a leading NUL becomes LF, a later one ends the text";
  kmsg_reset(m);
  a->close();
  start(1, 1, 3);  // NUL to LF on
  a->open();
  m.msgno = 2;
  ASSERT_EQ(a->load_msg(&m), 1);
  // Each NUL turns into LF here, also the one msg_bytes puts behind the text, which gives the last
  // LF.
  EXPECT_STREQ(m.text, "\nfirst\r\nsecond\r\n");
  kmsg_reset(m);
  a->close();
}

// What the loader cannot give whole is flagged as cut: a text longer than
// the maximum size (with a line that says so) or one that a NUL ends early.
// A full save of such a text unchanged keeps the stored bytes (and writes
// the header); a text the user replaced is stored as given.
TEST_F(FidoDriver, ACutTextIsFlaggedAndNeverSavedInPlaceOfTheStoredOne) {
  // Lines of 60 bytes up to 600000, so a cap of 512000 falls 20 bytes into a line (8533 x 60 =
  // 511980). The loader therefore has to close the cut line with a CR before its notice.
  std::string lines;
  while (lines.size() < 600000) lines += std::string(59, 'l') + "\r";
  struct Case {
    const char* name;
    std::string stored;  // the bytes behind the header
    int32_t cap;
    std::string shown;   // what the loader gives
    bool cut;
  };
  const std::string notice =
      "[Message cut on loading: 512000 of its " + std::to_string(lines.size()) + " bytes of text are shown.]\r";
  const std::string nul_body = "before\r" + std::string(1, '\0') + "after\r" + std::string(40000, 'a') + "\r";
  // Reaching the cap brings a notice; a NUL with text behind it just ends the text and sets the
  // flag. Not cut are a text that fills the cap exactly, with its NUL as byte 1001, and one with
  // nothing but NULs behind it, since no text is lost.
  const Case cases[] = {
      {"past_the_cap", lines + '\0', 512000, lines.substr(0, 512000) + "\r" + notice, true},
      {"cut_mid_line", std::string(5000, 'x') + '\0', 1000, std::string(1000, 'x') + "\r"
       "[Message cut on loading: 1000 of its 5000 bytes of text are shown.]\r", true},
      {"a_nul_inside", nul_body + '\0', 512000, "before\r", true},
      {"a_nul_past_the_cap", std::string(900, 'y') + '\0' + "z\r", 1000, std::string(900, 'y'), true},
      {"the_cap_and_its_nul", std::string(1000, 'w') + '\0', 1000, std::string(1000, 'w'), false},
      {"nul_padding", "text\r" + std::string(300, '\0'), 512000, "text\r", false},
  };
  TestArea& a = make_area("echo", AREA_ECHO);
  a->open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kmb_settings.max_msg_size = c.cap;
    const std::string file = path("echo", "2.msg");
    FidoMsgHeader h = header("a", "b", "old subject");
    // The header is encoded here because msg_bytes would add a NUL, and each case sets its own
    // last bytes.
    uint8_t raw[FIDO_HDR_SIZE];
    encode_fido_header(h, raw);
    write_file(file, std::string(reinterpret_cast<const char*>(raw), sizeof raw) + c.stored);
    KMsg m{};
    m.msgno = 2;
    ASSERT_EQ(a->load_msg(&m), 1);
    // (Compared whole, shown only by their ends: the texts are long.)
    const std::string shown = m.text;
    EXPECT_TRUE(shown == c.shown) << shown.size() << " bytes, ending " << shown.substr(shown.size() - std::min<size_t>(shown.size(), 90));
    EXPECT_EQ((m.attr.word[1] & ATTR1_CUT) != 0, c.cut);
    std::strcpy(m.subject, "new subject");
    // Just the subject changed. If the flag were ignored, the shortened m.text would replace the
    // stored text for good.
    EXPECT_EQ(a->save_msg(KMSG_KEEP, &m), 1);
    // An uncut text is whole in memory, so its stored bytes are not held to stay the same: the 300
    // NULs of nul_padding are not in m.text.
    if (c.cut) {
      EXPECT_TRUE(read_file(file).substr(FIDO_HDR_SIZE) == c.stored) << "the stored text changed";
    }
    kmsg_reset(m);
    m.msgno = 2;
    ASSERT_EQ(a->load_hdr(&m), 1);
    EXPECT_STREQ(m.subject, "new subject");
    kmsg_reset(m);
    if (!c.cut) continue;
    m.msgno = 2;
    ASSERT_EQ(a->load_msg(&m), 1);
    // Now the text differs from what the loader gave, so it is stored although the load was cut.
    // The file must shrink as well: in the first case 600001 bytes behind the header become 19.
    ktr_test::set_text(m, "A new short text.\r");
    EXPECT_EQ(a->save_msg(KMSG_KEEP, &m), 1);
    EXPECT_EQ(read_file(file).substr(FIDO_HDR_SIZE), std::string("A new short text.\r") + '\0');
    kmsg_reset(m);
  }
  a->close();
}

TEST_F(FidoDriver, DamagedFilesAreReportedAndNeverOverwrittenByAHeader) {
  TestArea& a = make_area("echo", AREA_ECHO);
  std::string shortfile = "Half a header";
  write_file(path("echo", "2.msg"), shortfile);
  // There is no NUL in the whole header, so a reader that relied on the terminators would run from
  // one field into the next.
  std::string unterminated(190, 'N');
  unterminated += "body\r";
  write_file(path("echo", "3.msg"), unterminated);
  a->open();
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ(a->load_msg(&m), 1) << "a short file loads with its missing bytes as 0";
  EXPECT_STREQ(m.from_name, "Half a header");
  EXPECT_STREQ(m.text, "");
  EXPECT_NE(log_text().find("shorter than its header (13 bytes)"), std::string::npos)
      << log_text();
  m.attr.word[0] |= ATTR_RCV;
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 0);
  EXPECT_EQ(read_file(path("echo", "2.msg")), shortfile) << "perhaps a tosser is writing it";
  kmsg_reset(m);

  m.msgno = 3;
  ASSERT_EQ(a->load_msg(&m), 1);
  // The fields of 36 and 72 bytes each give up their last byte for a NUL.
  EXPECT_EQ(std::strlen(m.from_name), 35u);
  EXPECT_EQ(std::strlen(m.subject), 71u);
  EXPECT_STREQ(m.text, "body\r");
  EXPECT_NE(log_text().find("from name is not terminated"), std::string::npos);
  kmsg_reset(m);
  EXPECT_EQ(read_file(path("echo", "3.msg")), unterminated);
  a->close();
}

TEST_F(FidoDriver, HighWaterMarkGivesUnsentAndIsSetAndReset) {
  TestArea& a = make_area("echo", AREA_ECHO);
  // The mark is the reply word of 1.msg, the last argument here, so messages up to 3 count as
  // dealt with.
  write_file(path("echo", "1.msg"), msg_bytes(header("", "", "HighWater mark", 0, 3), ""));
  for (const char* n : {"2.msg", "3.msg", "4.msg"})
    write_file(path("echo", n), msg_bytes(header("a", "b", "c", ATTR_LOC), "x\r"));
  a->open();
  EXPECT_EQ(a->data->highwater_mark, 3);
  KMsg m{};
  m.msgno = 3;
  a->load_hdr(&m);
  EXPECT_FALSE(m.attr.word[0] & ATTR_UNS);
  kmsg_reset(m);
  m.msgno = 4;
  a->load_hdr(&m);
  EXPECT_TRUE(m.attr.word[0] & ATTR_UNS) << "above the mark";
  kmsg_reset(m);
  a->close();

  fs::last_write_time(path("echo", "1.msg"),
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  int64_t old_time = mtime_seconds(path("echo", "1.msg"));
  // Called with the area closed; whatever it opens it must close again, hence the refcount check.
  a->set_highwater();
  EXPECT_EQ(u16(read_file(path("echo", "1.msg")), 184), 4);
  EXPECT_EQ(a->refcount, 0);
  a->reset_highwater();
  EXPECT_EQ(u16(read_file(path("echo", "1.msg")), 184), 1);
  EXPECT_EQ(mtime_seconds(path("echo", "1.msg")), old_time) << "the mark keeps the date";

  // Without 1.msg nothing is made, and no local message counts as unsent.
  TestArea& b = make_area("nomark", AREA_ECHO);
  write_file(path("nomark", "2.msg"), msg_bytes(header("a", "b", "c", ATTR_LOC), "x\r"));
  b->set_highwater();
  EXPECT_FALSE(fs::exists(path("nomark", "1.msg")));
  b->open();
  EXPECT_EQ(b->data->highwater_mark, -1);
  m.msgno = 2;
  b->load_hdr(&m);
  // -1 says that there is no mark. Taken as a plain number it would put message 2 above the mark
  // and make it unsent.
  EXPECT_FALSE(m.attr.word[0] & ATTR_UNS);
  b->close();

  // Netmail has no mark.
  TestArea& n = make_area("net", AREA_NET);
  // In netmail 1.msg is an ordinary message, and the 9 at offset 184 is its reply link, which a
  // mark would overwrite.
  write_file(path("net", "1.msg"), msg_bytes(header("a", "b", "c", ATTR_LOC, 9), "x\r"));
  n->set_highwater();
  EXPECT_EQ(u16(read_file(path("net", "1.msg")), 184), 9);
}

TEST_F(FidoDriver, StartUpAddsTheMissingUserToUserBbs) {
  start(1, 0, -1);
  EXPECT_EQ(FidoWideState()->user_number, 1u);
  std::string user_bbs = read_file(dir + "/sys/user.bbs");
  ASSERT_EQ(user_bbs.size(), 240u);
  EXPECT_EQ(user_bbs.substr(0, 11), std::string("Kim Tester") + '\0');
  EXPECT_NE(user_bbs[112], '\0') << "the new user has a password";
  std::string log = log_text();
  EXPECT_NE(log.find("User \"Kim Tester\" not found in"), std::string::npos) << log;
  EXPECT_NE(log.find("Now added with user number 1."), std::string::npos) << log;

  // The next start finds the user and adds nothing.
  start(1, 0, -1);
  EXPECT_EQ(FidoWideState()->user_number, 1u);
  EXPECT_EQ(read_file(dir + "/sys/user.bbs"), user_bbs);

  // A user file with a partial record is reported and left alone.
  write_file(dir + "/sys/user.bbs", user_bbs + "xyz");
  // This name is not in the file, so the start would have to append it, and behind three stray
  // bytes the new record would begin in the wrong place.
  kmb_settings.user_names = {"Other Person"};
  start(1, 0, -1);
  EXPECT_EQ(read_file(dir + "/sys/user.bbs"), user_bbs + "xyz");
  EXPECT_NE(log_text().find("not a whole number"), std::string::npos);
  EXPECT_NE(log_text().find("could not be added"), std::string::npos);
}

TEST_F(FidoDriver, UserLookupFillsTheFoundName) {
  kmb_settings.user_names = {"Kim Tester"};
  start(1, 0, -1);
  TestArea& a = make_area("net", AREA_NET);
  char name[128] = "kim*";
  // The pattern matches without regard to case, and the full name is written over it in the same
  // buffer, so name must have room for more than the pattern.
  EXPECT_EQ(a->user_lookup(name), name);
  EXPECT_STREQ(name, "Kim Tester");
  char none[128] = "zz*";
  EXPECT_EQ(a->user_lookup(none), nullptr);
  EXPECT_STREQ(none, "zz*");
}

TEST_F(FidoDriver, DumpShowsTheStoredHeader) {
  TestArea& a = make_area("opus", AREA_ECHO, MT_OPUS);
  FidoMsgHeader h = header("Kim Tester", "All", "Dumped", ATTR_LOC, 0, 0);
  h.set_opus_written(unix_to_ftn_stamp(860458307).raw);
  write_file(path("opus", "2.msg"), msg_bytes(h, "text\r"));
  a->open();
  KMsg m{};
  m.msgno = 2;
  // Just msgno is filled in: dump_lines loads the message itself.
  std::vector<std::string> lines = a->dump_lines(&m);
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[0], "Hexdump of Fido/Opus-style message header and text");
  EXPECT_EQ(lines[1], std::string(78, '-'));
  EXPECT_EQ(lines[3], "File     : " + path("opus", "2.msg"));
  EXPECT_EQ(lines[4], "From     : Kim Tester                         ");
  EXPECT_EQ(lines[8], "OrigAddr : 200/1");
  EXPECT_EQ(lines[11], "TimesRead: 0  Cost: 0");
  EXPECT_EQ(lines[12], "Attr     : 256 (0100)");
  // The time was 00:11:47, but the stamp counts seconds in twos and gives 46: 0177h is hour 0,
  // minute 11 and 23 pairs of seconds, and 2288h is year 17 after 1980, month 4, day 8.
  EXPECT_EQ(lines[13].substr(0, 32), "Written  : 1997-04-08 00:11:46 (");
  EXPECT_EQ(lines[15], "UserRecno: 3 (Kim Tester)");
  EXPECT_EQ(lines.size(), 19u + 12u) << "eleven hex lines of 16 bytes and one of 14";
  EXPECT_EQ(lines[19],
            "0000   4B 69 6D 20  54 65 73 74  65 72 00 00  00 00 00 00   Kim Tester......");
  // The last 14 bytes: the written stamp (date 2288h, time 0177h), the arrived
  // stamp, reply, attributes and next reply; two missing places shown empty.
  EXPECT_EQ(lines.back(),
            "00B0   88 22 77 01  00 00 00 00  00 00 00 01  00 00 00 00   \x88\"w.............");
  EXPECT_STREQ(m.text, "text\r") << "the stored text is left for the hex dump";
  kmsg_reset(m);
  a->close();
}

TEST_F(FidoDriver, OpenDepthIsChecked) {
  TestArea& a = make_area("echo", AREA_ECHO);
  // The helper closes the area more often than it opened it, and the driver must notice that and
  // log it.
  ktr_test::open_and_close_past_the_depth(a);
  EXPECT_NE(log_text().find("Trying to close an already closed *.MSG msgbase."),
            std::string::npos);
}

}  // namespace
}  // namespace fidotest
