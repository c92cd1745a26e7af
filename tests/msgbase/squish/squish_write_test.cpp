// Writing Squish bases and having the fixture's checker walk what we wrote:
// new saves, rewrites in place, moves, deletes and the reuse of freed frames
// in every frame reuse mode; the frame choice (split, whole, merged), the
// purge, the high-water mark, header-only saves and the UMSGID rules.
#include <map>

#include "squish_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_mount.h"

#include "foundation/util/crc.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "tests/support/file_size_limit.h"

namespace sqtest {
namespace {

class SquishWrite : public SquishTest {
 protected:
  void restart(int reuse_mode, int direct = 0) {
    SquishExit();
    SquishInit(dir.c_str(), 0, direct, reuse_mode);
  }

  // Expects the checker to pass over `name` and every message's text to be
  // what `expected` says, through our loader and through the checker.
  void expect_base(TestArea& a, const std::string& name,
                   const std::map<uint32_t, std::string>& expected, const std::string& when) {
    Checked c = check(name);
    EXPECT_TRUE(c.ok) << when << "\n" << c.text;
    std::vector<uint32_t> numbers;
    for (const auto& [n, text] : expected) {
      numbers.push_back(n);
      EXPECT_EQ(text_of(a, n), text) << when << " message " << n;
    }
    EXPECT_EQ(a.numbers(), numbers) << when;
    EXPECT_EQ(c.of("msg").size(), expected.size()) << when;
  }

  static std::string body(size_t n, char fill = 'x') {
    std::string t(n, fill);
    for (size_t i = 40; i < n; i += 41) t[i] = '\r';
    if (n) t[n - 1] = '\r';
    return t;
  }
};

TEST_F(SquishWrite, EveryReuseModeKeepsTheChainsWhole) {
  for (int mode = 0; mode <= 3; ++mode) {
    restart(mode);
    std::string name = "mode" + std::to_string(mode);
    TestArea& a = make_area(name);
    a->open();
    std::map<uint32_t, std::string> want;
    const std::string texts[] = {
        body(50), "AREA:MY.ECHO\r\x01MSGID: 2:5020/1 0badcafe\rKludged body\r", body(500, 'y'),
        body(90, 'z'), "\r\n\x01PID: KTR\r\nBody after line ends\r", body(2000, 'w')};
    for (const std::string& t : texts) {
      uint32_t n = post(a, "Someone", t);
      ASSERT_NE(n, 0u);
      want[n] = t;
    }
    // A kludge block loads back with its AREA line plain and its line ends normalised.
    want[2] = "AREA:MY.ECHO\r\x01MSGID: 2:5020/1 0badcafe\rKludged body\r";
    want[5] = "\x01PID: KTR\rBody after line ends\r";
    expect_base(a, name, want, name + " after new saves");
    EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

    Checked before = check(name);
    std::string frame3 = Checked::value_in(before.of("msg")[2], "frame");
    ASSERT_EQ(rewrite(a, 3, body(100, 'q')), 1);  // fits: in place
    want[3] = body(100, 'q');
    Checked inplace = check(name);
    EXPECT_EQ(Checked::value_in(inplace.of("msg")[2], "frame"), frame3);
    EXPECT_EQ(inplace.of("free").size(), 0u);
    ASSERT_EQ(rewrite(a, 4, body(900, 'm')), 1);  // does not fit: moves
    want[4] = body(900, 'm');
    expect_base(a, name, want, name + " after rewrites");
    EXPECT_EQ(check(name).of("free").size(), 1u) << "the old frame is free";

    ASSERT_EQ(remove(a, 1), 1);
    ASSERT_EQ(remove(a, 5), 1);
    want.erase(1);
    want.erase(5);
    expect_base(a, name, want, name + " after deletes");
    EXPECT_EQ(check(name).of("free").size(), 3u);

    // Reuse: small messages go into the freed frames before the end grows.
    std::string end_before = check(name).field("base", "end");
    for (int i = 0; i < 3; ++i) {
      uint32_t n = post(a, "Reuse", body(10, 'r'));
      ASSERT_NE(n, 0u);
      want[n] = body(10, 'r');
    }
    EXPECT_EQ(check(name).field("base", "end"), end_before) << name;
    // A batch inside one lock bracket reaches the files at the unlock.
    a->lock();
    for (int i = 0; i < 3; ++i) {
      uint32_t n = post(a, "Batch", body(300, 'b'));
      ASSERT_NE(n, 0u);
      want[n] = body(300, 'b');
    }
    a->unlock();
    ASSERT_EQ(rewrite(a, 6, body(5000, 'l')), 1);
    want[6] = body(5000, 'l');
    expect_base(a, name, want, name + " after reuse");
    a->close();
    // What a new opener sees is the same.
    TestArea& again = make_area(name);
    again->open();
    expect_base(again, name, want, name + " reopened");
    again->close();
  }
}

TEST_F(SquishWrite, TheIndexHashCarriesTheReceivedBit) {
  restart(1, 1);
  TestArea& a = make_area("hash", AREA_NET);
  a->open();
  ASSERT_EQ(post(a, "Sysop Name", "one\r", "s", ATTR_RCV), 1u);
  ASSERT_EQ(post(a, "Sysop Name", "two\r", "s", ATTR_DIR), 2u);
  a->close();
  Checked c = check("hash");
  ASSERT_TRUE(c.ok) << c.text;
  std::vector<std::string> msgs = c.of("msg");
  EXPECT_EQ(Checked::value_in(msgs[0], "hash"), strprintf("0x%x", squish_hash("sysop name", false) | 0x80000000u));
  EXPECT_EQ(Checked::value_in(msgs[0], "attr"), "0x20004");
  EXPECT_EQ(Checked::value_in(msgs[1], "attr"), "0x20202");  // direct as crash and hold
}

// The frame choice over a base whose frames the fixture laid out.
struct FrameCase {
  const char* name;
  int mode;
  const char* layout;  // the physical order of the frames: messages "m0" ... and free frames
  uint32_t need;       // bytes of the new message
  // The new message's frame ("f0" or "end") and its frame length; the free
  // frames left, as "offset-name+delta:length".
  const char* frame;
  uint32_t frame_len;
  std::vector<std::pair<std::string, uint32_t>> free_left;  // (offset expression, length)
};

TEST_F(SquishWrite, TheFrameChoiceSplitsMergesOrTakesWhole) {
  // Free frames between two messages, then merges that stay too short and
  // send the walk on to the free frames behind another message.
  const char* one = R"("m0", {"free": 1000}, "m1")";
  const char* two = R"("m0", {"free": 200}, {"free": 300}, "m1")";
  const char* merged_then_one = R"("m0", {"free": 200}, {"free": 300}, "m1", {"free": 1000}, "m2")";
  const char* merged_then_merged =
      R"("m0", {"free": 200}, {"free": 300}, "m1", {"free": 400}, {"free": 500}, "m2")";
  const char* three_merged_then_one =
      R"("m0", {"free": 50}, {"free": 60}, {"free": 70}, "m1", {"free": 900}, "m2")";
  const FrameCase cases[] = {
      {"split", 1, one, 400, "f0", 400, {{"f0+428", 572}}},
      {"too_little_to_split", 1, one, 980, "f0", 1000, {}},
      {"mode0_whole", 0, one, 400, "f0", 1000, {}},
      {"mode3_whole", 3, one, 400, "f0", 1000, {}},
      {"mode2_whole", 2, one, 400, "f0", 1000, {}},
      {"first_fit", 0, R"("m0", {"free": 100}, {"free": 600}, "m1")", 500, "f1", 600, {{"f0", 100}}},
      {"merge_mode2", 2, two, 450, "f0", 528, {}},
      {"merge_mode1", 1, two, 450, "f0", 450, {{"f0+478", 50}}},
      {"no_merge_mode0", 0, two, 450, "end", 450, {{"f0", 200}, {"f1", 300}}},
      {"merged_too_short_mode1", 1, merged_then_one, 800, "f2", 800,
       {{"f0", 200}, {"f1", 300}, {"f2+828", 172}}},
      {"merged_too_short_mode2", 2, merged_then_one, 800, "f2", 1000, {{"f0", 200}, {"f1", 300}}},
      {"merged_then_merged_mode1", 1, merged_then_merged, 800, "f2", 800,
       {{"f0", 200}, {"f1", 300}, {"f2+828", 100}}},
      {"merged_then_merged_mode2", 2, merged_then_merged, 800, "f2", 928, {{"f0", 200}, {"f1", 300}}},
      {"three_merged_then_one_mode1", 1, three_merged_then_one, 500, "f3", 500,
       {{"f0", 50}, {"f1", 60}, {"f2", 70}, {"f3+528", 372}}},
      {"merged_too_short_to_end", 1, two, 2000, "end", 2000, {{"f0", 200}, {"f1", 300}}},
  };
  for (const FrameCase& c : cases) {
    restart(c.mode);
    std::string layout = c.layout;
    std::string messages;
    uint32_t count = 0;
    for (size_t at = layout.find("\"m"); at != std::string::npos; at = layout.find("\"m", at + 1)) {
      ++count;
      messages += (count > 1 ? ", " : "") + std::string("{\"umsgid\": ") + std::to_string(count) + "}";
    }
    std::string json = R"({"messages": [)" + messages + R"(], "layout": [)" + layout + "]}";
    std::map<std::string, uint32_t> where = write_base(c.name, json);
    uint32_t end = uint32_t(std::stoul(check(c.name).field("base", "end")));
    TestArea& a = make_area(c.name);
    a->open();
    ASSERT_EQ(post(a, "All", body(c.need - 240)), count + 1) << c.name << "\n" << log_text();
    a->close();
    Checked k = check(c.name);
    EXPECT_TRUE(k.ok) << c.name << "\n" << k.text;
    auto at = [&](const std::string& expr) {
      size_t plus = expr.find('+');
      std::string key = expr.substr(0, plus);
      uint32_t base_off = key == "end" ? end : where[key];
      return base_off + (plus == std::string::npos ? 0 : uint32_t(std::stoul(expr.substr(plus + 1))));
    };
    std::string m3 = k.of("msg").back();
    EXPECT_EQ(Checked::value_in(m3, "frame"), std::to_string(at(c.frame))) << c.name;
    EXPECT_EQ(Checked::value_in(m3, "flen"), std::to_string(c.frame_len)) << c.name;
    std::vector<std::string> frees = k.of("free");
    ASSERT_EQ(frees.size(), c.free_left.size()) << c.name << "\n" << k.text;
    for (size_t i = 0; i < frees.size(); ++i) {
      EXPECT_EQ(Checked::value_in(frees[i], "frame"), std::to_string(at(c.free_left[i].first))) << c.name;
      EXPECT_EQ(Checked::value_in(frees[i], "flen"), std::to_string(c.free_left[i].second)) << c.name;
    }
  }
}

// Eleven neighbours freed in a row merge into one free frame that is still
// too short for a long message; the walk goes on past it to the next free
// frame, and then to the end.
TEST_F(SquishWrite, AMergedRunTooShortForAMessageIsPassedOver) {
  TestArea& a = make_area("run");
  a->open();
  a->lock();
  for (int i = 0; i < 200; ++i) ASSERT_EQ(post(a, "All", body(1000)), uint32_t(i + 1));
  a->unlock();
  for (uint32_t n = 50; n <= 60; ++n) ASSERT_EQ(remove(a, n), 1);
  ASSERT_EQ(remove(a, 100), 1);
  const std::string long_text = body(21 * 1024, 'L');
  EXPECT_EQ(post(a, "All", long_text), 201u) << log_text();
  EXPECT_EQ(rewrite(a, 1, long_text), 1) << log_text();
  EXPECT_EQ(text_of(a, 201), long_text);
  EXPECT_EQ(text_of(a, 1), long_text);
  EXPECT_EQ(text_of(a, 2), body(1000));
  a->close();
  Checked k = check("run");
  EXPECT_TRUE(k.ok) << k.text;
  EXPECT_EQ(k.of("msg").size(), 189u);
  EXPECT_EQ(log_text().find("damaged"), std::string::npos) << log_text();
}

std::string numbered_messages(uint32_t count, const std::string& base_fields) {
  std::string json = "{\"base\": {" + base_fields + "}, \"messages\": [";
  for (uint32_t i = 1; i <= count; ++i)
    json += (i > 1 ? ", " : "") + std::string("{\"umsgid\": ") + std::to_string(i) +
            ", \"text\": \"message " + std::to_string(i) + "\\r\"}";
  return json + "]}";
}

TEST_F(SquishWrite, ThePurgeKeepsFewerThanTheMaximum) {
  struct Case {
    const char* name;
    uint32_t count, max, skip;
    std::vector<uint32_t> gone;
  };
  const Case cases[] = {
      {"sixth_oldest", 100, 100, 5, {6}},
      {"several", 5, 3, 1, {2, 3, 4}},
      {"skip_past_all", 3, 3, 5, {}},  // the skip count leaves nothing to delete
      {"skip_at_last", 4, 2, 3, {4}},
      {"no_maximum", 4, 0, 0, {}},
  };
  for (const Case& c : cases) {
    write_base(c.name, numbered_messages(c.count, "\"max\": " + std::to_string(c.max) +
                                                      ", \"skip\": " + std::to_string(c.skip)));
    TestArea& a = make_area(c.name);
    a->open();
    a->lastread_index = c.count;  // everything read
    uint32_t n = post(a, "All", "new one\r");
    EXPECT_EQ(n, c.count + 1) << c.name;
    std::vector<uint32_t> left;
    for (uint32_t i = 1; i <= c.count + 1; ++i)
      if (std::find(c.gone.begin(), c.gone.end(), i) == c.gone.end()) left.push_back(i);
    EXPECT_EQ(a.numbers(), left) << c.name;
    EXPECT_EQ(a->lastread_index, c.count - c.gone.size()) << c.name << ": still everything read";
    a->close();
    Checked k = check(c.name);
    EXPECT_TRUE(k.ok) << c.name << "\n" << k.text;
    EXPECT_EQ(k.of("msg").size(), left.size()) << c.name;
  }
}

TEST_F(SquishWrite, DeletesMoveTheLastReadMarkOnlyWhenAtOrBelowIt) {
  write_base("lr", numbered_messages(5, ""));
  TestArea& a = make_area("lr");
  a->open();
  a->lastread_index = 3;  // message 3 read
  ASSERT_EQ(remove(a, 5), 1);
  EXPECT_EQ(a->lastread_index, 3u);
  ASSERT_EQ(remove(a, 3), 1);
  EXPECT_EQ(a->lastread_index, 2u);
  ASSERT_EQ(remove(a, 1), 1);
  EXPECT_EQ(a->lastread_index, 1u);
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(a.list.at(a->lastread_index), 2u);
  EXPECT_EQ(remove(a, 3), 0);  // already gone
  a->close();
  EXPECT_TRUE(check("lr").ok) << check("lr").text;
}

TEST_F(SquishWrite, HeaderSavesKeepTheFrameAndText) {
  write_base("hdr", R"({"base": {"high_water": 50}, "messages": [
      {"umsgid": 1, "text": "stored text\r", "subject": "Old"}, {"umsgid": 2}]})");
  TestArea& a = make_area("hdr");
  a->open();
  std::string frame_before = Checked::value_in(check("hdr").of("msg")[0], "frame");
  {
    Loaded m(1);
    ASSERT_EQ(a->load_hdr(m.get()), 1);
    std::strcpy(m->subject, "New subject");
    m->attr.word[0] |= ATTR_RCV;
    ASSERT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 1);
  }
  EXPECT_EQ(text_of(a, 1), "stored text\r");
  Loaded m(1);
  ASSERT_EQ(a->load_hdr(m.get()), 1);
  EXPECT_STREQ(m->subject, "New subject");
  Checked k = check("hdr");
  EXPECT_TRUE(k.ok) << k.text;
  EXPECT_EQ(Checked::value_in(k.of("msg")[0], "frame"), frame_before);

  // A new message saved without its text is a new message with an empty text.
  KMsg n{};
  std::strcpy(n.to_name, "All");
  n.attr.word[0] = ATTR_LOC | ATTR_UNS;
  ASSERT_EQ(a->save_hdr(KMSG_NEW, &n), 1);
  EXPECT_EQ(n.msgno, 3u);
  EXPECT_EQ(text_of(a, 3), "");
  a->close();
  k = check("hdr");
  EXPECT_TRUE(k.ok) << k.text;
  EXPECT_EQ(k.of("msg").size(), 3u);
  EXPECT_EQ(k.field("base", "hwm"), "2") << "an unsent message below the mark lowers it";
}

TEST_F(SquishWrite, NewNumbersStayAboveEveryStoredOne) {
  struct Case {
    const char* name;
    const char* base;
    std::vector<uint32_t> umsgids;
    uint32_t expect;  // 0: refused
  };
  const Case cases[] = {
      {"next_ahead", R"("next_umsgid": 20)", {3, 9}, 20},
      {"next_behind", R"("next_umsgid": 5)", {3, 9}, 10},
      {"next_zero", R"("next_umsgid": 0)", {3, 9}, 10},
      // Every number up to the end mark counts as handed out: none is left.
      {"next_end_mark", R"("next_umsgid": 4294967295)", {3, 9}, 0},
      {"none_left", R"("next_umsgid": 4294967295)", {3, 4294967294u}, 0},
  };
  for (const Case& c : cases) {
    std::string json = std::string("{\"base\": {") + c.base + "}, \"messages\": [";
    for (size_t i = 0; i < c.umsgids.size(); ++i)
      json += (i ? ", " : "") + std::string("{\"umsgid\": ") + std::to_string(c.umsgids[i]) + "}";
    write_base(c.name, json + "]}");
    TestArea& a = make_area(c.name);
    a->open();
    KMsg probe{};
    a->new_msgno(&probe);
    EXPECT_EQ(probe.msgno, c.expect) << c.name;
    std::string before = files(c.name);
    EXPECT_EQ(post(a, "All", "x\r"), c.expect) << c.name;
    if (c.expect) {
      EXPECT_EQ(a.numbers().back(), c.expect) << c.name;
    } else {
      EXPECT_EQ(files(c.name), before) << c.name;
      EXPECT_NE(log_text().find("has no message number left"), std::string::npos);
    }
    a->close();
    if (c.expect) {
      Checked k = check(c.name);
      EXPECT_TRUE(k.ok) << c.name << "\n" << k.text;
      EXPECT_EQ(k.field("base", "next"), std::to_string(c.expect + 1)) << c.name;
    }
  }
}

TEST_F(SquishWrite, AnUnlockWithoutALockWritesNothing) {
  write_base("tosser", numbered_messages(2, ""));
  TestArea& a = make_area("tosser");
  a->open();
  // A tosser adds messages after our open; our copies are now old.
  write_base("tosser", numbered_messages(4, ""));
  std::string theirs = files("tosser");
  a->unlock();
  EXPECT_EQ(files("tosser"), theirs);
  a->lock();  // the lock reads their work; our unlock writes it back unchanged
  a->scan();
  EXPECT_EQ(a.list.count(), 4u);
  a->unlock();
  a->close();
  EXPECT_EQ(check("tosser").of("msg").size(), 4u);
}

TEST_F(SquishWrite, ClosingInsideALockBracketKeepsWhatItSaved) {
  TestArea& a = make_area("bracket");
  a->open();
  a->lock();
  ASSERT_EQ(post(a, "All", "saved in a bracket\r"), 1u);
  a->close();  // no unlock first
  Checked k = check("bracket");
  EXPECT_TRUE(k.ok) << k.text;
  EXPECT_EQ(k.of("msg").size(), 1u);
}

// A save that finds damage in the middle of a bracket refuses, and so does
// every later one of the bracket, but what the bracket saved before stays:
// its frames are on the chains, and the index and header copies that name
// them are written back.
TEST_F(SquishWrite, DamageFoundInsideABracketKeepsWhatItSavedBefore) {
  std::map<std::string, uint32_t> where = write_base("mid", numbered_messages(3, ""));
  TestArea& a = make_area("mid");
  a->open();
  a->lock();
  ASSERT_EQ(post(a, "All", "saved first\r"), 4u);
  ASSERT_EQ(remove(a, 3), 1);
  // Another program damages message 2's frame while we hold the lock ...
  std::string sqd = read_file(base("mid") + ".sqd");
  const std::string frame_id = sqd.substr(where["m1"], 4);
  sqd.replace(where["m1"], 4, "XXXX");
  write_file(base("mid") + ".sqd", sqd);
  EXPECT_EQ(rewrite(a, 2, body(3000)), 0);
  EXPECT_EQ(post(a, "All", "refused\r"), 0u);
  EXPECT_TRUE(a->damaged());
  // ... and mends it before we let go.
  sqd = read_file(base("mid") + ".sqd");
  sqd.replace(where["m1"], 4, frame_id);
  write_file(base("mid") + ".sqd", sqd);
  a->unlock();
  a->close();
  Checked k = check("mid");
  EXPECT_TRUE(k.ok) << k.text;
  EXPECT_EQ(k.of("msg").size(), 3u);
  EXPECT_NE(log_text().find("looks damaged"), std::string::npos);

  TestArea& again = make_area("mid");
  again->open();
  EXPECT_EQ(again.numbers(), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_EQ(text_of(again, 4), "saved first\r");
  EXPECT_EQ(text_of(again, 2), "message 2\r");
  EXPECT_EQ(post(again, "All", "after\r"), 5u);
  again->close();
  EXPECT_TRUE(check("mid").ok) << check("mid").text;
}

using ktr_test::FileSizeLimit;

TEST_F(SquishWrite, AFullDiskLosesNothing) {
  write_base("full", numbered_messages(3, ""));
  TestArea& a = make_area("full");
  a->open();
  std::string before = files("full");
  // ".sqd" may not grow at all, or only by part of a frame: either way no
  // byte of the failed saves stays.
  for (size_t room : {0, 1000}) {
    SCOPED_TRACE(room);
    {
      FileSizeLimit limit(read_file(base("full") + ".sqd").size() + room);
      EXPECT_EQ(rewrite(a, 2, body(3000)), 0) << "a move to the end fails";
      EXPECT_EQ(post(a, "All", body(3000)), 0u);
    }
    EXPECT_EQ(files("full"), before);
    EXPECT_EQ(text_of(a, 2), "message 2\r");
    EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  }
  EXPECT_NE(log_text().find("A Squish msgbase file could not be written."), std::string::npos);
  // With room again the same saves go through.
  EXPECT_EQ(rewrite(a, 2, body(3000)), 1);
  EXPECT_EQ(post(a, "All", "after\r"), 4u);
  a->close();
  Checked k = check("full");
  EXPECT_TRUE(k.ok) << k.text;
}

// A base on a read-only disk is read as any other; only its saves are
// refused, with the reason, and nothing ends the program.
TEST_F(SquishWrite, AReadOnlyDiskIsReadAndOnlyItsSavesAreRefused) {
  write_base("ro", numbered_messages(3, ""));
  const std::string before = files("ro");
  ktr_test::ReadOnlyMount ro(dir);
  if (!ro.ok()) GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  TestArea& a = make_area("ro");
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(text_of(a, 2), "message 2\r");
  EXPECT_EQ(post(a, "All", "new\r"), 0u);
  EXPECT_EQ(rewrite(a, 2, body(3000)), 0);
  a->lock();
  a->unlock();
  a->close();
  EXPECT_EQ(g_exit_calls, 0) << log_text();
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("A Squish msgbase file could not be written."), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Disk write-protected"), std::string::npos) << log_text();
  EXPECT_EQ(files("ro"), before);
}

}  // namespace
}  // namespace sqtest
