// Damaged Ezycom installations: every message loads within what the files
// hold, a clear report where the damage stops a write, and nothing written
// into a damaged file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/util/ktag.h"
#include "tests/msgbase/ezycom/ezycom_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_mount.h"

namespace ezytest {
namespace {

TEST_F(EzycomTest, DamagedBasesLoadWithinTheFilesAndWriteNothingDamaged) {
  struct Case {
    const char* scenario;
    uint32_t listed;      // board 1's messages
    const char* report;   // what a save (or the close after it) reports; "" none
    bool saves;           // a new message goes in
    std::function<void(TestArea&)> more;
  };
  const uint64_t text_file = 23 + 14 + 8 + 5626 + 200 + 10 + 8;  // board 1 as written, roughly
  const Case cases[] = {
      {"short-header", 5, "not a whole number of header records", false, nullptr},
      {"text-past", 6, "", true,
       [](TestArea& a) {
         Loaded m(1);
         ASSERT_EQ(a->load_msg(m.get()), 1);
         EXPECT_STREQ(m->text, "");
       }},
      {"length-past", 6, "", true,
       [&](TestArea& a) {
         Loaded m(4);
         ASSERT_EQ(a->load_msg(m.get()), 1);
         EXPECT_EQ(m->txt_length, 0x7FFFFFF0u);
         EXPECT_LT(std::strlen(m->text), text_file);  // no more than the file holds
       }},
      {"count-above", 6, "", true, nullptr},
      {"short-lastcomb", 6, "", true, nullptr},
      {"users-partial", 6, "are not a whole number of 128-byte records", true, nullptr},
      {"short-usersext", 6, "", true, nullptr},
      {"bad-string", 6, "", true,
       [](TestArea& a) {
         Loaded m(1);
         ASSERT_EQ(a->load_hdr(m.get()), 1);
         EXPECT_STREQ(m->to_name, "All");  // the length byte cut to the field
       }},
      {"link-past", 6, "", true,
       [](TestArea& a) {
         Loaded m(6);
         ASSERT_EQ(a->load_hdr(m.get()), 1);
         EXPECT_EQ(m->replies[0], 40u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    fs::remove_all(ezy);
    write(c.scenario);
    const size_t log_from = log_text().size();
    start(0);
    TestArea& a = board(1);
    a->open();
    ASSERT_EQ(g_exit_calls, 0) << log_text();
    EXPECT_EQ(a.list.count(), c.listed);
    for (uint32_t n : a.numbers()) {
      Loaded m(n);
      ASSERT_EQ(a->load_msg(m.get()), 1) << n;
      EXPECT_LE(std::strlen(m->subject), 72u);
    }
    if (c.more) c.more(a);
    auto before = snapshot(ezy);
    EXPECT_EQ(post(a, "All", "After the damage\r") != 0, c.saves);
    a->close();
    if (!c.saves) {
      EXPECT_EQ(snapshot(ezy), before);
    }
    if (std::string(c.scenario) == "users-partial") {
      EXPECT_EQ(read_file(userbase + "/usersext.bbs"), before["userbase/usersext.bbs"]);
    }
    const std::string log = log_text().substr(log_from);
    if (*c.report) {
      EXPECT_NE(log.find(c.report), std::string::npos) << log;
    }
    EXPECT_EQ(g_exit_calls, 0);
    areas.clear();
    EzycomExit();
  }
}

TEST_F(EzycomTest, AFullDiskIsReportedAndWritesNothing) {
  write("basic");
  start(0);
  TestArea& a = board(1);
  a->open();
  auto before = snapshot(ezy);
  // No byte of the text fits, or only part of it: either way nothing of it
  // stays in the text file.
  for (uintmax_t room : {0, 4}) {
    SCOPED_TRACE(room);
    {
      ktr_test::FileSizeLimit limit(fs::file_size(msgbase + "/area1/mt00001.bbs") + room);
      EXPECT_EQ(post(a, "All", "No room\r"), 0u);
    }
    EXPECT_EQ(snapshot(ezy), before);
    EXPECT_EQ(a.list.count(), 6u);
  }
  EXPECT_NE(log_text().find("A Ezycom msgbase file could not be written."), std::string::npos);
  EXPECT_EQ(post(a, "All", "Room again\r"), 7u);
  a->close();
  EXPECT_EQ(check(), "ok\n");
}

// A message base on a read-only disk is read as any other; only its saves
// are refused, with the reason, and nothing ends the program.
TEST_F(EzycomTest, AReadOnlyDiskIsReadAndOnlyItsSavesAreRefused) {
  write("basic");
  start(0);
  const auto before = snapshot(ezy);
  ktr_test::ReadOnlyMount ro(msgbase);
  if (!ro.ok()) GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  TestArea& a = board(1);
  a->open();
  EXPECT_EQ(a.list.count(), 6u);
  EXPECT_EQ(post(a, "All", "No room\r"), 0u);
  EXPECT_EQ(post(a, "All", "Still no room\r"), 0u);
  a->close();
  EXPECT_EQ(g_exit_calls, 0) << log_text();
  EXPECT_NE(log_text().find("A Ezycom msgbase file could not be written."), std::string::npos) << log_text();
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("Disk write-protected"), std::string::npos) << log_text();
  EXPECT_EQ(snapshot(ezy), before);
}

}  // namespace
}  // namespace ezytest
