// The QWK settings as the configuration fills, walks and stores them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/qwk.h"
#include "foundation/util/kfile.h"
#include "platform/file.h"

namespace {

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
  q.kludges(0);
  ASSERT_EQ(q.bbs().size(), 2u);
  EXPECT_EQ(q.bbs()[1].options, 2u);
  EXPECT_EQ(q.bbs()[1].max_lines, 120);
  EXPECT_EQ(q.bbs()[0].confs[1].name.size(), 20u);
  std::string walked;
  for (int b = q.first_bbs(); b; b = q.next_bbs())
    for (int c = q.first_conf(); c; c = q.next_conf()) walked += std::string(q.conf_echo()) + " ";
  EXPECT_EQ(walked, "ECHO.ONE ECHO.TWO ");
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
    ASSERT_EQ(f.fclose(), 0);
  }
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

  std::filesystem::resize_file(path, 1121 + 4 + 22 + 10);
  Qwk c;
  c.bad_echo("KEPT");
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    EXPECT_EQ(c.load(f), load_result::truncated);
  }
  EXPECT_EQ(c.bad_echo(), "KEPT");
  std::filesystem::remove(path);
}

}  // namespace
