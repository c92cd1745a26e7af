// The reader's commands that hand a message to posting. Answering in
// another area: where the target starts, when the picker asks, that the
// answer runs in the target with the entered area's views and the entered
// area is current again afterwards, and that an answer that asks for
// another answer in an area does not start one. The confirmation receipt:
// when it asks and which messages get one.
#include <gtest/gtest.h>

#include <string>

#include "message/area_settings.h"
#include "message/message_loading.h"
#include "reader/message_commands.h"
#include "reader/reader_commands.h"
#include "reader/writing_entries.h"
#include "tests/reader/commands/command_site.h"
#include "tests/support/crashmail.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

struct Answer {
  std::string area;
  bool answering = false;
  int32_t viewkludge = -1;
};
std::vector<Answer> g_answers;

// Posting's quote as the tests see it: it notes where it runs and, as a
// reply that follows the message's AREA line would, asks again.
void noting_quote() {
  Answer a;
  a.area = AA ? AA->driver->echo_id() : "";
  a.answering = AnsweringInArea();
  if (AA && SettingsOf(*AA)) a.viewkludge = SettingsOf(*AA)->viewkludge;
  g_answers.push_back(a);
  QuoteInArea();
  AnswerInArea(false, true);
}

class AnswerInAreaTest : public CommandSite {
 protected:
  void SetUp() override {
    CommandSite::SetUp();
    g_answers.clear();
    saved_entries_ = writing_entries();
    writing_entries().quote_msg = noting_quote;
    start("AREA HOME.ECHO \"Home\" J " + base("home") + "\nAREA TARGET.ECHO \"Target\" J " + base("target") +
          "\nAREA OTHER.ECHO \"Other\" J " + base("other") + "\n");
    SiteMessage pub, pvt, plain;
    pub.text = "AREA:TARGET.ECHO\rPublic text\r";
    pvt.text = "AREA:TARGET.ECHO\rPrivate text\r";
    pvt.attr = ATTR_PVT;
    plain.text = "No area line\r";
    save("HOME.ECHO", {pub, pvt, plain});
    save("TARGET.ECHO", {SiteMessage{}});
    enter("HOME.ECHO");
    SettingsOf(*AA)->viewkludge = 1;
  }
  void TearDown() override {
    writing_entries() = saved_entries_;
    kbd_clear_stuffed();
    CommandSite::TearDown();
  }
  WritingEntries saved_entries_;
};

TEST_F(AnswerInAreaTest, TheTargetThePickerAndTheWayBack) {
  struct Case {
    uint32_t position;
    bool direct;
    std::vector<kkey> keys;  // for the picker; an Esc left over shows it did not ask
    const char* answered_in;  // "" for no answer
    bool picker_asked;
  } cases[] = {
      {1, false, {KEY_ENTER}, "TARGET.ECHO", true},  // the AREA line preselects
      {1, false, {KEY_DOWN, KEY_ENTER}, "OTHER.ECHO", true},
      {1, false, {KEY_ESC}, "", true},
      {1, true, {KEY_ESC}, "TARGET.ECHO", false},  // a direct reply of public mail
      {2, true, {KEY_ESC}, "", true},              // private mail: asked, and refused
      {2, true, {KEY_ENTER}, "TARGET.ECHO", true},
      {3, false, {KEY_ENTER}, "HOME.ECHO", true},  // no area line: the area itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + (c.direct ? " direct" : "") + " " + c.answered_in);
    show(c.position);
    g_answers.clear();
    kbd_clear_stuffed();
    keys(c.keys);
    AnswerInArea(false, c.direct);
    EXPECT_EQ(kkbd.queue_head == nullptr, c.picker_asked);
    kbd_clear_stuffed();
    kkbd.quit = 0;
    if (!*c.answered_in) {
      EXPECT_TRUE(g_answers.empty());
    } else {
      // One answer, in the target, with the entered area's views; the
      // answer's own request for another did nothing.
      ASSERT_EQ(g_answers.size(), 1u);
      EXPECT_EQ(g_answers[0].area, c.answered_in);
      EXPECT_TRUE(g_answers[0].answering);
      EXPECT_EQ(g_answers[0].viewkludge, 1);
    }
    EXPECT_EQ(AA->driver->echo_id(), "HOME.ECHO");
    EXPECT_EQ(current_area_id, reader_area_id);
    EXPECT_FALSE(AnsweringInArea());
    EXPECT_EQ(area("TARGET.ECHO").driver->refcount, 0);
    EXPECT_EQ(area("OTHER.ECHO").driver->refcount, 0);
  }
}

}  // namespace

namespace {

std::vector<int32_t> g_receipts;
void noting_receipt(int32_t mode, ReaderMsg&) { g_receipts.push_back(mode); }

class ReceiptTest : public CommandSite {
 protected:
  void SetUp() override {
    CommandSite::SetUp();
    g_receipts.clear();
    saved_entries_ = writing_entries();
    writing_entries().make_msg = noting_receipt;
    start("AREADEF NET.AREA Netmail - Net Jam " + base("net") + "\nAREA ECHO.AREA Echo J " + base("echo") + "\n");
    SiteMessage rrq, cfm, plain;
    rrq.attr = ATTR_RRQ;
    cfm.attr = ATTR_CFM;
    for (const char* a : {"NET.AREA", "ECHO.AREA"}) save(a, {rrq, cfm, plain});
  }
  void TearDown() override {
    writing_entries() = saved_entries_;
    kbd_clear_stuffed();
    CommandSite::TearDown();
  }
  WritingEntries saved_entries_;
};

TEST_F(ReceiptTest, TheSettingAsksOrNotAndOnlyNetmailThatAsksGetsOne) {
  struct Case {
    const char* area;
    uint32_t position;  // 1 RRQ, 2 CFM, 3 neither
    int32_t mode;
    kkey answer;
    bool asked, written;
  } cases[] = {
      {"NET.AREA", 1, 2, 'y', true, true},    {"NET.AREA", 2, 2, 'n', true, false},
      {"NET.AREA", 2, 1, 'n', false, true},   {"NET.AREA", 1, 0, 'y', false, false},
      {"ECHO.AREA", 1, 2, 'y', false, false}, {"NET.AREA", 3, 2, 'y', false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.position) + " mode " + std::to_string(c.mode));
    enter(c.area, c.position);
    CFG->receipt_mode = c.mode;
    g_receipts.clear();
    ktr_test::snaps().clear();
    keys({ktr_test::kSnapKey, c.answer});
    receipt_pending = 1;
    ConfirmReceipt();
    EXPECT_EQ(receipt_pending, 0);
    EXPECT_EQ(ktr_test::snap_shows(0, " Honor receipt request? "), c.asked);
    EXPECT_EQ(kkbd.queue_head == nullptr, c.asked);
    EXPECT_EQ(g_receipts, c.written ? std::vector<int32_t>{101} : std::vector<int32_t>{});
    kbd_clear_stuffed();
    leave();
  }
}

}  // namespace

namespace {

// The receipt as posting writes it, read by crashmail: a netmail from the
// hub asks for one, and crashmail sends what we wrote back to the hub.
// Where posting is not part of the build its stand-in writes nothing, and
// the test says so.
class ReceiptPeerTest : public CommandSite {};

TEST_F(ReceiptPeerTest, CrashmailSendsTheReceiptToTheSender) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  const std::string net = site.path("netmail/");
  std::filesystem::create_directories(net);
  start("AREADEF NETMAIL Netmail - Net Fido " + net + "\n");
  SiteMessage m;
  m.from = "Hub Sysop";
  m.to = "Sysop Name";
  m.subject = "Did you get this?";
  m.orig = ftn_addr{2, 250, 2, 0};
  m.dest = ftn_addr{2, 250, 1, 0};
  m.attr = ATTR_RRQ;
  save("NETMAIL", {m});
  enter("NETMAIL");
  const uint32_t before = AA->msgnos.count();
  CFG->receipt_mode = 1;
  ConfirmReceipt();
  AreaClose(*AA);
  AreaOpen(*AA);
  ASSERT_EQ(AA->msgnos.count(), before + 1);

  ktr_test::CrashmailConfig cc;
  cc.aka = "2:250/1.0";
  cc.packet_dir = "pkt";
  cc.lines = "DEFAULTZONE 2\nNODE 2:250/2.0 \"\" \"\"\nROUTE \"2:*/*.*\" \"2:250/2.0\" 2:250/1.0\n";
  cc.areas = {{"NETMAIL", "MSG", net, ""}};
  ktr_test::CrashmailSite cm(site.path("cm"), cc);
  ASSERT_EQ(cm.crashmail({"SCAN"}), 0) << cm.output();
  std::vector<ktr_test::PacketMessage> sent;
  for (const char* dir : {"/pkt", "/out"})
    for (const std::string& f : ktr_test::packet_files(cm.root() + dir, {".pkt", ".out"}))
      for (const ktr_test::PacketMessage& p : ktr_test::parse_packet(ktr_test::read_file(f))) sent.push_back(p);
  ASSERT_EQ(sent.size(), 1u) << cm.output();
  EXPECT_EQ(sent[0].to, "Hub Sysop");
  EXPECT_EQ(sent[0].from, "Sysop Name");
}

}  // namespace
