// Damaged PCBoard installations: a clear report, every load within what the
// files hold, and nothing written into the damaged file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/util/ktag.h"
#include "tests/msgbase/pcboard/pcb_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_mount.h"

namespace pcbtest {
namespace {

TEST_F(PcbTest, DamagedInstallationsReportAndWriteNothingDamaged) {
  struct Case {
    const char* scenario;
    const char* report;  // "" when the damage needs none
    bool saves;          // a new message to Sysop One goes in
    std::vector<std::string> unchanged;  // files left as they were; "*" all
    std::function<void(TestArea&)> more;
  };
  const Case cases[] = {
      {"short-idx", "its index holds 566 bytes, not whole records.", false, {"*"}, nullptr},
      {"idx-past", "outside its message file.", true, {}, [](TestArea& a) {
         Loaded m(1);
         EXPECT_EQ(a->load_msg(m.get()), 0);
       }},
      {"blocks-past", "", true, {}, [](TestArea& a) {
         Loaded m(9);
         ASSERT_EQ(a->load_msg(m.get()), 1);
         EXPECT_EQ(m->pcb_word, 200u);
         EXPECT_STREQ(m->text, "With a password\r");
       }},
      {"count-above", "its index holds 9 records, its header numbers 1 to 20.", false, {"*"}, nullptr},
      {"ext-cut", "", true, {}, [](TestArea& a) {
         Loaded m(10);
         ASSERT_EQ(a->load_msg(m.get()), 1);
         EXPECT_EQ(std::string(m->text), std::string(60, 'A') + "\r");
         EXPECT_STREQ(m->to_name, "ALL");
       }},
      {"short-header", "the message file holds 100 bytes, less than its header.", false, {"*"},
       nullptr},
      {"conf-list-2byte", "holds no conference; no conferences are used.", false, {"*"}, nullptr},
      {"conf-reclen-short", "has records too short to name a message file", false, {"*"}, nullptr},
      {"users-partial", "holds no whole record 0; the last-read number was not saved.", true,
       {"main/users"}, nullptr},
      {"users-inf-short", "is too short for its header; nothing is written to it.", true,
       {"main/users.inf"}, nullptr},
      {"inf-record-zero", "", true, {"main/users.inf"}, nullptr},
      {"inf-record-past", "", true, {"main/users.inf"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    write(c.scenario);
    const size_t log_from = log_text().size();
    g_synced.clear();
    start();
    ASSERT_EQ(g_exit_calls, 0) << log_text();
    auto before = snapshot(pcb);
    if (!g_synced.empty()) {
      TestArea& a = conference(0);
      a->open();
      for (uint32_t n : a.numbers()) {
        Loaded m(n);
        a->load_msg(m.get());
        EXPECT_LE(std::strlen(m->subject), 60u);
      }
      if (c.more) c.more(a);
      EXPECT_EQ(post(a, "Sysop One", "After the damage\r") != 0, c.saves);
      a->lastread_index = 1;
      a->close();
    } else {
      EXPECT_EQ(PcbWideState()->conferences, 0u);
      EXPECT_FALSE(c.saves);
    }
    auto after = snapshot(pcb);
    for (const std::string& f : c.unchanged) {
      if (f == "*") {
        // The one value ours alone: the last-read number of the close.
        if (!g_synced.empty()) {
          before.erase("main/users");
          after.erase("main/users");
        }
        EXPECT_EQ(after, before);
      } else {
        EXPECT_EQ(after[f], before[f]) << f;
      }
    }
    const std::string log = log_text().substr(log_from);
    if (*c.report) {
      EXPECT_NE(log.find(c.report), std::string::npos) << log;
    }
    EXPECT_EQ(g_exit_calls, 0);
    areas.clear();
    PcbExit();
  }
}

TEST_F(PcbTest, AFullDiskIsReportedAndWritesNothing) {
  write("basic");
  start();
  TestArea& a = conference(0);
  a->open();
  auto before = snapshot(pcb);
  // No byte of the message fits, or its header block and part of its text:
  // either way nothing of it stays in the message file.
  for (uintmax_t room : {0, 200}) {
    SCOPED_TRACE(room);
    {
      ktr_test::FileSizeLimit limit(fs::file_size(pcb + "/msgs/conf00") + room);
      EXPECT_EQ(post(a, "All", "No room\r"), 0u);
    }
    EXPECT_EQ(snapshot(pcb), before);
    EXPECT_EQ(a.list.count(), 8u);
  }
  EXPECT_NE(log_text().find("A PCBoard msgbase file could not be written."), std::string::npos);
  EXPECT_EQ(post(a, "All", "Room again\r"), 10u);
  a->close();
  EXPECT_EQ(check(), "ok\n");
}

// A conference whose message files lie on a read-only disk is read as any
// other; only its saves are refused, with the reason, and nothing ends the
// program.
TEST_F(PcbTest, AReadOnlyDiskIsReadAndOnlyItsSavesAreRefused) {
  write("basic");
  start();
  const auto before = snapshot(pcb + "/msgs");
  ktr_test::ReadOnlyMount ro(pcb + "/msgs");
  if (!ro.ok()) GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  TestArea& a = conference(0);
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
  {
    Loaded m(1);
    ASSERT_EQ(a->load_msg(m.get()), 1);
    EXPECT_STREQ(m->text, "Hello all\rSecond line\r");
  }
  EXPECT_EQ(post(a, "All", "No room\r"), 0u);
  a->close();
  EXPECT_EQ(g_exit_calls, 0);
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("A PCBoard msgbase file could not be written."), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Disk write-protected"), std::string::npos) << log_text();
  EXPECT_EQ(snapshot(pcb + "/msgs"), before);
}

}  // namespace
}  // namespace pcbtest
