// Damaged and full bases, saves that fail part-way, a purged message, a lock
// another program holds, and two of our processes saving into one base at
// once.
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/msgbase/hudson/hudson_fixture.h"
#include "tests/msgbase/hudson/refused_calls.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_mount.h"

namespace hudtest {
namespace {

namespace fs = std::filesystem;

class HudsonDamageTest : public HudsonTest {
 protected:
  // The saves a failing disk interrupts, on the "boards" base's board 200
  // (echomail; its one message is unmoved and listed in ECHOMAIL).
  enum class Op { kNew, kHeader, kTextInPlace, kDelete };
  int run(Op op, HArea& a) {
    const uint32_t listed = first() + 4;
    Loaded m(listed);
    switch (op) {
      case Op::kNew:
        return post(a, "All", "New echo\r", ATTR_UNS) != 0;
      case Op::kHeader:
        if (a->load_hdr(m.get()) != 1) return -1;
        std::strcpy(m->subject, "Changed");
        return a->save_hdr(KMSG_KEEP, m.get());
      case Op::kTextInPlace:
        if (a->load_msg(m.get()) != 1) return -1;
        ktr_test::set_text(m.m, "Shorter\r");
        return a->save_msg(KMSG_KEEP, m.get());
      case Op::kDelete:
        if (a->load_hdr(m.get()) != 1) return -1;
        return a->del_msg(m.get());
    }
    return -1;
  }
  HudsFile& base_file(const char* stem) {
    HudsWide& w = *wide();
    const std::string s = stem;
    return s == "MSGTXT"     ? w.txt
           : s == "MSGHDR"   ? w.hdr
           : s == "MSGIDX"   ? w.idx
           : s == "MSGTOIDX" ? w.toidx
                             : w.info;
  }
  // What the checker says of an intact "boards" base.
  std::string intact() const { return kest() ? "record 8: attribute high byte set (ff48 7f02)\n" : "ok\n"; }
};

// Every file of the base and its bytes; with `messages_only` not the user
// file, where a close raises the user's highest number read.
std::map<std::string, std::string> snapshot(const std::string& dir, bool messages_only = false) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name == "MBUNLOCK.NOW" || name == "mbunlock.now") continue;
    if (messages_only && name.rfind("USERS", 0) == 0) continue;
    out[name] = read_file(e.path().string());
  }
  return out;
}

// The files whose bytes differ between two snapshots, with their sizes:
// empty when none does.
std::string changed_files(const std::map<std::string, std::string>& before,
                          const std::map<std::string, std::string>& after) {
  std::string out;
  auto size = [](const std::map<std::string, std::string>& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? std::string("none") : std::to_string(it->second.size());
  };
  std::set<std::string> names;
  for (const auto& [name, bytes] : before) names.insert(name);
  for (const auto& [name, bytes] : after) names.insert(name);
  for (const std::string& name : names) {
    auto a = before.find(name), b = after.find(name);
    if (a == before.end() || b == after.end() || a->second != b->second)
      out += name + " (" + size(before, name) + " bytes, then " + size(after, name) + ")\n";
  }
  return out;
}

TEST_P(HudsonDamageTest, DamagedBasesReportAndWriteNothing) {
  struct Case {
    const char* scenario;
    const char* report;
  };
  const Case cases[] = {
      {"long-strings", "holds a text longer than its field; it is cut to the field."},
      {"short-info", "bytes; the "},
      {"short-lastread", "-byte records; the last-read pointer was not saved."},
      {"past-text", "past the end of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    fs::remove_all(base);
    HudsExit();
    KestExit();
    build(c.scenario);
    fs::resize_file(log_path, 0);
    auto before = snapshot(base, true);
    start(0);
    ASSERT_EQ(g_exit_calls, 0) << log_text();
    HArea& a = area(1);
    a->open();
    for (uint32_t n : a.numbers()) {
      Loaded m(n);
      a->load_msg(m.get());
      EXPECT_LE(std::strlen(m->to_name), 35u);
      EXPECT_LE(std::strlen(m->subject), 72u);
    }
    Loaded m(first());
    EXPECT_EQ(a->load_msg(m.get()), 1);
    if (std::string(c.scenario) == "past-text") {
      EXPECT_STREQ(m->text, "");
    }
    wide_open();
    a->scan_area_pm();
    wide_close();
    if (std::string(c.scenario) == "short-info") {
      EXPECT_EQ(post(a, "All", "Refused\r"), 0u);
    }
    a->close();  // writes this board's pointer back as it was
    EXPECT_NE(log_text().find(c.report), std::string::npos) << log_text();
    EXPECT_EQ(snapshot(base, true), before);
  }
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_P(HudsonDamageTest, PartialRecordsAfterStart) {
  build("boards");
  start(0);
  HArea& a = area(1);
  a->open();
  // A tosser cut MSGHDR and MSGTOIDX while we run.
  fs::resize_file(upper("MSGHDR"), fs::file_size(upper("MSGHDR")) - 50);
  auto before = snapshot(base);
  Loaded m(first() + (kest() ? 9 : 6));  // the last record
  EXPECT_EQ(a->load_msg(m.get()), 0);
  EXPECT_NE(log_text().find("is cut short; message"), std::string::npos);
  EXPECT_EQ(post(a, "All", "Refused\r"), 0u);
  EXPECT_NE(log_text().find("the files do not have the same number of records."), std::string::npos);
  EXPECT_EQ(snapshot(base), before);
  fs::resize_file(upper("MSGTOIDX"), 3 * HUDS_TOIDX_SIZE);
  wide_open();
  a->scan_area_pm();
  wide_close();
  EXPECT_NE(log_text().find(" ends at record 3 of "), std::string::npos) << log_text();
  a->close();
  EXPECT_EQ(g_exit_calls, 0);
}

// A base on a read-only disk is read as any other; only its saves are
// refused, with the reason, and nothing ends the program.
TEST_P(HudsonDamageTest, AReadOnlyDiskIsReadAndOnlyItsSavesAreRefused) {
  build("boards");
  const auto before = snapshot(base);
  ktr_test::ReadOnlyMount ro(base);
  if (!ro.ok()) GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  start(0);
  HArea& a = area(1);
  a->open();
  EXPECT_GT(a.list.count(), 0u);
  {
    Loaded m(a.list.at(1));
    EXPECT_EQ(a->load_msg(m.get()), 1);
  }
  EXPECT_EQ(post(a, "All", "Refused\r"), 0u);
  a->close();
  EXPECT_EQ(g_exit_calls, 0) << log_text();
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("msgbase file could not be written."), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Disk write-protected"), std::string::npos) << log_text();
  EXPECT_EQ(snapshot(base), before);
}

// A message the tosser purged between the scan and the load no longer ends
// the run: the load and a save of it give 0 and write nothing.
TEST_P(HudsonDamageTest, PurgedMessageIsReportedNotFatal) {
  build("boards");
  start(0);
  HArea& a = area(1);
  a->open();
  auto before = snapshot(base);
  Loaded m(first() + 100);
  EXPECT_EQ(a->load_msg(m.get()), 0);
  EXPECT_EQ(a->save_msg(KMSG_KEEP, m.get()), 0);
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 0);
  EXPECT_EQ(g_exit_calls, 0);
  std::string log = log_text();
  EXPECT_NE(log.find("msgno in an internal "), std::string::npos);
  EXPECT_NE(log.find("First Msgno       : " + std::to_string(first())), std::string::npos) << log;
  EXPECT_EQ(snapshot(base), before);
  a->close();
}

TEST_P(HudsonDamageTest, FullBaseRefusesNewMessages) {
  build("boards");
  start(0);
  HArea& a = area(1, AREA_ECHO);
  a->open();
  // Numbers: the highest a new message may get is the last before the
  // deleted mark (Hudson) or the last positive one (Kestbase).
  std::string info = read_file(upper("MSGINFO"));
  huds_put(reinterpret_cast<uint8_t*>(&info[layout().word]), layout().word, layout().max_number);
  write_file(upper("MSGINFO"), info);
  auto before = snapshot(base);
  EXPECT_EQ(post(a, "All", "No number left\r"), 0u);
  EXPECT_NE(log_text().find("the base is full"), std::string::npos);
  EXPECT_EQ(snapshot(base), before);
  huds_put(reinterpret_cast<uint8_t*>(&info[layout().word]), layout().word, layout().max_number - 1);
  write_file(upper("MSGINFO"), info);
  EXPECT_EQ(post(a, "All", "The last number\r"), layout().max_number);
  if (kest()) return;
  // Text blocks: a start block past 16 bits would wrap onto block 0.
  fs::resize_file(upper("MSGTXT"), uint64_t(65535) * 256);
  before = snapshot(base);
  huds_put(reinterpret_cast<uint8_t*>(&info[layout().word]), layout().word, 100);
  write_file(upper("MSGINFO"), info);
  before = snapshot(base);
  EXPECT_EQ(post(a, "All", std::string(300, 't')), 0u);
  EXPECT_NE(log_text().find("is full: the text would pass block 65535."), std::string::npos);
  EXPECT_EQ(snapshot(base), before);
  // Record numbers: a listed message past record 65535 cannot be exported.
  fs::resize_file(upper("MSGTXT"), 4096);
  for (const char* stem : {"MSGHDR", "MSGIDX", "MSGTOIDX"}) {
    uint64_t rec = std::string(stem) == "MSGHDR" ? 187 : std::string(stem) == "MSGIDX" ? 3 : 36;
    fs::resize_file(upper(stem), 65536 * rec);
  }
  EXPECT_EQ(post(a, "All", "Unmoved\r", ATTR_UNS), 0u);
  EXPECT_NE(log_text().find("is past what its export lists can hold."), std::string::npos);
  EXPECT_GT(post(a, "All", "Local only\r"), 0u);
  a->close();
}

// A disk that fills part-way through a save: whatever the save had written
// is taken back, so the base is byte for byte as it was, the error is in
// the log, and once there is room again the same save goes through (what
// we hold of the base was not changed by the failed one). The child runs
// under a file-size limit, which stops the write that crosses it; a base
// of many headers with little text puts the header file past the text.
TEST_P(HudsonDamageTest, AFullDiskTakesBackWhatASaveWrote) {
  // One message of 11 blocks and 40 headers without text.
  auto make_base = [&] {
    fs::remove_all(base);
    fs::create_directory(base);
    start(-1);
    HArea& a = area(1);
    a->open();
    ASSERT_EQ(post(a, "All", std::string(2550, 'x')), 1u);
    for (int i = 0; i < 40; ++i) {
      Loaded m;
      std::strcpy(m->from_name, "Sysop One");
      std::strcpy(m->to_name, "All");
      std::strcpy(m->subject, "Header only");
      ASSERT_EQ(a->save_hdr(KMSG_NEW, m.get()), 1);
    }
    a->close();
    HudsExit();
    KestExit();
  };
  make_base();
  ASSERT_EQ(check(), "ok\n");
  const uint64_t txt = fs::file_size(file("MSGTXT")), hdr = fs::file_size(file("MSGHDR"));
  ASSERT_GT(hdr, txt + 2 * 256 + 100);
  enum Kind { kNewMessage, kLongerText };
  struct Case {
    const char* what;
    Kind kind;
    uint64_t limit;
  };
  const Case cases[] = {
      {"the new text crosses the limit", kNewMessage, txt + 100},
      {"the new header crosses it, after the text was written", kNewMessage, hdr + 100},
      {"a longer text moved to the end crosses it", kLongerText, txt + 100},
  };
  const std::string longer(3000, 'y');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_base();
    std::string findings = in_child([&](std::string& out) {
      start(0);
      HArea& a = area(1);
      a->open();
      auto save = [&] {
        return c.kind == kNewMessage ? int(post(a, "All", "Two blocks " + std::string(300, 'n')))
                                     : ktr_test::rewrite_text(a, 1, longer);
      };
      const auto before = snapshot(base);
      fs::resize_file(log_path, 0);
      int saved;
      {
        ktr_test::FileSizeLimit limit(c.limit);
        saved = save();
      }
      if (saved) out += "saved past the limit\n";
      out += changed_files(before, snapshot(base));
      const std::string log = log_text();
      const std::string reports[] = {
          std::string("A ") + layout().format + " msgbase file could not be written.",
          "; the " + std::string(layout().format) + " msgbase at " + base, " is as it was."};
      for (const std::string& r : reports)
        if (log.find(r) == std::string::npos) out += "no report \"" + r + "\" in:\n" + log;
      // With room again.
      saved = save();
      if (c.kind == kNewMessage && saved != 42) out += "the later message got " + std::to_string(saved) + "\n";
      if (c.kind == kLongerText && (saved != 1 || ktr_test::text_of(a, 1) != longer))
        out += "the later rewrite failed\n";
      if (a.numbers().size() != (c.kind == kNewMessage ? 42u : 41u))
        out += "the board lists " + std::to_string(a.numbers().size()) + " messages\n";
    });
    EXPECT_EQ(findings, "");
    EXPECT_EQ(check(), "ok\n");
  }
}

// Each later step of a save refused by the kernel in a child (the writes
// to one base file, the scratch file of an export list, the rename that
// puts it in place, the removal of an emptied list): the base is byte for
// byte as it was, no scratch file is left, the failure is reported, and
// the same save then goes through.
TEST_P(HudsonDamageTest, EveryFailedStepOfASaveIsTakenBack) {
  if (!can_refuse_calls()) GTEST_SKIP() << "no seccomp filter on this machine";
  struct Case {
    Op op;
    Refuse refuse;
    const char* stem;  // the file whose writes fail
    const char* report;
  };
  const char* written = " msgbase file could not be written.";
  const Case cases[] = {
      {Op::kNew, Refuse::kWritesTo, "MSGIDX", written},
      {Op::kNew, Refuse::kWritesTo, "MSGTOIDX", written},
      {Op::kNew, Refuse::kWritesTo, "MSGINFO", written},
      {Op::kNew, Refuse::kNewFiles, nullptr, "The export list could not be written; it is left as it was."},
      {Op::kNew, Refuse::kRenames, nullptr, "The export list could not be replaced."},
      {Op::kHeader, Refuse::kWritesTo, "MSGTOIDX", written},
      {Op::kTextInPlace, Refuse::kWritesTo, "MSGHDR", written},
      {Op::kDelete, Refuse::kWritesTo, "MSGINFO", written},
      {Op::kDelete, Refuse::kDeletes, nullptr, "The export list could not be deleted."},
  };
  for (const Case& c : cases) {
    const char* ops[] = {"new message", "header rewrite", "text rewrite in place", "delete"};
    const char* refusals[] = {"writes to ", "new files", "renames", "deletes"};
    SCOPED_TRACE(std::string(ops[int(c.op)]) + ", refused: " + refusals[int(c.refuse)] + (c.stem ? c.stem : ""));
    fs::remove_all(base);
    build("boards");
    fs::resize_file(log_path, 0);
    const auto before = snapshot(base);
    std::string findings = in_child([&](std::string& out) {
      start(0);
      HArea& a = area(200);
      a->open();
      if (!refuse_from_now_on(c.refuse, c.stem ? base_file(c.stem).fd() : -1)) {
        out += "the filter was not installed\n";
        return;
      }
      if (int r = run(c.op, a)) out += "the save gave " + std::to_string(r) + "\n";
    });
    EXPECT_EQ(findings, "");
    EXPECT_EQ(changed_files(before, snapshot(base)), "");
    const std::string log = log_text();
    EXPECT_NE(log.find(c.report), std::string::npos) << log;
    EXPECT_NE(log.find(" is as it was."), std::string::npos) << log;
    // Where nothing refuses it, the same save goes through.
    start(0);
    HArea& a = area(200);
    a->open();
    EXPECT_EQ(run(c.op, a), 1) << log_text();
    a->close();
    HudsExit();
    KestExit();
    EXPECT_EQ(check(), intact());
  }
}

// Another program holds the lock byte: we ask it to let go, retry through
// RetryLockedFile and, when the user gives up, end in kind 14 with nothing
// written.
TEST_P(HudsonDamageTest, LockHeldByAnotherProgram) {
  build("boards");
  start(0);
  HArea& a = area(1);
  a->open();
  ktr_test::Child holder;
  std::string out = dir + "/holder.out";
  ASSERT_TRUE(holder.start({"python3", script(), "hold-lock", layout_name(), base}, out, true));
  for (int i = 0; i < 500 && read_file(out).find("locked") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(read_file(out).find("locked"), std::string::npos) << read_file(out);
  auto before = snapshot(base);
  g_retry_give_up_after = 2;
  EXPECT_EQ(post(a, "All", "Blocked\r"), 0u);
  EXPECT_EQ(g_exit_kind, 14);
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(fs::exists(base + "/mbunlock.now") || fs::exists(base + "/MBUNLOCK.NOW"));
  EXPECT_EQ(snapshot(base), before);
  EXPECT_NE(log_text().find(" msgbase file could not be locked."), std::string::npos);
  holder.stop();
  a->close();
}

TEST_P(HudsonDamageTest, TwoProcessesSaveIntoOneBase) {
  start(-1);  // a new base
  ASSERT_EQ(g_exit_calls, 0);
  HudsExit();
  KestExit();
  const int per_writer = 40;
  std::string writer = std::string(KTR_BINARY_DIR) + "/hudson_race_writer";
  ktr_test::Child one, two;
  ASSERT_TRUE(one.start({writer, std::to_string(GetParam()), base, "3", std::to_string(per_writer), "one"},
                        dir + "/one.out"));
  ASSERT_TRUE(two.start({writer, std::to_string(GetParam()), base, kest() ? "333" : "4",
                         std::to_string(per_writer), "two"},
                        dir + "/two.out"));
  EXPECT_EQ(one.wait(120), 0) << read_file(dir + "/one.out");
  EXPECT_EQ(two.wait(120), 0) << read_file(dir + "/two.out");
  EXPECT_EQ(check(), "ok\n");
  start(0);
  std::set<uint32_t> numbers;
  for (uint32_t b : {3u, kest() ? 333u : 4u}) {
    HArea& a = area(b);
    a->open();
    EXPECT_EQ(a.numbers().size(), size_t(per_writer));
    for (uint32_t n : a.numbers()) {
      EXPECT_TRUE(numbers.insert(n).second) << n;
      Loaded m(n);
      ASSERT_EQ(a->load_msg(m.get()), 1);
      EXPECT_EQ(std::string(m->subject).substr(0, 3), b == 3 ? "one" : "two");
    }
    a->close();
  }
  EXPECT_EQ(numbers.size(), size_t(2 * per_writer));
  EXPECT_EQ(*numbers.rbegin(), uint32_t(2 * per_writer));
}

INSTANTIATE_TEST_SUITE_P(Layouts, HudsonDamageTest, ::testing::Values(0, 1), layout_label);

}  // namespace
}  // namespace hudtest
