// Copy, move and forward: a copy keeps the text bytes (an AREA line added
// when asked) without links, a move deletes only what the target saved,
// targets that refuse and sources that do not load whole lose nothing and
// keep their marks, a copy into the area itself keeps its lists, and the
// forward's FWD kludge choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "message/message_loading.h"
#include "msgbase/driver_conventions.h"
#include "reader/copy_move.h"
#include "reader/message_marks.h"
#include "reader/reader_commands.h"
#include "reader/writing_entries.h"
#include "services/choice_menus.h"
#include "tests/reader/commands/command_site.h"
#include "tests/support/file_size_limit.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

class CopyMoveTest : public CommandSite {
 protected:
  void areas(const std::string& target_line = "", const std::string& suffix = "") {
    const std::string t =
        target_line.empty() ? "AREA TARGET \"Target\" J " + base("target" + suffix) + "\n" : target_line;
    start("AREA SOURCE \"Source\" J " + base("source" + suffix) + "\n" + t);
  }
  // Enters SOURCE with `list` and sends the copies to TARGET directly.
  void source_of(const std::vector<SiteMessage>& list, const std::string& target = "TARGET") {
    numbers = save("SOURCE", list);
    enter("SOURCE");
    AreaSettings* s = SettingsOf(*AA);
    s->copydirect = 1;
    s->copyarea = target;
    s->fwddirect = 1;
    s->fwdarea = target;
  }
  // The raw texts of an area's messages (opened and closed around it).
  std::vector<std::string> texts_of(const char* echoid) {
    Area& a = area(echoid);
    const bool was_open = a.driver->refcount > 0;
    if (!was_open) AreaOpen(a);
    std::vector<std::string> out;
    for (uint32_t i = 1; i <= a.msgnos.count(); ++i) {
      ReaderMsg m;
      if (AreaLoadMsg(a, m, a.msgnos.at(i), 80, LOAD_TEXT_ONLY)) out.push_back(m.text ? m.text : "");
      EXPECT_EQ(m.reply_to, 0u);
      EXPECT_EQ(m.replies[0], 0u) << "a copy has no links";
    }
    if (!was_open) AreaClose(a);
    return out;
  }
  std::vector<uint32_t> marks() { return {AA->marks.entries(), AA->marks.entries() + AA->marks.count()}; }
  std::vector<uint32_t> numbers;
};

TEST_F(CopyMoveTest, ACopyKeepsTheTextBytesAndGainsAnAreaLineWhenAsked) {
  areas();
  std::vector<SiteMessage> list(2);
  list[0].text = "caf\xe9\tplain\r> quoted\r \r";
  list[1].text = "AREA:ELSEWHERE\rhas its own\r";
  list[0].replies = {2};
  list[1].reply_to = 1;
  source_of(list);
  SettingsOf(*AA)->areakludge = 1;
  keys({'c'});
  EXPECT_EQ(CopyMsgs(msg).written, 1);
  show(2);
  keys({'c'});
  EXPECT_EQ(CopyMsgs(msg).written, 1);
  const std::vector<std::string> copies = texts_of("TARGET");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0], "AREA:SOURCE\r" + list[0].text);
  EXPECT_EQ(copies[1], list[1].text) << "an AREA line there stays as it is";
  EXPECT_EQ(AA, &area("SOURCE")) << "the source is current again";
  EXPECT_EQ(AA->msgnos.count(), 2u);
  EXPECT_EQ(area("TARGET").driver->refcount, 0) << "the target is closed";
}

TEST_F(CopyMoveTest, AMoveDeletesWhatTheTargetSavedAndMarksOfKeptMessagesStay) {
  areas();
  std::vector<SiteMessage> list(4);
  list[1].attr = ATTR_UNS | ATTR_LOC;
  source_of(list);
  for (uint32_t n : {1, 2, 3}) AA->marks.add(n);
  // Move, marked; the unsent 2 is asked for: No makes it a copy.
  keys({'m', 'm', 'n'});
  const CopyResult r = CopyMsgs(msg);
  EXPECT_EQ(r.written, 3);
  EXPECT_EQ(r.deleted, 2);
  EXPECT_EQ(marks(), (std::vector<uint32_t>{2})) << "the message that stayed keeps its mark";
  EXPECT_EQ(AA->msgnos.count(), 2u);
  EXPECT_EQ(texts_of("TARGET").size(), 3u);
}

TEST_F(CopyMoveTest, TargetsThatRefuseAndSourcesCutOnLoadLoseNothing) {
  const std::string big(600000, 'x');
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    if (kind == 2) {
      const std::string dir = site.path("full/");
      std::filesystem::create_directories(dir);
      areas("AREADEF TARGET \"Target\" 0 Echo Fts1 " + dir + " .\n", "2");
      // The next number would not fit in 32 bits.
      ktr_test::write_file(dir + "4294967295.msg", std::string(190, '\0'));
    } else {
      areas("", std::to_string(kind));
    }
    std::vector<SiteMessage> list(3);
    if (kind == 1) list[1].text = big + "\r";
    if (kind == 3) {
      // A target whose text file already lies past the size limit below.
      SiteMessage large;
      large.text = std::string(8000, 'y') + "\r";
      save("TARGET", {large});
    }
    source_of(list);
    if (kind == 0) {
      // A target whose header file is not JAM's.
      Area& t = area("TARGET");
      AreaOpen(t);
      AreaClose(t);
      std::string jhr = site.read_bytes_of("target0.jhr");
      ASSERT_GE(jhr.size(), 4u);
      jhr[0] = 'X';
      site.write("target0.jhr", jhr);
    }
    MarkAll();
    keys({'m', 'm'});
    CopyResult r;
    if (kind == 3) {
      // A full disk in a child: the target's save fails there; what the
      // child left in the files is what counts.
      const int written = ktr_test::exit_status_under_file_size_limit(6000, [&] { return CopyMsgs(msg).written; });
      EXPECT_EQ(written, 0);
      AreaClose(*AA);
      AreaOpen(*AA);
      AA->marks.resize(0);
      MarkAll();
    } else {
      r = CopyMsgs(msg);
    }
    if (kind == 1) {
      EXPECT_EQ(r.deleted, 2) << "the whole messages moved";
      EXPECT_EQ(marks(), (std::vector<uint32_t>{numbers[1]})) << "the cut one stays, marked";
      EXPECT_EQ(AA->msgnos.count(), 1u);
      ReaderMsg back;
      ASSERT_TRUE(AreaLoadMsg(*AA, back, numbers[1], 80, LOAD_TEXT_ONLY));
    } else {
      EXPECT_EQ(r.written, 0);
      EXPECT_EQ(r.deleted, 0);
      EXPECT_EQ(AA->msgnos.count(), 3u) << "every source message stays";
      EXPECT_EQ(marks().size(), 3u);
    }
    TearDown();
    SetUp();
  }
}

// The source is deleted only after the target's save: a move whose delete
// does not happen (a stop between the two) leaves the message in both.
TEST_F(CopyMoveTest, AMoveStoppedAfterTheSaveLeavesACopyNeverAGap) {
  areas();
  source_of(std::vector<SiteMessage>(2));
  kmb_area* real = AA->driver;
  // A driver that writes but never deletes, as if the run ended there.
  class KeepingDriver : public kmb_area {
   public:
    explicit KeepingDriver(kmb_area* r) : r_(r) {
      area_id = r->area_id, area_kind = r->area_kind, msgbase_type = r->msgbase_type, strings = r->strings;
      msgno_list = r->msgno_list, pm_list = r->pm_list, lastread_index = r->lastread_index, refcount = r->refcount;
    }
    void open() override { r_->open(); }
    void close() override { r_->close(); }
    void suspend() override {}
    void resume() override {}
    void lock() override { r_->lock(); }
    void unlock() override { r_->unlock(); }
    void scan() override { r_->scan(); }
    void scan_area() override {}
    void scan_area_pm() override {}
    int load_hdr(KMsg* m) override { return r_->load_hdr(m); }
    int load_msg(KMsg* m) override { return r_->load_msg(m); }
    int save_hdr(int mode, KMsg* m) override { return r_->save_hdr(mode, m); }
    int save_msg(int mode, KMsg* m) override { return r_->save_msg(mode, m); }
    int del_msg(KMsg*) override { return 0; }
    void new_msgno(KMsg* m) override { r_->new_msgno(m); }
    char* user_lookup(char*) override { return nullptr; }
    int renumber() override { return 0; }
    Line* make_dump_msg(Line**, KMsg*) override { return nullptr; }

   private:
    kmb_area* r_;
  } keeping(real);
  AA->driver = &keeping;
  keys({'m'});
  const CopyResult r = CopyMsgs(msg);
  AA->driver = real;
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(r.deleted, 0);
  EXPECT_EQ(AA->msgnos.count(), 2u) << "still in the source";
  EXPECT_EQ(texts_of("TARGET").size(), 1u) << "and in the target";
}

TEST_F(CopyMoveTest, ACopyIntoTheAreaItselfKeepsItsListsAndModes) {
  areas();
  std::vector<SiteMessage> list(3);
  list[0].replies = {2};
  list[1].reply_to = 1;
  source_of(list, "SOURCE");
  show(2);
  AA->pm.add(numbers[2]);
  AA->marks.add(numbers[1]);
  AA->flags |= AREA_FLAG_READ_MARKED;
  keys({'c', 'c'});
  EXPECT_EQ(CopyMsgs(msg).written, 1);
  EXPECT_EQ(AA->msgnos.count(), 4u);
  EXPECT_EQ(AA->pm.count(), 1u) << "the personal list is not emptied by a second close";
  EXPECT_TRUE(AA->flags & AREA_FLAG_READ_MARKED);
  EXPECT_EQ(AA->driver->refcount, 1);
  ASSERT_NE(SettingsOf(*AA), nullptr);
  EXPECT_EQ(SettingsOf(*AA)->copyarea, "SOURCE") << "the settings record came back";
  ReaderMsg copy;
  ASSERT_EQ(AreaLoadHdr(*AA, copy, AA->msgnos.at(4)), 1);
  EXPECT_EQ(copy.reply_to, 0u);
}

int32_t g_forward_mode = 0, g_forward_kludges = -1;
std::string g_forward_target;
// Posting's part as MakeMsg plays it: the target, when it is another area,
// is closed and the reader's area made current again.
void record_forward(int32_t mode, ReaderMsg&) {
  g_forward_mode = mode;
  g_forward_kludges = fwd_kludges;
  g_forward_target = AA ? AA->driver->echo_id() : "";
  if (AA && AA->driver->area_id != reader_area_id) {
    AreaClose(*AA);
    AREAS.set_current_id(reader_area_id);
  }
}

TEST_F(CopyMoveTest, ForwardTakesItsKludgeChoiceFromTheSetting) {
  areas();
  source_of(std::vector<SiteMessage>(1));
  auto saved = writing_entries().make_msg;
  writing_entries().make_msg = record_forward;
  for (int setting : {0, 1, 2}) {
    SCOPED_TRACE(setting);
    SettingsOf(*AA)->fwdkludges = setting;
    g_forward_kludges = -1;
    keys({'f'});
    if (setting == 2) keys({'n'});
    CopyMsgs(msg);
    EXPECT_EQ(g_forward_mode, 103);
    EXPECT_EQ(g_forward_target, "TARGET");
    EXPECT_EQ(g_forward_kludges, setting == 1 ? 1 : 0);
    EXPECT_EQ(AA, &area("SOURCE"));
  }
  keys({'f', 'y'});
  SettingsOf(*AA)->fwdkludges = 2;
  CopyMsgs(msg);
  EXPECT_EQ(g_forward_kludges, 1) << "asked, and Yes";
  writing_entries().make_msg = saved;
  ActionChoice = 102;
}

}  // namespace
