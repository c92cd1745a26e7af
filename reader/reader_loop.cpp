/*
 * Runs the reading session from the start-up scan to the exit sound. Reader chooses the first area
 * and then calls enter_area for one area after another; that calls show_message, which loads a
 * message, paints it and takes commands through GetCmdCode and DispatchReaderCommand. Commands
 * steer these nested loops through reader_flags: redisplay shows the loaded message again,
 * area_change leaves the area and quit ends the session. A resize is noticed while waiting for a
 * key, and its reading place is kept until the message has been loaded at the new width.
 */
#include "reader/reader_loop.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/lang_text.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/mem_alloc.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/body_colours.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "message/twit_filter.h"
#include "reader/area_commands.h"
#include "reader/main_menu.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/packet_entries.h"
#include "reader/pick_lists.h"
#include "reader/reader_commands.h"
#include "reader/reader_navigation.h"
#include "reader/reader_state.h"
#include "reader/writing_entries.h"
#include "services/event_sounds.h"
#include "services/globals.h"
#include "services/idle_handler.h"
#include "services/main_windows.h"
#include "services/options.h"
#include "services/screen_widths.h"
#include "services/status_line.h"

using namespace line_type;

namespace {

constexpr int32_t kHelpReader = 3000;
constexpr uint32_t kFromUser = 0x40;  // word 1: the message is from the user

// A resize was laid out; the repaint that follows reloads the message at
// the new width.
bool g_resized = false;

// Where the reader stood in the text when the screen was resized: the
// paragraph of the top line (counted in the visible lines) and how far into
// that paragraph the line starts. The text is formatted again at the new
// width, so the line's number does not carry over; its place in the text
// does.
struct ReadingPlace {
  bool kept = false;
  int32_t paragraph = 0;
  size_t offset = 0;
} g_place;

size_t text_length(const Line* l) { return l && l->txt ? std::strlen(l->txt) : 0; }

// LINE_WRAP marks a line whose paragraph goes on in the next one, so a line without it ends a
// paragraph. With lengths 30 (wrapped), 20, 40 (wrapped), 10 and top 3, the place is paragraph 1,
// offset 40.
ReadingPlace place_of(const ReaderMsg& msg, int32_t top) {
  ReadingPlace p;
  p.kept = true;
  for (int32_t i = 0; i < top && i < msg.line_count && msg.line_index; ++i) {
    const Line* l = msg.line_index[i];
    if (l->type & LINE_WRAP) {
      p.offset += text_length(l);
    } else {
      ++p.paragraph;
      p.offset = 0;
    }
  }
  return p;
}

int32_t top_of(const ReaderMsg& msg, const ReadingPlace& p) {
  int32_t paragraph = 0;
  size_t offset = 0;
  for (int32_t i = 0; i < msg.line_count && msg.line_index; ++i) {
    if (paragraph == p.paragraph) {
      const size_t n = text_length(msg.line_index[i]);
      // The paragraph's last line is taken even when the offset lies beyond it. This also finds an
      // empty paragraph, where 0 + 0 is not greater than 0.
      if (offset + n > p.offset || !(msg.line_index[i]->type & LINE_WRAP)) return i;
      offset += n;
      continue;
    }
    if (!(msg.line_index[i]->type & LINE_WRAP)) ++paragraph;
  }
  // The text now has fewer paragraphs than the kept place: use the last line, or 0 when there are
  // no lines.
  return msg.line_count > 0 ? msg.line_count - 1 : 0;
}

// A colour of -1 means that none is set, so the fallback takes its place.
int32_t colour_or(int32_t c, int32_t fallback) { return c == -1 ? fallback : c; }

// The screen size the reader's windows were laid out for, and whether they
// opened then (on a screen too small they do not).
int32_t g_laid_rows = 0, g_laid_cols = 0;
// Kept so that a screen too small for the windows is not reported as changed at every key wait:
// windows that never opened cannot have been closed by another screen.
bool g_laid_open = false;

// Whether the reader's windows no longer fit the screen: the terminal was
// resized since they were laid out (perhaps while another screen, the area
// list, was up and laid itself out again, closing the windows below it).
bool screen_size_changed() {
  kvid.refresh_state();
  // Before the views are first opened there is no layout to compare with.
  if (!header_view.open_flag) return false;
  return kvid.screen_rows != g_laid_rows || kvid.screen_cols != g_laid_cols || (g_laid_open && !header_view.is_open());
}

// Everything the reader shows, again at the screen's new size: the status
// line and the background (whose windows start-up opened) and both views.
void lay_out_again() {
  // The status text is saved across the reopening of the main windows, so that PaintStatusLine can
  // show the same text again. The margins and columns are resolved before the views open, because
  // they depend on the new screen size.
  char text[sizeof status_text];
  std::memcpy(text, status_text, sizeof text);
  CloseReaderViews();
  win_close_all();
  OpenMainWindows();
  std::memcpy(status_text, text, sizeof text);
  ResolveScreenMargins();
  ResolveHeaderColumns();
  OpenReaderViews();
  PaintStatusLine();
  g_resized = true;
}

// The body window blanked, with the twit notice on its second row.
void show_twit_notice(int twit, int to_twit, int subject_twit) {
  const char* notice;
  // The action comes first: skipping and killing have their own texts whatever matched. Otherwise
  // a match on the addressee goes before one on the subject, and what is left is a match on the
  // sender.
  if (twit == TWIT_SKIP)
    notice = LangText(LANG_TWIT_SKIPPING);
  else if (twit == TWIT_KILL)
    notice = "Killing Twit Message...";
  else if (to_twit)
    notice = "Message to Twit - Press <Home> to read.";
  else if (subject_twit)
    notice = "Message with Twit subject - Press <Home> to read.";
  else
    notice = LangText(LANG_TWIT_FROM_NOTICE);
  const int32_t rows = body_view.window.interior_rows();
  // The blanking has to come before the notice, because it paints the notice's row as well.
  for (int32_t r = 0; r < rows; ++r) body_view.paint_line(r, nullptr);
  body_view.window.print(1, 0, colour_or(BodyColour(SLOT_QUOTE), body_view.window_colour), notice);
}

// The twit filter's skip: the command that passes the message over in the
// direction of the last move, unless the reader stands at that end or a
// key already waits.
void skip_twit(const ReaderFlags& flags, const ReaderMsg& msg) {
  const uint32_t position = AA->driver->lastread_index, count = AA->msgnos.count();
  if (kkbd.queue_head) return;
  // Positions count from 1, so the last message has position == count and gets no command; it
  // stays blanked on the screen.
  if (flags.direction == 1 && position < count) {
    const CmdCode prev = flags.prev_cmd;
    // When the user was following replies, the skip goes on along the thread. If the twit has no
    // reply to go to, it beeps and turns back to the message this one answers.
    if (prev == CMD_READER_PICK_REPLY || prev == CMD_READER_FIRST_REPLY || prev == CMD_READER_NEXT_REPLY) {
      if (FindReplyLink(msg)) {
        kbd_stuff(CMD_READER_PICK_REPLY);
      } else {
        ErrorBeep();
        kbd_stuff(CMD_READER_REPLY_TO);
      }
    } else {
      kbd_stuff(CMD_READER_NEXT_MSG);
    }
  } else if (flags.direction == -1 && position > 1) {
    if (flags.prev_cmd == CMD_READER_REPLY_TO) {
      // The same in the other direction: the original must be named and also be in this area's
      // list, where index_of gives 0 for a number it does not hold. Otherwise the skip turns back
      // to the replies.
      if (msg.reply_to && AA->msgnos.index_of(msg.reply_to)) {
        kbd_stuff(CMD_READER_REPLY_TO);
      } else {
        ErrorBeep();
        kbd_stuff(CMD_READER_PICK_REPLY);
      }
    } else {
      kbd_stuff(CMD_READER_PREV_MSG);
    }
  }
}

void play_message_sounds(const ReaderMsg& msg) {
  // Setting 2 plays the sound for any non-zero to_you, setting 1 only for the value 2. to_you is
  // cleared here, so a redisplay of the same message does not announce it again. The local-message
  // sound below is separate and may follow either of the others.
  if (to_you) {
    if (CFG->sound_to_you == 2 || (CFG->sound_to_you == 1 && to_you == 2)) PlayEventSound(kEventMsgToYou);
    to_you = 0;
  } else if (msg.attr.word[1] & kFromUser) {
    PlayEventSound(kEventMsgByYou);
  }
  if ((msg.attr.word[0] & ATTR_LOC) && CFG->sound_local) PlayEventSound(kEventMsgIsLocal);
}

// One message: loaded once, then shown and its commands dispatched until
// one of them moves away.
void show_message(ReaderFlags& flags, ReaderMsg& msg) {
  help_set(kHelpReader);
  Area& area = *AA;
  // A newly loaded message starts at its first line, except with ATTR1_HEX set in the area, where
  // the top line is carried over from the message before.
  if (!(area.driver->default_attr.word[1] & ATTR1_HEX)) flags.body_top = 0;
  // Index 0 means no message; in an area that has messages the first one is shown instead.
  if (area.msgnos.count() && area.driver->lastread_index == 0) area.driver->lastread_index = 1;
  LoadMessage(msg, DisplayWidth());
  // After a resize the kept place replaces the top line just reset. It is used once, so the next
  // message starts at its top again.
  if (g_place.kept) {
    flags.body_top = top_of(msg, g_place);
    g_place.kept = false;
  }
  // Each turn shows the message already loaded. Both flags are cleared before the command runs, so
  // a command that wants the same message again must set redisplay; one that leaves it 0 ends the
  // loop, and the next call loads afresh.
  do {
    header_view.set_msg(AA, &msg);
    header_view.paint();
    ShowReaderStatus();
    flags.area_change = 0;
    flags.redisplay = 0;
    // The position is looked up from the number of the loaded message, so it stays right when the
    // list or the message has changed since the load.
    AA->driver->lastread_index = AA->msgnos.index_of(msg.msgno);
    AA->update_unread();
    int to_twit = 0, subject_twit = 0;
    int twit = CheckTwit(msg, &to_twit, &subject_twit);
    if (twit) PlayEventSound(kEventTwitFound);
    if (twit == TWIT_SKIP) skip_twit(flags, msg);
    // The view gets the message even when it stays blanked, because Home or End in GetCmdCode
    // shows it through this same view.
    body_view.set_msg(AA, &msg, flags.body_top);
    if (twit >= TWIT_BLANK)
      show_twit_notice(twit, to_twit, subject_twit);
    else
      body_view.paint();
    play_message_sounds(msg);
    CmdCode command;
    if (twit == TWIT_KILL) {
      // The break leaves the loop whatever redisplay says, since the loaded message is no longer
      // the one to show.
      if (TwitDeleteMsg(msg)) break;
      // Neither deleted nor passed over (the last of the area): it stays
      // blanked, and the keys work on it.
      twit = TWIT_BLANK;
    }
    // The skip takes its command through the body-view key getter too: at
    // either end of the area the blanked message stays, and Home shows it.
    command = GetCmdCode(twit);
    // The user may have scrolled in GetCmdCode. Keeping the top line lets a redisplay continue
    // there; the search commands can still overwrite it during the dispatch.
    flags.body_top = body_view.top_index;
    // The receipt is handled once, after the user's next command is known and before it is carried
    // out, while this message is still the current one.
    if (receipt_pending) {
      ConfirmReceipt();
      receipt_pending = 0;
    }
    // Stored before the dispatch, so that skip_twit can see, at the next message, which command
    // led there.
    flags.prev_cmd = command;
    DispatchReaderCommand(command);
  } while (flags.redisplay && !kkbd.quit);
}

void enter_area(ReaderFlags& flags, ReaderMsg& msg) {
  // AA is still the area being left, so its marked and personal reading modes end here. This must
  // come before set_current_id.
  if (AA) AA->flags &= static_cast<uint8_t>(~(AREA_FLAG_READ_MARKED | AREA_FLAG_PERSONAL));
  flags.direction = 1;
  // An id that is not in the area list leaves nothing to read and ends the session.
  if (AREAS.set_current_id(current_area_id) < 0) {
    flags.quit = 1;
    return;
  }
  reader_area_id = current_area_id;
  Area& area = *AA;
  if (!AreaOpen(area)) {
    // A base that cannot be opened is no place to read: the user is told
    // why and picks another area; the program goes on.
    ShowAreaUnusable(area);
    // After the return, Reader's loop calls this function again with whatever current_area_id then
    // holds, unless quit was set.
    ChangeArea();
    return;
  }
  AreaResolveSettings(area, RESOLVE_PLAIN);
  if (const AreaSettings* s = SettingsOf(area); s && s->play.kind) PlaySoundAction(s->play);
  // The starting position. It is the area's bookmark; it goes into no list
  // of the area (the export list belongs to the packet exports).
  if (area.pm.count() > 0) {
    area.bookmark = area.msgnos.at(area.driver->lastread_index);
    // No message of this area has been loaded yet, so the number is set by hand before the reading
    // mode is switched.
    msg.msgno = area.bookmark;
    ToggleReadMode();
  } else {
    // The last-read message has been seen, so reading can start one further on. Index 0 has to
    // step in any case, because positions count from 1.
    if (CFG->start_after_lastread || area.driver->lastread_index == 0) StepMsg(+1);
    area.bookmark = area.msgnos.at(area.driver->lastread_index);
  }
  // The command that left the previous area may have left this flag set; without the reset the
  // loop below would not run at all.
  flags.area_change = 0;
  while (!kkbd.quit && !flags.area_change) show_message(flags, msg);
  // A command may have changed AA or closed the base already, so the close is for the area now
  // current and only while it is still held open.
  if (AA && AA->driver->refcount > 0) AreaClose(*AA);
}

}  // namespace

// Places both views by the present screen size and records that size for screen_size_changed. The
// header takes rows 0 to 5 and the body starts at row 6. On a 25-row screen the body is 18 rows
// high, rows 6 to 23, which leaves row 24 free below it.
void OpenReaderViews() {
  const int32_t* h = &CFG->colours[COLOUR_HEADER];
  header_view.row = 0;
  header_view.col = 0;
  header_view.width = kvid.screen_cols;
  header_view.height = 6;
  header_view.border_colour = h[SLOT_BORDER];
  header_view.window_colour = h[SLOT_WINDOW];
  header_view.title_colour = h[SLOT_TITLE];
  header_view.highlight_colour = h[SLOT_HIGHLIGHT];
  header_view.from_colour = h[SLOT_FROM];
  header_view.to_colour = h[SLOT_TO];
  header_view.subject_colour = h[SLOT_SUBJECT];
  header_view.open();
  const int32_t* b = &CFG->colours[COLOUR_BODY];
  body_view.row = 6;
  body_view.col = 0;
  body_view.width = kvid.screen_cols;
  body_view.height = kvid.screen_rows - 7;
  body_view.border_colour = b[SLOT_BORDER];
  body_view.window_colour = b[SLOT_WINDOW];
  body_view.scroll_bar_colour = b[SLOT_SCROLL_BAR];
  body_view.highlight_colour = b[SLOT_HIGHLIGHT];
  body_view.open();
  // Recorded even when the windows did not open, so that the same small screen is not laid out
  // again and again.
  g_laid_rows = kvid.screen_rows;
  g_laid_cols = kvid.screen_cols;
  g_laid_open = header_view.is_open();
}

void CloseReaderViews() {
  body_view.close();
  header_view.close();
}

void ShowReaderStatus() {
  if (!AA) return;
  const Area& a = *AA;
  const AreaSettings& s = CurrentSettings();
  const char* twit = "";
  switch (s.twitmode) {
    case 4: twit = "Ti"; break;
    case 3: twit = "Ts"; break;
    case 2: twit = "Tb"; break;
    case 5: twit = "Tk"; break;
    default: break;
  }
  // With hidden lines and kludges shown and twit mode 3 this gives "HKTs", put in brackets after
  // the status text.
  const std::string flags = std::string(s.viewhidden ? "H" : "") + (s.viewkludge ? "K" : "") + twit;
  const bool marked = (a.flags & (AREA_FLAG_READ_MARKED | AREA_FLAG_PERSONAL)) != 0;
  std::string format = std::string(LangText(marked ? LANG_STATUS_READ_MARKED : LANG_STATUS_READ_ALL)) + " [" + flags + "]";
  uint32_t place, total;
  if (marked) {
    // The personal list wins when both flags are set. The place is then the message's position
    // within that list, or 0 when no message is loaded.
    const KTag& list = (a.flags & AREA_FLAG_PERSONAL) ? a.pm : a.marks;
    place = reader_msg ? list.index_of(reader_msg->msgno) : 0;
    total = list.count();
  } else {
    place = a.driver->lastread_index;
    total = a.msgnos.count();
  }
  // The translated text serves as the format for the three numbers. Place 3 of 10 leaves 7; the
  // comparison keeps the unsigned difference from wrapping when the place lies beyond the total.
  SetStatusLinef(format.c_str(), place, total, total > place ? total - place : 0);
}

// Waits for a key and gives the command bound to it. The screen size is checked before each read,
// so a resize is answered ahead of the next key. It comes back as a repaint command, because the
// message has to be loaded again by show_message and not here.
CmdCode GetKeyCmd() {
  for (;;) {
    if (screen_size_changed()) {
      // The top line is worth keeping only if the body view shows the reader's own message. It
      // must be read before lay_out_again closes the views.
      if (reader_msg && body_view.is_open() && body_view.msg == reader_msg)
        g_place = place_of(*reader_msg, body_view.top_index);
      lay_out_again();
      reader_flags.last_cmd = CMD_READER_REPAINT;
      return reader_flags.last_cmd;
    }
    const kkey key = kbd_read(1);
    // Idle ticks never reach the caller: the idle work is done and the wait goes on, with the
    // screen size checked again.
    if (key == KKEY_IDLE_TICK || (key == KKEY_NONE && kbd_input_gone())) {
      HandleKeyIdle(CMD_READER_LEAVE);
      continue;
    }
    reader_flags.last_cmd = KeyCommand(ReaderKeys, key);
    return reader_flags.last_cmd;
  }
}

// Handles scrolling itself and returns only commands that need the dispatcher. While the message
// is blanked, line and page keys do nothing, and Home or End shows it. twit is a copy, so this
// lifts the blanking only until the next redisplay, when show_message checks the filter again.
CmdCode GetCmdCode(int twit) {
  for (;;) {
    const CmdCode command = GetKeyCmd();
    const bool blanked = twit >= TWIT_BLANK;
    switch (command) {
      case CMD_READER_PAGE_OR_NEXT:
        // Returned only when there is no further page or the message is blanked, which is why the
        // dispatcher can treat it as a plain step to the next message.
        if (blanked || !body_view.page_down_if_more()) return command;
        break;
      case CMD_READER_BODY_END:
        body_view.bottom();
        twit = TWIT_NONE;
        break;
      case CMD_READER_BODY_TOP:
        body_view.top(blanked ? 1 : 0);
        twit = TWIT_NONE;
        break;
      case CMD_READER_LINE_DOWN:
        if (!blanked) body_view.line_down();
        break;
      case CMD_READER_LINE_UP:
        if (!blanked) body_view.line_up();
        break;
      case CMD_READER_PAGE_DOWN:
        if (!blanked) body_view.page_down();
        break;
      case CMD_READER_PAGE_UP:
        if (!blanked) body_view.page_up();
        break;
      default:
        return command;
    }
  }
}

// Carries out one command; reader_msg must be set. A command that stays on the message sets
// redisplay here or in the function it calls, and one that leaves it 0 has the message loaded
// again. The cases guarded by has_messages only redisplay in an empty area.
void DispatchReaderCommand(CmdCode command) {
  ReaderMsg& msg = *reader_msg;
  const bool has_messages = AA && AA->msgnos.count() > 0;
  // A raw key holds the character in its low byte and the scan code in its high byte. 0x0635 is
  // '5' with scan code 0x06, within 0x02 to 0x0B, and starts a message number; a digit with
  // another scan code does not.
  const bool digit = command < KKEY_COMMAND_FIRST && (command & 0xFF) >= '0' && (command & 0xFF) <= '9' &&
                     (command >> 8) >= 0x02 && (command >> 8) <= 0x0B;
  if (digit || command == CMD_READER_GOTO_MSGNO) {
    GotoMsgNo();
    return;
  }
  // The 24 utility commands are consecutive, so the first gives number 1 and UTILITY1 + 23 gives
  // number 24.
  if (command >= CMD_READER_UTILITY1 && command <= CMD_READER_UTILITY1 + 23) {
    reader_flags.redisplay = RunExternUtil(msg, command - CMD_READER_UTILITY1 + 1);
    return;
  }
  KMnu menu;
  int32_t repaint = 0;
  switch (command) {
    case CMD_READER_ASK_QUIT: ConfirmQuit(); break;
    case CMD_READER_PICK_AKA: PickAka(); reader_flags.redisplay = 1; break;
    case CMD_READER_CHANGE_ATTRS: ChangeMsgAttrs(); break;
    case CMD_READER_CHANGE_MSG: RunWritingCommand(writing_entries().change_msg); break;
    case CMD_READER_PICK_ORIGIN: PickOrigin(); reader_flags.redisplay = 1; break;
    case CMD_READER_PICK_TEMPLATE: PickTemplate(); reader_flags.redisplay = 1; break;
    case CMD_READER_PICK_USERNAME: PickUserName(); reader_flags.redisplay = 1; break;
    case CMD_READER_COMMENT: RunWritingCommand(writing_entries().comment_msg); break;
    case CMD_READER_COPY_MOVE: CopyMsgsCmd(); break;
    case CMD_READER_NARROW_MARGIN: DecMargin(); break;
    case CMD_READER_DELETE:
      if (has_messages)
        DelMsgsCmd();
      else
        reader_flags.redisplay = 1;
      break;
    case CMD_READER_SHELL: Shell(); break;
    case CMD_READER_RENUMBER: AreaRenumber(); break;
    case CMD_READER_FILE_REQUEST: FileRequest(msg); break;
    case CMD_READER_SEARCH_TEXT:
      FindHeaderText(msg, &reader_flags.body_top, &repaint);
      reader_flags.redisplay = repaint;
      break;
    case CMD_READER_SEARCH_HEADER:
      FindHeader(msg, &reader_flags.body_top, &repaint);
      reader_flags.redisplay = repaint;
      break;
    case CMD_READER_GO_BOOKMARK: GotoBookmark(); break;
    case CMD_READER_FIRST_MSG: FirstMsg(); break;
    case CMD_READER_LAST_MSG: LastMsg(); break;
    case CMD_READER_NEXT_AREA: NextArea(); break;
    case CMD_READER_NEXT_MSG: NextMsg(); break;
    case CMD_READER_PREV_AREA: PrevArea(); break;
    case CMD_READER_PREV_MSG: PrevMsg(); break;
    case CMD_READER_PICK_REPLY: PickReply(); break;
    case CMD_READER_FIRST_REPLY: GotoFirstReply(); break;
    case CMD_READER_NEXT_REPLY: GotoNextReply(); break;
    case CMD_READER_REPLY_TO: GotoReplyTo(); break;
    case CMD_READER_WIDEN_MARGIN: IncMargin(); break;
    case CMD_READER_LOOKUP_DEST:
      LookupNodeInfo(msg, nullptr, 0);
      reader_flags.redisplay = 1;
      break;
    case CMD_READER_LOOKUP_ORIG:
      LookupNodeInfo(msg, nullptr, 1);
      reader_flags.redisplay = 1;
      break;
    case CMD_READER_MENU: {
      const int32_t chosen = MainMenu(menu);
      // The choice is put into the keyboard queue and comes back through GetKeyCmd like a typed
      // command; 1 and -1 queue nothing. The redisplay keeps the loop running so that it is read.
      if (chosen != 1 && chosen != -1) kbd_stuff(static_cast<kkey>(chosen));
      reader_flags.redisplay = 1;
      break;
    }
    case CMD_READER_USERLIST: MakeUserList(); break;
    case CMD_READER_MARK_MENU:
      if (has_messages)
        MarkMsgsCmd();
      else
        reader_flags.redisplay = 1;
      break;
    case CMD_READER_LISTER:
      if (has_messages)
        ListerCmd();
      else
        reader_flags.redisplay = 1;
      break;
    case CMD_READER_COMMENT_IN_AREA: CommentInArea(); break;
    case CMD_READER_QUOTE_IN_AREA: QuoteInArea(); break;
    case CMD_READER_PAGE_OR_NEXT: NextMsg(); break;
    case CMD_READER_AREA_LIST: ChangeArea(); break;
    case CMD_READER_NEW_MSG: RunWritingCommand(writing_entries().new_msg); break;
    case CMD_READER_LEAVE: LeaveReader(); break;
    case CMD_READER_QUOTE_BUFFER:
      if (has_messages) WriteQuoteBuffer(msg);
      reader_flags.redisplay = 1;
      break;
    case CMD_READER_QUOTE_REPLY: RunWritingCommand(writing_entries().quote_msg); break;
    case CMD_READER_REPLY: RunWritingCommand(writing_entries().reply_msg); break;
    case CMD_READER_STOP_SOUND:
      PlayEventSound(kEventStopSound);
      reader_flags.redisplay = 1;
      break;
    case CMD_READER_TOGGLE_BOOKMARK: ToggleBookmark(); break;
    case CMD_READER_TOGGLE_HEX: ToggleHexDump(); break;
    case CMD_READER_TOGGLE_HIDDEN: ToggleHidden(); break;
    case CMD_READER_TOGGLE_ALL_HIDDEN: ToggleHiddenKludges(); break;
    case CMD_READER_TOGGLE_KLUDGES: ToggleKludges(); break;
    case CMD_READER_TOGGLE_MARK: ToggleMark(); break;
    case CMD_READER_TOGGLE_MARKED_MODE: ToggleReadMode(); break;
    case CMD_READER_TOGGLE_SCROLLBAR: ToggleScrollBar(); break;
    case CMD_READER_TOGGLE_QUOTES: ToggleQuotes(); break;
    case CMD_READER_TOGGLE_REAL_NUMBERS: ToggleRealMsgno(); break;
    case CMD_READER_TOGGLE_ROT13: ToggleRot13(); break;
    case CMD_READER_NEXT_TWIT_MODE: CycleTwitMode(); break;
    case CMD_READER_TOUCH_NETSCAN:
      TouchNetscan(1);
      reader_flags.redisplay = 1;
      break;
    case CMD_READER_WRITE_MSG:
      if (has_messages)
        WriteMsgs(msg);
      else
        reader_flags.redisplay = 1;
      break;
    case CMD_READER_NOOP: reader_flags.redisplay = 1; break;
    case CMD_READER_PICK_TAGLINE: PickTagline(); reader_flags.redisplay = 1; break;
    case CMD_READER_UUDECODE: UUDecodeMsg(); break;
    case CMD_READER_PICK_CHARSET: PickXlatImport(); reader_flags.redisplay = 1; break;
    case CMD_READER_REPAINT:
      // After a resize the message is loaded again, at the new width.
      reader_flags.redisplay = g_resized ? 0 : 1;
      g_resized = false;
      break;
    case CMD_READER_TOUCH_SEMAPHORE:
      TouchSemaphore();
      reader_flags.redisplay = 1;
      break;
    default:
      // What no case handles may still be a macro; only when none runs does it beep.
      if (!RunMacro(command, KC_READER)) ErrorBeep();
      reader_flags.redisplay = 1;
      break;
  }
}

void Reader() {
  ReaderMsg* msg = new ReaderMsg;
  // The one message object serves the whole session, and other functions reach it through this
  // pointer.
  reader_msg = msg;
  reader_flags.quit = 0;
  AREAS.sort(nullptr, 0, -1);
  if (OPTIONS.trace) LOG.printf("- AreaScan during startup");
  StartupScan();
  if (OPTIONS.import_soup) {
    RunPacketEntry(packet_entries().import_soup);
    AREAS.sort(nullptr, 0, -1);
  }
  // The result is an index into the area list, so it is looked up after the last sort. Without a
  // start area, or with one not found, it is below 0 and the user picks from the list.
  const int start = OPTIONS.start_echoid.empty() ? -1 : AREAS.find_echoid(OPTIONS.start_echoid.c_str());
  mem_check_all(__FILE__, __LINE__);
  info_row = (kvid.screen_rows - 1) / 2;
  if (kwin.active) win_clear(kwin.active->window_attr);
  if (start < 0) {
    if (AREAS.count()) AREAS.set_current(0);
    ChangeArea();
  } else {
    AREAS.set_current(static_cast<uint32_t>(start));
    AreaResolveSettings(*AA, RESOLVE_PLAIN);
    const AreaSettings* s = SettingsOf(*AA);
    // The command is queued ahead, so the first key wait in the area opens the lister.
    if (s && s->listfirst) kbd_stuff(CMD_READER_LISTER);
  }
  // The area selection above may already have set quit; then the views are not opened and no area
  // is entered, but the clean-up below still runs.
  if (!reader_flags.quit) {
    OpenReaderViews();
    while (!reader_flags.quit && !kkbd.quit) enter_area(reader_flags, *msg);
  }
  CloseReaderViews();
  ResetMsg(*msg);
  // Cleared before the delete, so the global never points to a freed message.
  reader_msg = nullptr;
  delete msg;
  PlayEventSound(kEventExit);
}
