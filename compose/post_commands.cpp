#include "compose/post_commands.h"

#include "compose/file_request.h"
#include "compose/posting.h"
#include "compose/templates.h"
#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "reader/message_commands.h"
#include "reader/reader_state.h"
#include "reader/writing_entries.h"
#include "services/prompts.h"

bool answering_elsewhere = false;

namespace {

bool area_empty() { return !AA || AA->msgnos.count() == 0; }

void hex_dump_off() {
  if (AA) AA->driver->default_attr.word[1] &= ~ATTR1_HEX;
}

// The reader's own area: where replies link and originals may be deleted.
// An answer that a command sends into another area (the answer in an area,
// a file request) keeps the area the reader stands in.
void note_reader_area() {
  if (AA && !AnsweringInArea() && !answering_elsewhere) reader_area_id = AA->driver->area_id;
}

// A read-only area writes only after the user agrees.
bool may_write() {
  if (!AA || !(AA->driver->default_attr.word[1] & ATTR1_RO)) return true;
  KMnu menu;
  return AskReadOnly(menu) == 1;
}

// A reply whose original names its area (its AREA line) is written there
// when the area's settings say so, through the answer in another area: it
// asks before taking private mail or netmail into that area, and while it
// writes, the answer it runs follows no AREA line again.
bool reply_in_named_area(ReaderMsg& current, int32_t mode) {
  if (AnsweringInArea() || answering_elsewhere) return false;
  if (!AA || !SettingsOf(*AA) || !SettingsOf(*AA)->fwddirect || !current.area_echoid) return false;
  Area* target = AREAS.area_by_echoid(current.area_echoid);
  if (!target || target == AA) return false;
  AnswerInArea(mode == MAKEMSG_COMMENT, true);
  return true;
}

void answer(ReaderMsg& current, int32_t mode) {
  if (reply_in_named_area(current, mode)) return;
  // Another area that takes the answer may be empty.
  const bool elsewhere = AnsweringInArea() || answering_elsewhere;
  if (area_empty() && !elsewhere) return;
  note_reader_area();
  hex_dump_off();
  if (!may_write()) return;
  MakeMsg(mode, current);
}

bool is_own_message(const ReaderMsg& msg) {
  if (!CFG) return false;
  const char* sender = msg.realfrom[0] ? msg.realfrom : msg.from_name;
  const bool netmail = AA && (AA->driver->area_kind & AREA_NET);
  for (const UserNameEntry& u : CFG->usernames) {
    if (!ftn_addr::match(msg.orig, u.addr) || !CfgEqualNoCase(u.name.c_str(), sender)) continue;
    if (u.addr.net == FTN_ANY && msg.orig.net != 0 && netmail) {
      bool ours = false;
      for (const AkaEntry& a : CFG->aka)
        if (ftn_addr::match(msg.orig, a.addr)) ours = true;
      if (!ours) continue;
    }
    return true;
  }
  return false;
}

// After posting the reader loads its message again from the top of its
// body.
void after_posting() {
  reader_flags.redisplay = 0;
  reader_flags.body_top = 0;
}

void new_msg(ReaderMsg& current) {
  if (!AA) return;
  note_reader_area();
  hex_dump_off();
  if (!may_write()) return;
  MakeMsg(MAKEMSG_NEW, current);
}

void change_msg(ReaderMsg& current) {
  if (area_empty()) return;
  note_reader_area();
  if (AA->driver->default_attr.word[1] & ATTR1_HEX) {
    hex_dump_off();
    LoadMessage(current, DisplayWidth());
  }
  if (!is_own_message(current)) {
    KMnu menu;
    if (!AskChangeMsg(menu, LangText(LANG_NOT_FROM_YOU_NOTICE))) return;
  }
  const uint32_t w = current.attr.word[0];
  if ((w & ATTR_LOC) && !(AA->driver->area_kind & AREA_LOCAL) && ((w & ATTR_SNT) || !(w & ATTR_UNS))) {
    KMnu menu;
    if (!AskChangeMsg(menu, LangText(LANG_ALREADY_SENT_WARNING))) return;
  }
  MakeMsg(MAKEMSG_CHANGE, current);
}

// The reader's message, or a scratch one when the reader holds none.
template <class F>
void with_current(F run) {
  if (reader_msg) {
    run(*reader_msg);
  } else {
    ReaderMsg none;
    run(none);
  }
  after_posting();
}

}  // namespace

void NewMsg() { with_current(new_msg); }
void ReplyMsg() { with_current([](ReaderMsg& m) { answer(m, MAKEMSG_REPLY); }); }
void QuoteMsg() { with_current([](ReaderMsg& m) { answer(m, MAKEMSG_QUOTE); }); }
void CommentMsg() { with_current([](ReaderMsg& m) { answer(m, MAKEMSG_COMMENT); }); }
void ChangeMsg() { with_current(change_msg); }

void InstallWritingEntries() {
  WritingEntries& e = writing_entries();
  e.change_msg = ChangeMsg;
  e.new_msg = NewMsg;
  e.reply_msg = ReplyMsg;
  e.quote_msg = QuoteMsg;
  e.comment_msg = CommentMsg;
  e.make_msg = MakeMsg;
  e.expand_tokens = ExpandTokens;
  e.load_msg_text_file = LoadMsgTextFile;
  e.expand_template = ExpandTemplate;
  e.build_raw_text = BuildRawMsgText;
  e.file_request = MakeFileRequest;
}
