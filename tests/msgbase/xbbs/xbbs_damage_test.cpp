// Damaged installations from the fixture's table: each gives a clear
// report where there is something to report, loads what is sound (texts
// cut to what the file holds), and writes nothing through the damage: not a
// rewrite of the damaged message, not a new message while the record counts
// are in doubt, not a personal-mail file of partial records.
#include <algorithm>
#include <filesystem>

#include "xbbs_fixture.h"

#include "foundation/util/ktag.h"

namespace xbtest {
namespace {

class XbbsDamage : public XbbsTest {};

TEST_F(XbbsDamage, DamagedInstallationsReportAndWriteNothingThroughTheDamage) {
  struct Case {
    const char* scenario;
    const char* report;  // null: nothing to report
    std::vector<uint32_t> unloadable;
    uint32_t victim;  // a message whose rewrite is refused, or 0
    bool new_ok;      // a new message may be saved
  };
  const Case cases[] = {
      {"data-short", "Message 7 has no header", {7}, 0, false},
      {"index-partial", "ends in a partial record.", {}, 0, false},
      {"text-past", "The text of message 1 (", {}, 1, true},
      {"length-past", "The text of message 6 (2147483632 bytes", {}, 6, true},
      {"msgnum-wrong", "The header of message 2 holds the number 9.", {2}, 2, true},
      {"checksum-wrong", nullptr, {}, 0, true},
      {"crc-wrong", nullptr, {}, 0, true},
      {"lmr-partial", nullptr, {}, 0, true},
      {"users-partial", nullptr, {}, 0, true},
      {"pm-partial", "is not a whole number of records; it is left as it is.", {}, 0, true},
      {"pm-orphan", nullptr, {}, 0, true},
      {"pm-empty", nullptr, {}, 0, true},
      {"bad-month", nullptr, {}, 0, true},
      {"unterminated", nullptr, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    std::filesystem::remove_all(dir + "/personal_mail");
    install(c.scenario);
    std::filesystem::resize_file(log_path, 0);
    TestArea& a = make_area("main");
    a->open();
    const std::string before = files("main");
    const std::string sysop = read_file(pm("Sysop One"));
    for (uint32_t n : a.numbers()) {
      const bool bad = std::count(c.unloadable.begin(), c.unloadable.end(), n) > 0;
      Loaded m(n);
      EXPECT_EQ(a->load_msg(m.get()), bad ? 0 : 1) << n;
      if (!bad) {
        EXPECT_LT(std::strlen(m->from_name), 61u);
      }
      KMsg d{};
      d.msgno = n;
      a->dump_lines(&d);  // the dump stays inside the records whatever they hold
      kmsg_reset(d);
    }
    if (c.victim) {
      EXPECT_EQ(rewrite(a, c.victim, "Rewritten\r"), 0);
      KMsg m{};
      m.msgno = c.victim;
      std::strcpy(m.subject, "rewritten");
      EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 0);
      EXPECT_EQ(files("main"), before);
    }
    EXPECT_EQ(post(a, "Sysop One", "new\r") != 0, c.new_ok);
    if (!c.new_ok) {
      EXPECT_EQ(files("main"), before);
    }
    a->close();
    if (c.report)
      EXPECT_NE(log_text().find(c.report), std::string::npos) << log_text();
    else
      EXPECT_EQ(log_text().find("damaged"), std::string::npos) << log_text();
    if (std::string(c.scenario) == "pm-partial") {
      EXPECT_EQ(read_file(pm("Sysop One")), sysop);
    }
  }
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_F(XbbsDamage, WhatLoadsFromDamagedHeaders) {
  install("bad-month");
  TestArea& a = make_area("main");
  a->open();
  Loaded m5(5);
  ASSERT_EQ(a->load_hdr(m5.get()), 1);
  EXPECT_EQ(m5->arrived, 0u);  // month 13: no arrival date
  a->close();

  install("unterminated");
  TestArea& b = make_area("main");
  b->open();
  Loaded m1(1);
  ASSERT_EQ(b->load_hdr(m1.get()), 1);
  EXPECT_EQ(std::string(m1->from_name), std::string(60, 'F'));  // the whole field
  EXPECT_EQ(rewrite(b, 1, "Again\r"), 1);  // stored cut to 59 and terminated
  b->close();

  install("text-past");
  TestArea& c = make_area("main");
  c->open();
  EXPECT_EQ(text_of(c, 1), "");
  c->close();
  // A full save of a message whose index records disagree mends them.
  install("checksum-wrong");
  TestArea& d = make_area("main");
  d->open();
  KMsg m{};
  m.msgno = 1;
  ASSERT_EQ(d->load_hdr(&m), 1);
  std::strcpy(m.msgid, "2:345/6 1a2b3c4d");
  ktr_test::set_text(m, "\x01MSGID: 2:345/6 1a2b3c4d\rHello all\r");
  EXPECT_EQ(d->save_msg(KMSG_KEEP, &m), 1);
  kmsg_reset(m);
  d->close();
  ScriptOut k = check({"--area", "main"});
  EXPECT_EQ(k.text.find("area main message 1:"), std::string::npos) << k.text;
}

}  // namespace
}  // namespace xbtest
