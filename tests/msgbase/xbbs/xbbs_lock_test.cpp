// Sharing an area with other programs when nothing locks the area: a region
// another program holds (the header record a new message takes, its index
// record, the end of ".Text") sends our save through the retry window and,
// given up, ends in kind 14 with nothing written; a record another program
// appended after our open is passed over, not overwritten; two processes
// of ours saving into one area at once keep every message under numbers of
// its own.
#include <fstream>

#include "xbbs_fixture.h"

#include "foundation/util/ktag.h"

namespace xbtest {
namespace {

class XbbsLock : public XbbsTest {};

TEST_F(XbbsLock, AHeldRegionSendsTheSaveThroughTheRetryWindow) {
  struct Holder {
    const char* name;
    std::vector<std::string> argv;
    const char* ready;
    const char* file;  // named in the report
  };
  const std::string holder = std::string(KTR_BINARY_DIR) + "/file_holder";
  const Holder holders[] = {
      {"file_holder on the next header", {holder, dir + "/main.data", "rw", "none", "2065", "295"},
       "ready", ".data"},
      {"lockf on the next header", {"python3", kScript, "hold-lock", dir, "0"}, "locked", ".data"},
      {"lockf on the next index record", {"python3", kScript, "hold-lock", dir, "0", "--file", "index"},
       "locked", ".index"},
      {"lockf on the end of the texts", {"python3", kScript, "hold-lock", dir, "0", "--file", "text"},
       "locked", ".text"},
  };
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.name);
    install("basic");
    ktr_test::install_retry_recorder();
    g_retry_calls = 0;
    g_exit_kind = 0;
    ktr_test::Child other;
    ASSERT_TRUE(other.start(h.argv, dir + "/holder.out", true));
    ASSERT_TRUE(ktr_test::wait_for_text(dir + "/holder.out", h.ready)) << read_file(dir + "/holder.out");

    TestArea& a = make_area("main");
    a->open();
    const std::string before = files("main");
    g_retry_give_up_after = 3;  // the user waits three times, then gives up
    EXPECT_EQ(post(a, "Sysop One", "blocked\r"), 0u);
    EXPECT_EQ(g_retry_calls, 4);
    EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(g_exit_kind, 14);
    EXPECT_EQ(files("main"), before);
    const std::string log = log_text();
    EXPECT_NE(log.find("An AdeptXBBS msgbase file could not be locked."), std::string::npos) << log;
    EXPECT_NE(log.find(base("main") + h.file + ".\n"), std::string::npos) << log;

    // Once the other program lets go, the same save goes through.
    other.close_stdin();
    other.wait(10);
    a->close();
    a->open();
    g_retry_calls = 0;
    EXPECT_EQ(post(a, "Sysop One", "after\r"), 8u);
    EXPECT_EQ(g_retry_calls, 0);
    a->close();
    EXPECT_TRUE(check().ok) << check().text;
  }
}

// Another program appended message 8 after our open: our new message is 9,
// and 8 stays as that program wrote it.
TEST_F(XbbsLock, ARecordAppendedMeanwhileIsPassedOver) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  std::string header = read_file(base("main") + ".data").substr(6 * 295, 295);
  std::string index = read_file(base("main") + ".index").substr(6 * 22, 22);
  header[233] = 8;                                 // its number
  std::fill(header.begin() + 245, header.begin() + 253, '\0');  // no text
  std::ofstream(base("main") + ".data", std::ios::binary | std::ios::app) << header;
  std::ofstream(base("main") + ".index", std::ios::binary | std::ios::app) << index;
  KMsg n{};
  a->new_msgno(&n);
  EXPECT_EQ(n.msgno, 9u);
  EXPECT_EQ(post(a, "All", "ours\r"), 9u);
  EXPECT_EQ(read_file(base("main") + ".data").substr(7 * 295, 295), header);
  EXPECT_EQ(read_file(base("main") + ".index").substr(7 * 22, 22), index);
  EXPECT_EQ(text_of(a, 9), "ours\r");
  a->close();
  EXPECT_TRUE(check().ok) << check().text;
}

TEST_F(XbbsLock, TwoWritersAtOnceLoseNothing) {
  install("empty");
  const int kEach = 150;
  const std::string writer = std::string(KTR_BINARY_DIR) + "/xbbs_race_writer";
  const std::string signal = dir + "/go";
  ktr_test::Child alpha, beta;
  ASSERT_TRUE(alpha.start({writer, base("main"), std::to_string(kEach), "alpha", signal, dir},
                          dir + "/alpha.out"));
  ASSERT_TRUE(beta.start({writer, base("main"), std::to_string(kEach), "beta", signal, dir},
                         dir + "/beta.out"));
  write_file(signal, "");
  // The limit only keeps a hung writer from hanging the test.
  EXPECT_EQ(alpha.wait(300), 0) << read_file(signal + ".alpha.log");
  EXPECT_EQ(beta.wait(300), 0) << read_file(signal + ".beta.log");

  ScriptOut k = check();
  EXPECT_TRUE(k.ok) << k.text.substr(0, 4000);
  TestArea& a = make_area("main");
  a->open();
  ktr_test::expect_race_result(a, 2u * kEach);
  a->close();
  // Every message is listed once in the recipient's personal mail.
  EXPECT_EQ(read_file(pm("Ann Other")).size(), 2u * kEach * 158u);
}

}  // namespace
}  // namespace xbtest
