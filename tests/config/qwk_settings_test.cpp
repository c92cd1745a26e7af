// The QWK settings as the configuration fills, walks and stores them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/qwk.h"
#include "tests/config/cfg_test_env.h"
#include "foundation/util/kfile.h"
#include "platform/file.h"

namespace {

// A BBS named through add_conf or find_add_bbs becomes the current one, and the option setters act
// on whichever is current. Ids match without regard to case, so the five naming calls here leave
// two BBSes.
TEST(QwkSettings, BbsTableConferencesAndOptions) {
  Qwk q;
  EXPECT_EQ(q.first_bbs(), 0);
  EXPECT_STREQ(q.conf_echo(), "");
  q.kludges(1);  // no BBS current: nothing happens
  q.add_conf("bbs1", "ECHO.ONE", "General chat", -1);
  q.find_add_bbs("BBS2");
  q.kludges(1);
  q.mixcase(3);
  q.maxlines(120);
  q.add_conf("BBS1", "ECHO.TWO", "A conference name longer than twenty", -1);
  q.find_add_bbs("Bbs2");
  // This clears the kludges bit set further up for the same BBS. mixcase(3) counted as plain "on",
  // so only the value 2 is left in options.
  q.kludges(0);
  ASSERT_EQ(q.bbs().size(), 2u);
  EXPECT_EQ(q.bbs()[1].options, 2u);
  EXPECT_EQ(q.bbs()[1].max_lines, 120);
  // Conference names are cut at 20 characters.
  EXPECT_EQ(q.bbs()[0].confs[1].name.size(), 20u);
  std::string walked;
  // Each cursor call returns 0 when nothing is left, which ends the loops. BBS2 has no
  // conferences, so first_conf gives 0 at once and it adds nothing to the text.
  for (int b = q.first_bbs(); b; b = q.next_bbs())
    for (int c = q.first_conf(); c; c = q.next_conf()) walked += std::string(q.conf_echo()) + " ";
  EXPECT_EQ(walked, "ECHO.ONE ECHO.TWO ");
  // Backslashes become slashes and a closing slash is added.
  q.reply_path("C:\\QWK\\REP");
  EXPECT_EQ(q.reply_path(), "C:/QWK/REP/");
  q.import_path("");
  EXPECT_EQ(q.import_path(), "");
  // An id longer than the eight characters a record keeps still finds its
  // BBS, however often it is named.
  q.add_conf("LONGBBSNAME", "ECHO.L1", "One", -1);
  q.add_conf("longbbsname", "ECHO.L2", "Two", -1);
  ASSERT_EQ(q.bbs().size(), 3u);
  EXPECT_EQ(q.bbs()[2].id, "LONGBBSN");
  EXPECT_EQ(q.bbs()[2].confs.size(), 2u);
}

TEST(QwkSettings, StoredFormRoundTripsAndRefusesDamage) {
  const std::string path = (std::filesystem::temp_directory_path() / "ktr_qwk_settings.bin").string();
  Qwk a;
  a.bad_echo("BAD.ECHO");
  a.tosslog("/var/log/toss.log");
  a.add_conf("MYBBS", "ECHO.A", "Chat", 7);
  a.find_add_bbs("EMPTY");
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "wb", platform::share_deny_none), nullptr);
    ASSERT_TRUE(a.save(f));
    // The close is checked too, because the size of the file is measured next.
    ASSERT_EQ(f.fclose(), 0);
  }
  // Each of the two BBSes takes 22 bytes and the single conference 106: 1121 + 4 + 44 + 106 =
  // 1275.
  EXPECT_EQ(std::filesystem::file_size(path), 1121u + 4 + 2 * 22 + 106);
  Qwk b;
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    ASSERT_EQ(b.load(f), load_result::ok);
  }
  EXPECT_EQ(b.bad_echo(), "BAD.ECHO");
  EXPECT_EQ(b.tosslog(), "/var/log/toss.log");
  ASSERT_EQ(b.bbs().size(), 2u);
  ASSERT_EQ(b.bbs()[0].confs.size(), 1u);
  EXPECT_EQ(b.bbs()[0].confs[0].number, 7);
  EXPECT_TRUE(b.bbs()[1].confs.empty());

  // 1157 of the 1275 bytes stay. The cut falls ten bytes after the first 22-byte record, so
  // whatever record follows is incomplete.
  std::filesystem::resize_file(path, 1121 + 4 + 22 + 10);
  Qwk c;
  c.bad_echo("KEPT");
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    EXPECT_EQ(c.load(f), load_result::truncated);
  }
  // A load that fails must leave the object as it was, so values read before the cut may not show
  // up here.
  EXPECT_EQ(c.bad_echo(), "KEPT");
  std::filesystem::remove(path);
}

// Every getter answers "", 0 or -1 while nothing is current, and a setter
// with nothing current changes nothing.
TEST(QwkSettings, GettersWithNothingCurrent) {
  Qwk q;
  EXPECT_STREQ(q.bbs_id(), "");
  EXPECT_STREQ(q.conf_echo(), "");
  EXPECT_EQ(q.conf_number(), -1);
  EXPECT_EQ(q.conf_number(5), -1);
  EXPECT_EQ(q.kludges(1), 0);
  EXPECT_EQ(q.mixcase(), 0);
  EXPECT_EQ(q.receipt(1), 0);
  EXPECT_EQ(q.maxlines(7), 0);
  q.set_conf_numbers(3);
  EXPECT_EQ(q.first_bbs(), 0);
  EXPECT_EQ(q.next_bbs(), 0);
  EXPECT_EQ(q.first_conf(), 0);
  EXPECT_EQ(q.next_conf(), 0);
  EXPECT_EQ(q.find_conf_name("x"), 0);
  EXPECT_EQ(q.find_conf_number(0), 0);
  q.add_conf("BBS", "ECHO.A", "Chat", 4);
  EXPECT_EQ(q.find_bbs("nobody"), 0);  // and with it no BBS is current
  EXPECT_STREQ(q.bbs_id(), "");
  EXPECT_EQ(q.kludges(1), 0);
  // The refused setter did not reach the stored BBS either, although it is the only one in the
  // table.
  EXPECT_EQ(q.bbs()[0].options, 0u);
  // Found, its first conference is current; a BBS without conferences has
  // none current.
  EXPECT_EQ(q.find_bbs("bbs"), 1);
  EXPECT_STREQ(q.bbs_id(), "BBS");
  EXPECT_STREQ(q.conf_echo(), "ECHO.A");
  EXPECT_EQ(q.conf_number(), 4);
  EXPECT_EQ(q.conf_number(-2), 4);  // -2 only reads
  // The options take -1 as "only read", but a conference can hold -1 as its number, so -2 has that
  // role here.
  EXPECT_EQ(q.conf_number(-1), -1);  // -1 is a value
  // add_bbs makes the new BBS current, which also takes the conference cursor off ECHO.A.
  q.add_bbs("EMPTY");
  EXPECT_STREQ(q.conf_echo(), "");
  EXPECT_EQ(q.find_bbs("EMPTY"), 1);
  EXPECT_EQ(q.conf_number(), -1);
  EXPECT_EQ(q.first_conf(), 0);
  // The option getters read without -1 changing anything.
  EXPECT_EQ(q.kludges(3), 1);
  EXPECT_EQ(q.kludges(), 1);
  EXPECT_EQ(q.kludges(-1), 1);
  EXPECT_EQ(q.kludges(0), 0);
  // A new BBS starts with -1, whereas 0 is the answer when no BBS is current.
  EXPECT_EQ(q.maxlines(), -1);
  EXPECT_EQ(q.maxlines(99), 99);
  EXPECT_EQ(q.maxlines(-1), 99);
  // The settings: a null text only reads.
  EXPECT_EQ(q.bad_echo("BAD"), "BAD");
  EXPECT_EQ(q.bad_echo(nullptr), "BAD");
  // Of the 300 characters, 259 are kept.
  EXPECT_EQ(q.tosslog(std::string(300, 't').c_str()).size(), 259u);
  // reset empties the BBS table and its cursor but leaves the text settings, as the bad echo below
  // shows.
  q.reset();
  EXPECT_TRUE(q.bbs().empty());
  EXPECT_STREQ(q.bbs_id(), "");
  EXPECT_EQ(q.bad_echo(), "BAD");
}

// The cursors: walk, find by name and number, and set every number.
TEST(QwkSettings, ConferenceCursors) {
  Qwk q;
  q.add_conf("A", "ECHO.1", "General", -1);
  q.add_conf("A", "ECHO.2", "Linux", -1);
  q.add_conf("B", "ECHO.3", "Other", -1);
  ASSERT_EQ(q.find_bbs("a"), 1);
  // A successful find moves the cursor, so the number 12 set next goes to ECHO.2.
  EXPECT_EQ(q.find_conf_name("LINUX"), 1);
  EXPECT_EQ(q.conf_number(12), 12);
  EXPECT_EQ(q.find_conf_number(12), 1);
  EXPECT_STREQ(q.conf_echo(), "ECHO.2");
  // A failed find leaves no conference current instead of staying on ECHO.2.
  EXPECT_EQ(q.find_conf_name("Other"), 0);  // of another BBS
  EXPECT_STREQ(q.conf_echo(), "");
  // This needs only a current BBS, not a current conference. It numbers the conferences of A
  // alone: the 12 of ECHO.2 becomes 7, and ECHO.3 in B keeps -1.
  q.set_conf_numbers(7);
  std::string walked;
  for (int b = q.first_bbs(); b; b = q.next_bbs())
    for (int c = q.first_conf(); c; c = q.next_conf())
      walked += std::string(q.bbs_id()) + ":" + q.conf_echo() + "=" + std::to_string(q.conf_number()) + " ";
  EXPECT_EQ(walked, "A:ECHO.1=7 A:ECHO.2=7 B:ECHO.3=-1 ");
  // Walking past the last BBS leaves none current.
  EXPECT_STREQ(q.bbs_id(), "");
}

// Two BBSes compiled from a configuration (their ids in mixed case, every
// option word, "MAXLINES=" alone) and read back from the stored form
// equal.
TEST(QwkSettings, CompiledAndReadBackEqual) {
  CfgEnv env;
  env.compile(
      "QWKCONF MyBbs \"Main Board\" ECHO.MAIN\n"
      "QWKCONF mybbs Linux ECHO.LINUX\n"
      "QWKBBS MYBBS KLUDGES,MIXCASE RECEIPT MAXLINES=120 other\n"
      "QWKBBS Other NOKLUDGES NOMIXCASE NORECEIPT MAXLINES=\n"
      "QWKBBS myBBS norecEIPT\n"
      "QWKCONF OTHER Chat ECHO.CHAT\n"
      "QWKBADECHO QWK.BAD\nQWKINBOUNDPATH C:\\QWK\\IN\nQWKREPLYPATH /qwk/out\nQWKLINKER link -x\n"
      "QWKTOSSEDLIST toss.lst\n");
  Qwk& q = env.qwk;
  ASSERT_EQ(q.bbs().size(), 2u);
  // The spelling that created the BBS is kept; later lines in other case only find it.
  EXPECT_EQ(q.bbs()[0].id, "MyBbs");
  // Commas and blanks both separate option words. The later NORECEIPT line clears that one bit and
  // leaves the others and the 120 lines alone.
  EXPECT_EQ(q.bbs()[0].options, Qwk::kKludges | Qwk::kMixcase);
  EXPECT_EQ(q.bbs()[0].max_lines, 120);
  EXPECT_EQ(q.bbs()[1].options, 0u);
  EXPECT_EQ(q.bbs()[1].max_lines, 0);
  ASSERT_EQ(q.bbs()[0].confs.size(), 2u);
  EXPECT_EQ(q.bbs()[0].confs[0].name, "Main Board");
  EXPECT_EQ(q.bbs()[1].confs[0].echoid, "ECHO.CHAT");
  EXPECT_EQ(q.import_path(), "C:/QWK/IN/");

  const std::string path = (env.dir / "qwk.bin").string();
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "wb", platform::share_deny_none), nullptr);
    ASSERT_TRUE(q.save(f));
  }
  Qwk back;
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    ASSERT_EQ(back.load(f), load_result::ok);
  }
  // The parameter is not const because the walk moves the cursors. Three option digits come first,
  // then the line limit: "110 120" means kludges and mixcase on, receipt off, 120 lines.
  auto text = [](Qwk& x) {
    std::string s = x.bad_echo() + "|" + x.import_path() + "|" + x.reply_path() + "|" + x.reply_linker() + "|" +
                    x.tosslog();
    for (int b = x.first_bbs(); b; b = x.next_bbs()) {
      s += " [" + std::string(x.bbs_id()) + " " + std::to_string(x.kludges()) + std::to_string(x.mixcase()) +
           std::to_string(x.receipt()) + " " + std::to_string(x.maxlines());
      for (int c = x.first_conf(); c; c = x.next_conf()) s += " " + std::string(x.conf_echo()) + "=" + std::to_string(x.conf_number());
      s += "]";
    }
    return s;
  };
  EXPECT_EQ(text(back), text(q));
  // Equality alone would also hold if both sides were wrong in the same way, so the text itself is
  // pinned.
  EXPECT_EQ(text(back), "QWK.BAD|C:/QWK/IN/|/qwk/out/|link -x|toss.lst [MyBbs 110 120 ECHO.MAIN=-1 ECHO.LINUX=-1]"
                        " [Other 000 0 ECHO.CHAT=-1]");
}

}  // namespace
