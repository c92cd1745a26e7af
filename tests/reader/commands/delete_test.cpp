// Deleting messages: the reply links around a deleted message in JAM and
// *.MSG (a tree whose siblings hang on each other's next link), where the
// position goes, the netmail-scan semaphore, a delete the driver refuses,
// the marked delete with its questions, and the twit filter's delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "message/message_loading.h"
#include "reader/message_delete.h"
#include "reader/reader_commands.h"
#include "tests/reader/commands/command_site.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

// Deletes messages through DeleteMsg, DelMsgs and TwitDeleteMsg, then reads the headers back from
// the message base to see how the reply links of the neighbours were rewritten. The fixture builds
// an area from a list of messages, enters it and offers del() and links() for single steps. Where
// a delete has to fail, a RefusingDriver takes the place of AA->driver. It has to be synced after
// the area is open, and the real driver must be put back before the test ends.
constexpr kkey kEsc = 0x011B;

// Stands between an area and its driver and refuses every delete.
class RefusingDriver : public kmb_area {
 public:
  explicit RefusingDriver(kmb_area* real) : real_(real) {
    area_id = real->area_id;
    area_kind = real->area_kind;
    msgbase_type = real->msgbase_type;
    strings = real->strings;
  }
  // The two lists are shared with the real driver through their pointers, but the position and the
  // open count are copies. A position moved while this driver is in place is therefore seen only
  // here.
  void sync_in() {
    msgno_list = real_->msgno_list;
    pm_list = real_->pm_list;
    lastread_index = real_->lastread_index;
    refcount = real_->refcount;
  }
  void open() override { real_->open(); }
  void close() override { real_->close(); }
  void suspend() override { real_->suspend(); }
  void resume() override { real_->resume(); }
  void lock() override { real_->lock(); }
  void unlock() override { real_->unlock(); }
  void scan() override { real_->scan(); }
  void scan_area() override { real_->scan_area(); }
  void scan_area_pm() override { real_->scan_area_pm(); }
  int load_hdr(KMsg* m) override { return real_->load_hdr(m); }
  int load_msg(KMsg* m) override { return real_->load_msg(m); }
  // Counts header writes on their way to the real driver. A link repair rewrites a header, so a
  // count of 0 shows that no link was touched.
  int save_hdr(int mode, KMsg* m) override {
    ++header_saves;
    return real_->save_hdr(mode, m);
  }
  int save_msg(int mode, KMsg* m) override { return real_->save_msg(mode, m); }
  int del_msg(KMsg*) override { return 0; }
  void new_msgno(KMsg* m) override { real_->new_msgno(m); }
  char* user_lookup(char* n) override { return real_->user_lookup(n); }
  int renumber() override { return real_->renumber(); }
  Line* make_dump_msg(Line** h, KMsg* m) override { return real_->make_dump_msg(h, m); }
  int header_saves = 0;

 private:
  kmb_area* real_;
};

// The links of one message: the one it answers, its first reply, and the next reply to the same
// parent. 0 means none.
struct Links {
  uint32_t reply_to, first, next;
  bool operator==(const Links&) const = default;
};
// Lets googletest print the three numbers when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Links& l) {
  return o << "{" << l.reply_to << "," << l.first << "," << l.next << "}";
}

class DeleteTest : public CommandSite {
 protected:
  // The tree: 1 has the replies 2, 3, 4 (2 first, the others on the next
  // links); 2 has the replies 5 and 6.
  std::vector<SiteMessage> tree() {
    // Index 0 is message 1, so t[4] is message 5. Message 7 has no links.
    std::vector<SiteMessage> t(7);
    t[0].replies = {2};
    t[1].reply_to = 1, t[1].replies = {5}, t[1].reply_next = 3;
    t[2].reply_to = 1, t[2].reply_next = 4;
    t[3].reply_to = 1;
    t[4].reply_to = 2, t[4].reply_next = 6;
    t[5].reply_to = 2;
    t[6].subject = "alone";
    return t;
  }
  void jam_area(const std::vector<SiteMessage>& list, const std::string& more = "") {
    start("AREA TREE \"Tree\" J " + base("tree") + "\n", more);
    save("TREE", list);
    enter("TREE");
  }
  // The semaphore name and the area path are configured so that a netmail delete leaves
  // netscan.now in the site's directory, where a test looks for it.
  void msg_area(const std::vector<SiteMessage>& list, bool netmail) {
    const std::string dir = site.path("msgs/");
    std::filesystem::create_directories(dir);
    start(std::string("AREADEF TREE \"Tree\" 0 ") + (netmail ? "Net" : "Echo") + " Fts1 " + dir + " .\n",
          "SEMAPHORE NETSCAN netscan.now\nAREAPATH " + site.path("") + "\n");
    save("TREE", list);
    enter("TREE");
  }
  // Loads the header of message number `n` anew, so the result is what was saved and not what a
  // loaded message still holds.
  Links links(uint32_t n) {
    ReaderMsg m;
    EXPECT_EQ(AreaLoadHdr(*AA, m, n), 1) << n;
    const Links l{m.reply_to, m.replies[0], m.reply_next};
    ResetMsg(m);
    return l;
  }
  // DeleteMsg gets a message with only its number filled in. It writes the number of the message
  // now at the position back into it, 0 when the area is empty.
  int del(uint32_t n, int32_t dir = -1) {
    ReaderMsg m;
    m.msgno = n;
    const int r = DeleteMsg(*AA, m, dir);
    deleted_into = m.msgno;
    return r;
  }
  uint32_t deleted_into = 0;
};

// Deleting 2 puts 5 in its place: 1's first reply becomes 5, and 5 now answers 1. The old chain 2,
// 3, 4 is hung behind 2's replies, so 6's next link becomes 3, while 6 keeps its reply_to of 2.
TEST_F(DeleteTest, AFirstReplyGivesItsPlaceToItsReplyAndItsSiblingsStay) {
  jam_area(tree());
  ASSERT_EQ(del(2), 1);
  EXPECT_EQ(links(1), (Links{0, 5, 0})) << "the parent's first reply is the deleted one's";
  EXPECT_EQ(links(5), (Links{1, 0, 6}));
  EXPECT_EQ(links(6), (Links{2, 0, 3})) << "the deleted one's siblings follow its replies";
  EXPECT_EQ(links(3), (Links{1, 0, 4}));
  // A later reply: the sibling before it takes its next link.
  ASSERT_EQ(del(3), 1);
  EXPECT_EQ(links(6).next, 4u);
  EXPECT_EQ(links(1), (Links{0, 5, 0}));
  ASSERT_EQ(del(4), 1);
  EXPECT_EQ(links(6).next, 0u);
  // No chain names a deleted message: walk 1's chain.
  std::vector<uint32_t> chain;
  for (uint32_t n = links(1).first; n; n = links(n).next) chain.push_back(n);
  EXPECT_EQ(chain, (std::vector<uint32_t>{5, 6}));
}

// With 5 and 6 cut loose, 2 has only its sibling 3 to hand over to, so 1's first reply goes from 2
// to 3.
TEST_F(DeleteTest, TheFirstReplyWithoutRepliesHandsOverToItsSibling) {
  std::vector<SiteMessage> t = tree();
  t[1].replies.clear();
  t[4].reply_to = t[5].reply_to = 0;
  t[4].reply_next = 0;
  jam_area(t);
  ASSERT_EQ(del(2), 1);
  EXPECT_EQ(links(1), (Links{0, 3, 0}));
  EXPECT_EQ(links(3), (Links{1, 0, 4}));
}

TEST_F(DeleteTest, ThePartsCasesInJamAndMsg) {
  for (const bool jam : {true, false}) {
    SCOPED_TRACE(jam ? "JAM" : "*.MSG");
    // 1 <- 2 <- 3: deleting 2 links 1 and 3; 4 <- 5 only reply; 6 with the
    // first reply 7 and a second reply 8 that has the reply 9.
    std::vector<SiteMessage> t(9);
    t[0].replies = {2};
    t[1].reply_to = 1, t[1].replies = {3};
    t[2].reply_to = 2;
    t[3].replies = {5};
    t[4].reply_to = 4;
    t[5].replies = {7};
    t[6].reply_to = 6;
    // The next link is set and checked for JAM only; an FTS-1 header has no field for a chain of
    // siblings.
    if (jam) t[6].reply_next = 8;
    t[7].reply_to = 6, t[7].replies = {9};
    t[8].reply_to = 8;
    if (jam) {
      jam_area(t);
    } else {
      msg_area(t, true);
    }
    ASSERT_EQ(del(2), 1);
    EXPECT_EQ(links(1).first, 3u);
    EXPECT_EQ(links(3).reply_to, 1u);
    ASSERT_EQ(del(5), 1);
    EXPECT_EQ(links(4).first, 0u) << "the only reply gone";
    // 8 is not the first reply, so its own reply 9 does not move up to 6 but ends with no parent.
    ASSERT_EQ(del(8), 1);
    EXPECT_EQ(links(6).first, 7u) << "a second reply changes no link of the parent";
    EXPECT_EQ(links(9).reply_to, 0u);
    if (jam) {
      EXPECT_EQ(links(7).next, 0u);
    }
    // Gives the next round an empty site. The SetUp after the last round leaves one for
    // googletest's own TearDown.
    TearDown();
    SetUp();
  }
}

// The position counts from 1 in the list and is not the message number: once 3 and 1 are deleted,
// position 1 holds message 2.
TEST_F(DeleteTest, ThePositionMovesInTheDirectionAndTheRecordFollows) {
  jam_area(std::vector<SiteMessage>(3));
  AA->driver->lastread_index = 3;
  ASSERT_EQ(del(3, +1), 1);
  EXPECT_EQ(AA->driver->lastread_index, 2u) << "the last one forward: the one before";
  EXPECT_EQ(deleted_into, 2u);
  AA->driver->lastread_index = 1;
  ASSERT_EQ(del(1, -1), 1);
  EXPECT_EQ(AA->driver->lastread_index, 1u) << "the first backward: the one after";
  EXPECT_EQ(deleted_into, 2u);
  ASSERT_EQ(del(2, -1), 1);
  EXPECT_EQ(AA->driver->lastread_index, 0u);
  EXPECT_EQ(deleted_into, 0u);
  EXPECT_EQ(AA->msgnos.count(), 0u);
}

TEST_F(DeleteTest, AMsgNetmailDeleteTouchesTheNetmailScan) {
  msg_area(std::vector<SiteMessage>(2), true);
  // Saving must not have made the file already, or finding it after the delete would prove
  // nothing.
  ASSERT_FALSE(std::filesystem::exists(site.path("netscan.now")));
  ASSERT_EQ(del(1), 1);
  EXPECT_TRUE(std::filesystem::exists(site.path("netscan.now")));
  EXPECT_FALSE(std::filesystem::exists(site.path("msgs/1.msg")));
}

TEST_F(DeleteTest, ARefusedDeleteChangesNoLinkAndNoList) {
  jam_area(tree());
  kmb_area* real = AA->driver;
  RefusingDriver refusing(real);
  refusing.sync_in();
  AA->driver = &refusing;
  AA->marks.add(2);
  const uint32_t count = AA->msgnos.count();
  EXPECT_EQ(del(2), 0);
  // The real driver goes back before links() reads the base and before TearDown closes the area
  // through AA->driver; `refusing` is gone by then.
  AA->driver = real;
  EXPECT_EQ(refusing.header_saves, 0) << "no link was written";
  EXPECT_EQ(AA->msgnos.count(), count);
  EXPECT_EQ(AA->marks.count(), 1u);
  EXPECT_EQ(links(1).first, 2u);
}

// The indexes 1, 2 and 3 are the messages 2, 3 and 4. Messages 1, 3, 4 and 5 are deleted, which
// leaves 2 and 6.
TEST_F(DeleteTest, AMarkedDeleteAsksForUnsentMailUntilDontAskAndKeepsTheOtherMarks) {
  std::vector<SiteMessage> t(6);
  for (int i : {1, 2, 3}) t[i].attr = ATTR_UNS | ATTR_LOC;
  jam_area(t);
  for (uint32_t n : {1, 2, 3, 4, 5}) AA->marks.add(n);
  // Marked; 1 is sent: no question. 2: No. 3: Don't ask, and 4 goes
  // without a question too.
  keys({'m', 'n', 'd'});
  EXPECT_EQ(DelMsgs(*AA, msg), 4);
  EXPECT_EQ(std::vector<uint32_t>(AA->marks.entries(), AA->marks.entries() + AA->marks.count()),
            (std::vector<uint32_t>{2})) << "the mark of the message kept stays";
  EXPECT_TRUE(AA->msgnos.index_of(2));
  EXPECT_EQ(AA->msgnos.count(), 2u);
  // Esc before the first: nothing deleted, every mark stays.
  AA->marks.add(6);
  // Esc answers the question for the unsent 2, so the earlier "don't ask" did not carry over to
  // this call.
  keys({'m', kEsc});
  EXPECT_EQ(DelMsgs(*AA, msg), 0);
  EXPECT_EQ(AA->marks.count(), 2u);
  EXPECT_EQ(AA->msgnos.count(), 2u);
}

TEST_F(DeleteTest, NoForTheCurrentMessageStillTakesItOutOfTheLists) {
  jam_area(std::vector<SiteMessage>(3));
  show(2);
  AA->marks.add(2);
  AA->marks.add(3);
  AA->pm.add(2);
  // The current message is asked about although it is not unsent, unlike in the marked delete.
  keys({'c', 'n'});
  EXPECT_EQ(DelMsgs(*AA, msg), 0);
  EXPECT_EQ(AA->marks.count(), 1u);
  EXPECT_EQ(AA->pm.count(), 0u);
  EXPECT_EQ(AA->msgnos.count(), 3u);
  keys({'c', 'y'});
  EXPECT_EQ(DelMsgs(*AA, msg), 1);
  EXPECT_EQ(AA->msgnos.count(), 2u);
}

// The result is 1 when the reader can go on, whether the message was deleted or passed over, and 0
// when a refused one has none after it. After the first delete, position 1 holds message 2.
TEST_F(DeleteTest, TheTwitDeleteMovesOnAndARefusedOnePassesTheMessageOver) {
  jam_area(std::vector<SiteMessage>(3));
  show(1);
  reader_flags.direction = 1;
  EXPECT_EQ(TwitDeleteMsg(msg), 1);
  EXPECT_EQ(AA->msgnos.count(), 2u);
  EXPECT_EQ(AA->driver->lastread_index, 1u);
  kmb_area* real = AA->driver;
  RefusingDriver refusing(real);
  refusing.sync_in();
  AA->driver = &refusing;
  show(1);
  EXPECT_EQ(TwitDeleteMsg(msg), 1) << "passed over";
  EXPECT_EQ(AA->driver->lastread_index, 2u);
  show(2);
  EXPECT_EQ(TwitDeleteMsg(msg), 0) << "the last one stays";
  EXPECT_EQ(AA->driver->lastread_index, 2u);
  AA->driver = real;
}

}  // namespace
