// Marks and search: stepping through marks, marking by position, by a
// search string and by thread, the search strings' options and terms, the
// find commands, the raw pre-test against formatting every message, and
// the in-place token replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/xlat_compiler.h"
#include "message/charset_xlat.h"
#include "message/line_list.h"
#include "reader/message_marks.h"
#include "reader/message_search.h"
#include "reader/reader_commands.h"
#include "tests/reader/commands/command_site.h"

using namespace line_type;

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D;

std::vector<uint32_t> marks_of(const Area& a) {
  return std::vector<uint32_t>(a.marks.entries(), a.marks.entries() + a.marks.count());
}

class MarksAndSearch : public CommandSite {
 protected:
  // A JAM area of `n` messages "Subject i" from "Sender i".
  void area_of(int n, const std::string& more = "") {
    start("AREA MARKS \"Marks\" J " + base("marks") + "\n", more);
    std::vector<SiteMessage> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      list[i].subject = "Subject " + std::to_string(i + 1);
      list[i].from = "Sender " + std::to_string(i + 1);
    }
    save("MARKS", list);
  }
  // An area of the given messages, entered at `position`.
  void area_with(const std::vector<SiteMessage>& list, uint32_t position = 1, const std::string& more = "") {
    start("AREA MARKS \"Marks\" J " + base("marks") + "\n", more);
    numbers = save("MARKS", list);
    enter("MARKS", position);
  }
  void set_marks(const std::vector<uint32_t>& m) {
    AA->marks.resize(0);
    for (uint32_t n : m) AA->marks.add(n);
  }
  // The marks a search string gives from `position` (the menu's header
  // item, or with the body for 102), the marking string typed in full.
  std::vector<uint32_t> marked_by(const std::string& text, int tag = 101, uint32_t position = 1) {
    UnmarkAll();
    AA->driver->lastread_index = position;
    std::vector<kkey> k = {0x4F00};  // End, so typing replaces nothing
    for (int i = 0; i < 80; ++i) k.push_back(0x0E08);
    for (char c : text) k.push_back(static_cast<kkey>(static_cast<unsigned char>(c)));
    k.push_back(kEnter);
    keys(k);
    MarkBySearch(tag, "");
    return marks_of(*AA);
  }
  std::vector<uint32_t> numbers;
};

TEST_F(MarksAndSearch, StepMarkedFindsTheNeighbouringMarkOrTheEnd) {
  area_of(40);
  enter("MARKS", 1);
  set_marks({10, 20, 30});
  struct Case {
    uint32_t from;
    int step;
    int moved;
    uint32_t to;
  } cases[] = {{25, +1, 1, 30}, {25, -1, 1, 20}, {30, +1, 0, 30}, {35, +1, 1, 30},
               {5, -1, 1, 10},  {10, -1, 0, 10}, {20, +1, 1, 30}, {40, -1, 1, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    AA->driver->lastread_index = AA->msgnos.index_of(c.from);
    KMsg m{};
    m.msgno = c.from;
    EXPECT_EQ(StepMarked(c.step, m), c.moved);
    EXPECT_EQ(AA->msgnos.at(AA->driver->lastread_index), c.to);
  }
  set_marks({});
  KMsg m{};
  m.msgno = 5;
  EXPECT_EQ(StepMarked(+1, m), 0);
}

TEST_F(MarksAndSearch, MarkingByPositionAddsSortedAndInvertingTakesTheRest) {
  area_of(10);
  enter("MARKS", 1);
  AA->marks.resize(0);
  MarkNew();
  EXPECT_EQ(AA->marks.count(), 9u);
  UnmarkAll();
  MarkOld();
  EXPECT_EQ(AA->marks.count(), 0u) << "nothing before the first";
  AA->driver->lastread_index = 3;
  AA->bookmark = AA->msgnos.at(7);
  set_marks({2, 9});
  MarkRange();
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 9})) << "bookmark 7 to current 3, merged";
  AA->bookmark = 0;
  AA->driver->lastread_index = 4;
  UnmarkAll();
  MarkRange();
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{1, 2, 3, 4})) << "without a bookmark from the first";
  set_marks({2, 4});
  AA->flags |= AREA_FLAG_READ_MARKED;
  InvertMarks();
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{1, 3, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(AA->flags & AREA_FLAG_READ_MARKED);
  InvertMarks();
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{2, 4}));
  UnmarkAll();
  InvertMarks();
  EXPECT_EQ(AA->marks.count(), 0u) << "inverting no marks leaves none";
  MarkAll();
  EXPECT_EQ(AA->marks.count(), 10u);
}

TEST_F(MarksAndSearch, BulkMarksOfAHundredThousandMessagesMerge) {
  area_of(3);
  enter("MARKS", 1);
  // The numbers of a large area, as its scan would list them.
  const uint32_t n = 100000;
  uint32_t* e = AA->msgnos.resize(n);
  for (uint32_t i = 0; i < n; ++i) e[i] = 2 * i + 1;
  AA->driver->lastread_index = n / 2;
  set_marks({1, 3, 5});
  MarkNew();
  EXPECT_EQ(AA->marks.count(), 3 + n / 2);
  InvertMarks();
  EXPECT_EQ(AA->marks.count(), n / 2 - 3);
  MarkOld();
  EXPECT_EQ(AA->marks.count(), n / 2) << "the old ones and the marks from the current on, without duplicates";
  for (uint32_t i = 1; i < AA->marks.count(); ++i) ASSERT_LT(AA->marks.at(i), AA->marks.at(i + 1));
  KMsg m{};
  m.msgno = 7;
  ASSERT_EQ(StepMarked(+1, m), 1);
  EXPECT_EQ(AA->driver->lastread_index, 5u);
  AA->msgnos.resize(3);
  for (uint32_t i = 0; i < 3; ++i) AA->msgnos.entries()[i] = i + 1;
}

TEST_F(MarksAndSearch, MarkingStringsAsTheExamplesHaveThem) {
  std::vector<SiteMessage> list(6);
  list[0].from = "John Smith";
  list[1].from = "Jane SMITH";
  list[2].from = "Bob Jones", list[2].subject = "Foo fighters";
  list[3].from = "Ann Other", list[3].subject = "foo and bar";
  list[4].from = "Al Smithers", list[4].subject = "FOO BAR";
  list[5].from = "Pat", list[5].subject = "about a or b";
  area_with(list);
  struct Case {
    const char* text;
    uint32_t from;
    std::vector<uint32_t> want;
  } cases[] = {
      {"!-<Smith", 5, {3, 4}},       // backward from 5, from names without Smith in any case
      {"=Foo|bar", 1, {3, 4}},       // Foo with case, bar in lower case
      {"a&b", 1, {1, 2, 3, 4, 5, 6}},  // alternatives: every name or subject holds a or b
      {":foo bar", 1, {5}},          // the blank belongs to the term
      {"<smith", 1, {1, 2, 5}},
      {"-smith", 3, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(marked_by(c.text, 101, c.from), c.want);
  }
}

TEST_F(MarksAndSearch, YourMailIsTheUserNameAsItStands) {
  std::vector<SiteMessage> list(3);
  list[0].to = "-=Mike=-";
  list[1].to = "Mike=-";
  list[2].from = "x -=MIKE=- y";
  area_with(list, 1);
  EXPECT_EQ(MarkBySearch(100, "-=Mike=-"), 2u);
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{1, 3})) << "one literal term, ignoring case, forward";
}

TEST_F(MarksAndSearch, ABodySearchSeesOnlyTheLinesTheViewShows) {
  std::vector<SiteMessage> list(3);
  list[0].text = "\001SECRETWORD: kludge only\rPlain text\r";
  list[1].text = "A line with the secretword in it\r";
  list[2].text = "Nothing\r";
  area_with(list);
  EXPECT_EQ(marked_by("secretword", 102), (std::vector<uint32_t>{2}));
  EXPECT_EQ(marked_by("secretword", 101), (std::vector<uint32_t>{})) << "the header search reads no body";
  keys({kEsc});
  EXPECT_EQ(MarkBySearch(102, "x"), 0u) << "a cancelled string marks nothing";
}

TEST_F(MarksAndSearch, AThreadIsItsAncestorsAndFirstRepliesAndACycleEnds) {
  // 1 <- 2 <- 3 (first replies), 4 replies to 2 too; 5 and 6 link to each
  // other both ways, as a damaged base might.
  std::vector<SiteMessage> list(6);
  list[0].replies = {2};
  list[1].reply_to = 1, list[1].replies = {3, 4};
  list[2].reply_to = 2;
  list[3].reply_to = 2;
  list[4].reply_to = 6, list[4].replies = {6};
  list[5].reply_to = 5, list[5].replies = {5};
  area_with(list, 2);
  UnmarkAll();
  EXPECT_EQ(MarkThread(msg), 3u);
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{1, 2, 3}));
  show(5);
  UnmarkAll();
  EXPECT_EQ(MarkThread(msg), 2u) << "the cycle ends at a message already met";
  EXPECT_EQ(marks_of(*AA), (std::vector<uint32_t>{5, 6}));
}

TEST_F(MarksAndSearch, SearchStringsFindTheNextMatchAndFailBackOnTheStart) {
  std::vector<SiteMessage> list(6);
  list[0].subject = "foo";
  list[1].subject = "nothing";
  list[2].text = "first line\rsays bar here\rand bar again\r";
  list[3].subject = "foo bar";
  list[4].subject = "foo  bar";
  list[5].subject = "last";
  area_with(list, 1);
  struct Case {
    const char* text;
    uint32_t from;
    uint32_t mask;
    int found;
    uint32_t at;
  } cases[] = {
      {"foo", 1, 7, 1, 4},          // the current message is never the hit
      {"last", 6, 7, 0, 6},         // its only match is the current message
      {"foo|bar", 1, 15, 1, 3},     // either word, the body too
      {"foo|bar", 1, 7, 1, 4},      // the header only
      {"foo bar", 1, 7, 1, 4},      // the blank is part of the term
      {"!", 1, 7, 1, 2},            // no terms: nothing matches, so '!' takes the next
      {"", 1, 7, 0, 1},
      {"-foo", 6, 7, 1, 5},         // backward
      {"-foo", 1, 7, 0, 1},         // at the first at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AA->driver->lastread_index = c.from;
    last_found_msgno = 0;
    EXPECT_EQ(FindString(msg, c.text, c.mask), c.found);
    EXPECT_EQ(AA->driver->lastread_index, c.at);
  }
  // A hit in the body: every matching line highlighted, the first noted.
  AA->driver->lastread_index = 1;
  ASSERT_EQ(FindString(msg, "bar", 15), 1);
  ASSERT_EQ(msg.msgno, numbers[2]);
  EXPECT_EQ(msg.hit_flags, 8u);
  int high = 0;
  for (int i = 0; i < msg.line_count; ++i) high += (msg.line_index[i]->type & LINE_HIGH) ? 1 : 0;
  EXPECT_EQ(high, 2);
  EXPECT_EQ(msg.hit_line, 1);
  EXPECT_FALSE(msg.attr.word[0] & ATTR_RCV);
}

TEST_F(MarksAndSearch, TheFindCommandsTakeTheAreasStringAndMarkNothingRead) {
  std::vector<SiteMessage> list(3);
  list[1].to = "Sysop Name";
  list[1].subject = "needle";
  area_with(list, 1);
  keys({'n', 'e', 'e', 'd', 'l', 'e', kEnter});
  int32_t top = 7, repaint = 0;
  FindHeader(msg, &top, &repaint);
  EXPECT_EQ(repaint, 1);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(AA->driver->lastread_index, 2u);
  EXPECT_EQ(CurrentSettings().searchfor, "needle");
  EXPECT_EQ(CFG->search_default, "needle");
  // The message to the user was found, not read: nothing was saved.
  ReaderMsg back;
  ASSERT_EQ(AreaLoadHdr(*AA, back, numbers[1]), 1);
  EXPECT_FALSE(back.attr.word[0] & ATTR_RCV);
  EXPECT_EQ(back.times_read, 0u);
  ResetMsg(back);
  // Esc in the input box changes nothing.
  keys({kEsc});
  FindHeaderText(msg, &top, &repaint);
  EXPECT_EQ(repaint, 1);
  EXPECT_EQ(AA->driver->lastread_index, 2u);
}

TEST_F(MarksAndSearch, ATwitMessageTheFilterSkipsIsPassedOver) {
  std::vector<SiteMessage> list(3);
  list[1].from = "Twit Person", list[1].subject = "match";
  list[2].subject = "match";
  area_with(list, 1, "TWITSENDER Twit Person\nTWITACTION Skip\n");
  AA->driver->lastread_index = 1;
  EXPECT_EQ(FindString(msg, "match", 7), 1);
  EXPECT_EQ(AA->driver->lastread_index, 3u);
}

// The raw test skips the formatting of messages that cannot match; over a
// corpus of texts whose display form differs from their bytes, marking
// with it and marking with every message formatted give the same marks.
TEST_F(MarksAndSearch, TheRawPreTestMarksWhatFormattingEveryMessageMarks) {
  std::string table = "1\n0\n2\nIBMPC\nIBMPC\n";
  for (int c = 128; c < 256; ++c) table += "\\d" + std::to_string(c == 0xE9 ? 0x82 : c == 0xE8 ? 0x8A : c) + "\n";
  site.write("latin1.tbl", table + "END\n");
  std::vector<SiteMessage> list(10);
  list[0].text = "\001CHRS: LATIN-1 2\rcaf\xe9 au lait\r";          // é only after translation
  list[1].text = "plain caf\x82 in the local set\r";
  list[2].text = "\001CHRS: LATIN1QP 2\rcaf=E9 quoted\r";           // quoted-printable
  list[3].text = "tab\tseparated words\r";                           // the tab becomes blanks
  list[4].text = "\001MARKER: only in a kludge\rbody\r";
  list[5].text = "a marker in the text\r";
  list[6].text = "> quoted MARKER line\r";
  list[7].text = "nothing at all\r";
  list[8].subject = "caf\xe9 in the subject";
  list[8].text = "\001CHRS: LATIN-1 2\rx\r";
  list[9].text = "separated\r";
  area_with(list, 1, "XLATTABLE LATIN-1 IBMPC latin1.tbl\n");
  ASSERT_EQ(CFG->xlat_tables.size(), 1u);
  if (CFG->xlat_tables[0].source.empty()) CFG->xlat_tables[0].source = site.path("latin1.tbl");
  ASSERT_TRUE(CompileXlat());
  ASSERT_EQ(LoadXlatTable("LATIN-1 2", "IBMPC"), 2u);
  struct Case {
    std::string text;
    int tag;
  } cases[] = {{"caf\x82", 102}, {"marker", 102}, {"tab  ", 102}, {"separated", 102}, {"!marker", 102},
               {"caf\x82", 101}, {"=MARKER", 102}, {"nothing|tab", 102}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    search_raw_pretest = true;
    const std::vector<uint32_t> fast = marked_by(c.text, c.tag);
    search_raw_pretest = false;
    const std::vector<uint32_t> slow = marked_by(c.text, c.tag);
    search_raw_pretest = true;
    EXPECT_EQ(fast, slow);
  }
  EXPECT_EQ(marked_by("caf\x82", 102), (std::vector<uint32_t>{1, 2, 3, 9})) << "texts and the subject, translated";
}

TEST(ReplaceToken, ReplacesInPlaceOnlyWhatFits) {
  char text[32] = "say @name now";
  size_t pos = 4;
  EXPECT_EQ(ReplaceToken(text, sizeof text, &pos, "@NAME", "Mike"), 1);
  EXPECT_STREQ(text, "say Mike now");
  EXPECT_EQ(pos, 8u);
  pos = 0;
  EXPECT_EQ(ReplaceToken(text, sizeof text, &pos, "@name", "x"), 0) << "no token there";
  pos = 4;
  EXPECT_EQ(ReplaceToken(text, sizeof text, &pos, "Mike", "a value far too long for the buffer"), 0);
  EXPECT_STREQ(text, "say Mike now") << "a value that does not fit changes nothing";
  pos = 4;
  EXPECT_EQ(ReplaceToken(text, sizeof text, &pos, "Mike", "a value that fits"), 1);
  EXPECT_STREQ(text, "say a value that fits now");
  pos = 100;
  EXPECT_EQ(ReplaceToken(text, sizeof text, &pos, "x", "y"), 0);
}

}  // namespace
