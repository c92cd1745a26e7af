// The reader's commands on the view and on the current message: the
// margin, the goto prompt, the view toggles, the twit mode, marks and the
// bookmark, and the attribute change that saves only the header.
#include <gtest/gtest.h>

#include <filesystem>

#include "message/text_formatter.h"
#include "reader/attribute_keys.h"
#include "reader/message_commands.h"
#include "reader/pick_lists.h"
#include "reader/reader_commands.h"
#include "tests/reader/commands/command_site.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;
using ktr_test::snap_shows;
using ktr_test::snaps;

class ViewCommands : public CommandSite {
 protected:
  // A JAM area of ten messages; message 3 has a hidden line and a kludge.
  void ten_messages() {
    start("AREA TEN.AREA \"Ten\" J " + base("ten") + "\n");
    std::vector<SiteMessage> list(10);
    for (int i = 0; i < 10; ++i) list[i].subject = "Message " + std::to_string(i + 1);
    list[2].text = "\001MSGID: 2:250/2 12345678\r\001SOMETHING: hidden\rBody\r";
    numbers = save("TEN.AREA", list);
    enter("TEN.AREA", 5);
  }
  std::vector<uint32_t> numbers;
};

TEST_F(ViewCommands, TheMarginGoesDownToAThirdOfTheScreenAndUpToItsWidth) {
  ten_messages();
  CFG->display_margin_now = 27;
  DecMargin();
  EXPECT_EQ(CFG->display_margin_now, 26);
  EXPECT_EQ(reader_flags.redisplay, 0) << "a changed margin reloads the message";
  DecMargin();
  EXPECT_EQ(CFG->display_margin_now, 26);
  EXPECT_EQ(reader_flags.redisplay, 1);
  reader_flags.redisplay = 0;
  CFG->display_margin_now = 79;
  IncMargin();
  EXPECT_EQ(CFG->display_margin_now, 80);
  IncMargin();
  EXPECT_EQ(CFG->display_margin_now, 80);
  EXPECT_EQ(reader_flags.redisplay, 1);
  // The reader formats at the margin less the scroll-bar column.
  CFG->display_margin_now = 26;
  EXPECT_EQ(DisplayWidth(), 25);
  ToggleScrollBar();
  EXPECT_EQ(DisplayWidth(), 26);
}

TEST_F(ViewCommands, GotoTargetsCountFromTheEndAndLookUpRealNumbers) {
  ten_messages();
  struct Case {
    const char* typed;
    bool real;
    uint32_t expect;
  } cases[] = {
      {"-1", false, 9}, {"0", false, 0}, {"11", false, 0}, {"-10", false, 0}, {"-9", false, 1},
      {"10", false, 10}, {"", false, 0}, {"x", false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GotoTarget(c.typed, 10, c.real), c.expect) << c.typed;
  // With real numbers a number is looked up; one not in the area moves nothing.
  AA->msgnos.del(numbers[3]);
  EXPECT_EQ(GotoTarget(std::to_string(numbers[5]).c_str(), 9, true), 5u);
  EXPECT_EQ(GotoTarget(std::to_string(numbers[3]).c_str(), 9, true), 0u);
}

TEST_F(ViewCommands, TheGotoPromptReadsANumberOnTheHeaderRow) {
  ten_messages();
  // A typed digit starts the input; Enter, typed after it, takes it.
  reader_flags.last_cmd = '3';
  platform::console().push_input("\r");
  GotoMsgNo();
  EXPECT_EQ(AA->driver->lastread_index, 3u);
  EXPECT_EQ(reader_flags.redisplay, 0);
  // The goto command, "-1" and Enter: the last message but one.
  reader_flags.last_cmd = CMD_READER_GOTO_MSGNO;
  keys({ktr_test::kSnapKey, '-', '1', KEY_ENTER});
  GotoMsgNo();
  EXPECT_EQ(AA->driver->lastread_index, 9u);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(snaps()[0][1].substr(0, 19), " Msg  :       of 10");
  // Esc moves nothing.
  reader_flags.last_cmd = CMD_READER_GOTO_MSGNO;
  keys({'7', KEY_ESC});
  GotoMsgNo();
  EXPECT_EQ(AA->driver->lastread_index, 9u);
  EXPECT_EQ(reader_flags.redisplay, 1);
}

TEST_F(ViewCommands, ThePromptShowsReplyLinksAndItsWindowStaysOnTheScreen) {
  start("AREA LINKS \"Links\" J " + base("links") + "\n");
  std::vector<SiteMessage> list(33);
  const std::vector<uint32_t> n = save("LINKS", list);
  enter("LINKS", 1);
  // Message 1 replies to a number not in the area (left out) and has 30
  // replies, then a next reply.
  msg.reply_to = 9999;
  for (int i = 0; i < 30; ++i) msg.replies[i] = n[static_cast<size_t>(i + 1)];
  msg.reply_next = n[32];
  const std::string prompt = GotoPromptText(msg);
  EXPECT_EQ(prompt.substr(0, 27), " Msg  :       of 33 +2 3 4 ");
  EXPECT_EQ(prompt.substr(prompt.size() - 7), " 31 *33");
  EXPECT_EQ(prompt.find(" -"), std::string::npos);
  EXPECT_GT(prompt.size(), 80u);
  // Lister-style: its own window, as wide as the prompt but clipped.
  goto_prompt_window = 1;
  reader_flags.last_cmd = CMD_READER_GOTO_MSGNO;
  keys({ktr_test::kSnapKey, '2', KEY_ENTER});
  GotoMsgNo();
  goto_prompt_window = 0;
  EXPECT_EQ(AA->driver->lastread_index, 2u);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snaps()[0][0].find(" Enter msgno "), std::string::npos) << snaps()[0][0];
  EXPECT_EQ(snaps()[0][1].substr(1, 19), " Msg  :       of 33");
}

TEST_F(ViewCommands, ViewTogglesInvertTheirSettingsAndRebuildTheLines) {
  ten_messages();
  show(3);
  AreaSettings& s = *SettingsOf(*AA);
  struct Case {
    void (*toggle)();
    int hidden, kludges, quotes;  // before
    int want_hidden, want_kludges, want_quotes;
  } cases[] = {
      {ToggleHiddenKludges, 1, 0, 1, 0, 1, 1},
      {ToggleHidden, 0, 0, 1, 1, 0, 1},
      {ToggleKludges, 0, 0, 1, 0, 1, 1},
      {ToggleQuotes, 0, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    s.viewhidden = c.hidden;
    s.viewkludge = c.kludges;
    s.viewquote = c.quotes;
    BuildLineIndex(msg, s.viewhidden, s.viewkludge, s.viewquote);
    reader_flags.body_top = 5;
    reader_flags.redisplay = 0;
    c.toggle();
    EXPECT_EQ(s.viewhidden, c.want_hidden);
    EXPECT_EQ(s.viewkludge, c.want_kludges);
    EXPECT_EQ(s.viewquote, c.want_quotes);
    EXPECT_EQ(reader_flags.body_top, 0);
    EXPECT_EQ(reader_flags.redisplay, 1);
  }
  // What the index holds follows: hidden and kludges shown.
  s.viewhidden = 0;
  s.viewkludge = 0;
  ToggleHiddenKludges();
  bool hidden = false, msgid = false;
  for (int i = 0; i < msg.line_count; ++i) {
    const std::string t = msg.line_index[i]->txt;
    hidden |= t.find("SOMETHING: hidden") != std::string::npos;
    msgid |= t.find("MSGID") != std::string::npos;
  }
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(msgid);
}

TEST_F(ViewCommands, TheTwitModeCyclesAndSaysWhatItDoes) {
  ten_messages();
  AreaSettings& s = *SettingsOf(*AA);
  struct Case {
    int from, to;
    const char* text;
  } cases[] = {
      {1, 2, " Twit Msgs Blanked "},
      {2, 3, " Twit Msgs Skipped "},
      {3, 4, " Twit Msgs Ignored and Skipped "},
      {4, 1, " Twit Msgs Displayed "},
      {5, 5, nullptr},
  };
  for (const Case& c : cases) {
    snaps().clear();
    s.twitmode = c.from;
    CFG->twit_mode = 0;
    keys({ktr_test::kSnapKey, 'x'});
    CycleTwitMode();
    kbd_clear_stuffed();
    EXPECT_EQ(s.twitmode, c.to);
    EXPECT_EQ(CFG->twit_mode, c.to);
    if (c.text) {
      EXPECT_TRUE(snap_shows(0, c.text)) << c.text;
    } else {
      EXPECT_TRUE(snaps().empty());
    }
  }
}

TEST_F(ViewCommands, MarksBookmarkHexDumpAndRealNumbers) {
  ten_messages();
  const uint32_t n = msg.msgno;
  ToggleMark();
  EXPECT_EQ(AA->marks.index_of(n), 1u);
  ToggleMark();
  EXPECT_EQ(AA->marks.count(), 0u);
  AA->bookmark = 0;
  ToggleBookmark();
  EXPECT_EQ(AA->bookmark, n);
  ToggleBookmark();
  EXPECT_EQ(AA->bookmark, 0u);
  ToggleHexDump();
  EXPECT_TRUE(AA->driver->default_attr.word[1] & ATTR1_HEX);
  ToggleHexDump();
  EXPECT_FALSE(AA->driver->default_attr.word[1] & ATTR1_HEX);
  ToggleRealMsgno();
  EXPECT_EQ(CFG->real_msg_numbers, 1);
  EXPECT_EQ(GotoPromptText(msg).substr(0, 8), " Msg# : ");
}

TEST_F(ViewCommands, Rot13TwiceGivesTheTextBack) {
  ten_messages();
  show(3);
  auto shown = [this] {
    std::string t;
    for (int i = 0; i < msg.line_count; ++i) t += std::string(msg.line_index[i]->txt) + "\n";
    return t;
  };
  const std::string before = shown();
  ToggleRot13();
  EXPECT_TRUE(msg.attr.word[1] & ATTR1_ROT);
  ASSERT_NE(shown(), before);
  EXPECT_EQ(shown().find("Body"), std::string::npos);
  ToggleRot13();
  EXPECT_FALSE(msg.attr.word[1] & ATTR1_ROT);
  EXPECT_EQ(shown(), before);
}

// The attribute editor changes the attributes: only the header is written,
// whatever the shown text looks like.
void set_private(ReaderMsg& m) { m.attr.word[0] |= ATTR_PVT; }

TEST_F(ViewCommands, ChangedAttributesSaveTheHeaderAndKeepTheStoredText) {
  for (const char* kind : {"J", "S"}) {
    SCOPED_TRACE(kind);
    const std::string where = std::string(kind) == "J" ? base("latin") : site.path("latin_msg");
    if (std::string(kind) == "S") std::filesystem::create_directories(where);
    start("AREA LATIN \"Latin\" " + std::string(kind) + " " + where + "\n");
    // A long paragraph the view wraps, Latin-1 bytes it translates.
    SiteMessage m;
    m.text = "\001CHRS: LATIN-1 2\rCaf\xe9 " + std::string(200, 'w') + " end of a long line\r\xe0 la carte\r";
    save("LATIN", {m});
    enter("LATIN");
    const std::string stored_text = std::string(kind) == "J" ? site.read_bytes_of("latin.jdt") : "";
    // The text shown is ROT13'd first.
    ToggleRot13();
    message_attribute_editor = set_private;
    ChangeMsgAttrs();
    message_attribute_editor = ChangeAttrsCmd;
    ReaderMsg back;
    ASSERT_EQ(AreaLoadHdr(*AA, back, msg.msgno), 1);
    EXPECT_TRUE(back.attr.word[0] & ATTR_PVT);
    ResetMsg(back);
    ASSERT_TRUE(AreaLoadMsg(*AA, back, msg.msgno, -1, LOAD_TEXT_ONLY));
    EXPECT_EQ(std::string(back.text), m.text);
    ResetMsg(back);
    if (!stored_text.empty()) {
      EXPECT_EQ(site.read_bytes_of("latin.jdt"), stored_text);
    }
    // Nothing changed: nothing is written.
    const std::string now = std::string(kind) == "J" ? site.read_bytes_of("latin.jhr") : "";
    kbd_stuff(0x011B);
    ChangeMsgAttrs();
    if (!now.empty()) {
      EXPECT_EQ(site.read_bytes_of("latin.jhr"), now);
    }
    EXPECT_EQ(reader_flags.redisplay, 1);
    TearDown();
    SetUp();
  }
}

// The hex dump's reload before the attribute editor finds the message gone
// (another program deleted it): no attributes are asked for or written, and
// the reader loads what stands at the place now.
bool g_editor_ran = false;
void note_editor(ReaderMsg& m) {
  g_editor_ran = true;
  m.attr.word[0] |= ATTR_PVT;
}

TEST_F(ViewCommands, AttributesOfAMessageGoneMeanwhileAreNotWritten) {
  const std::string where = site.path("gone_msg");
  std::filesystem::create_directories(where);
  start("AREA GONE \"Gone\" S " + where + "\n");
  const std::vector<uint32_t> saved = save("GONE", std::vector<SiteMessage>(2));
  enter("GONE");
  AA->driver->default_attr.word[1] |= ATTR1_HEX;
  const std::string file = where + "/" + std::to_string(msg.msgno) + ".msg";
  ASSERT_TRUE(std::filesystem::remove(file));
  g_editor_ran = false;
  message_attribute_editor = note_editor;
  ChangeMsgAttrs();
  message_attribute_editor = ChangeAttrsCmd;
  EXPECT_FALSE(g_editor_ran);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(reader_flags.redisplay, 0);
}

}  // namespace
