// The line list operations and the line builder the drivers' dumps use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/mem_alloc.h"
#include "message/line_list.h"
#include "msgbase/driver_conventions.h"
#include "tests/message/message_test_env.h"

using namespace line_type;

namespace {

std::vector<std::string> texts_from(const Line* first) {
  std::vector<std::string> out;
  for (; first; first = first->next) out.push_back(first->txt);
  return out;
}

TEST(LineList, InsertAddDeleteKeepTheLinksRight) {
  ktr_test::ReaderEnv env;
  Line* a = AddLine(nullptr, "a");
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(a->type, LINE_TXT);
  Line* c = AddLine(a, "c");
  Line* b = AddLineAt(c, "b", 0);  // before c
  Line* k = AddKludge(a, "\x01MSGID: 1:2/3 1", -1);  // before a: a new first line
  EXPECT_EQ(k->type, LINE_TXT | LINE_KLUD);
  EXPECT_EQ(texts_from(FirstLine(c)), (std::vector<std::string>{"\x01MSGID: 1:2/3 1", "a", "b", "c"}));
  EXPECT_EQ(LastLine(k), c);
  EXPECT_EQ(FirstLine(c), k);
  EXPECT_EQ(FirstLine(nullptr), nullptr);
  EXPECT_EQ(LastLine(nullptr), nullptr);

  EXPECT_EQ(DeleteLine(b), c);        // the next line
  EXPECT_EQ(DeleteLine(c), a);        // the last line gives the one before
  EXPECT_EQ(DeleteLine(k), a);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(DeleteLine(a), nullptr);  // the only line
  EXPECT_EQ(DeleteLine(nullptr), nullptr);

  Line* lone = AddLine(nullptr, "x");
  EXPECT_EQ(InsertLine(lone, nullptr, 1), lone);
  EXPECT_EQ(lone->next, nullptr);
  FreeLines(lone);
}

TEST(LineList, FormattedAndHexDumpLines) {
  ktr_test::ReaderEnv env;
  Line* last = nullptr;
  AddLinef(&last, "%s", std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(last->txt), std::string(255, 'x'));
  Line* first = last;
  unsigned char data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<unsigned char>('A' + i);
  EXPECT_EQ(AddHexDump(&last, data, sizeof data), last);
  const std::vector<std::string> t = texts_from(first);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].substr(0, 7), "0000   ");
  EXPECT_NE(t[1].find("ABCDEFGHIJKLMNOP"), std::string::npos);
  EXPECT_EQ(t[2].substr(0, 7), "0010   ");
  EXPECT_NE(t[2].find("QRST"), std::string::npos);
  Line* unchanged = last;
  AddHexDump(&last, data, 0);
  EXPECT_EQ(last, unchanged);
  FreeLines(first);
}

TEST(LineList, TheDumpLineBuilderMakesReaderLines) {
  ktr_test::ReaderEnv env;
  const int32_t live = mem_live_count();
  InstallDumpLineBuilder();
  Line* head = nullptr;
  Line* last = kmb_add_lines(&head, {"first", "second"});
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(texts_from(head), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(last->prev, head);
  FreeLines(head);
  EXPECT_EQ(mem_live_count(), live);
}

// The formatter's lines are carved from a few blocks the message's lines
// share: they may be changed, deleted, moved into another list and kept
// after their message is gone, and every one of them goes with its list.
TEST(LineList, FormattedLinesTakeEveryChangeAndOutliveTheirMessage) {
  ktr_test::ReaderEnv env;
  const int32_t live = mem_live_count();
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " of a text long enough to need more than one block\r";
  ReaderMsg m;
  env.format(m, text, 80);
  ASSERT_EQ(CountLines(m.line_list), 3000u);
  // Lines 1000 to 1999 move into a list of their own.
  Line* from = m.line_list;
  for (int i = 0; i < 1000; ++i) from = from->next;
  Line* to = from;
  for (int i = 0; i < 999; ++i) to = to->next;
  from->prev->next = to->next;
  to->next->prev = from->prev;
  from->prev = nullptr;
  to->next = nullptr;
  // A new text, a text taken over and grown as the editor grows it, a line
  // deleted, one made alone among them.
  SetLineText(from, "replaced");
  Line* grown = from->next;
  OwnLineText(grown);
  grown->txt = static_cast<char*>(mem_realloc(grown->txt, 200, __FILE__, __LINE__));
  std::strcat(grown->txt, " and more text behind it");
  DeleteLine(grown->next);
  AddLine(grown, "made alone");
  ResetMsg(m);
  EXPECT_EQ(CountLines(from), 1000u);
  EXPECT_STREQ(from->txt, "replaced");
  EXPECT_STREQ(grown->txt, "line 1001 of a text long enough to need more than one block and more text behind it");
  EXPECT_STREQ(grown->next->txt, "made alone");
  EXPECT_STREQ(grown->next->next->txt, "line 1003 of a text long enough to need more than one block");
  EXPECT_STREQ(LastLine(from)->txt, "line 1999 of a text long enough to need more than one block");
  FreeLines(from);
  EXPECT_EQ(mem_live_count(), live);
}

}  // namespace
