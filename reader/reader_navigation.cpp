/*
 * Moves the reader between messages by writing a one-based position into the driver's
 * lastread_index, or by asking for another area. Links, marks and the bookmark hold message
 * numbers, so these are turned into positions through msgnos first. Both the direction and the
 * read mode outlive a move: later steps and mode toggles go by them. A command that keeps its
 * message usually sets redisplay, which spares a reload. The reply list is built in two passes,
 * collecting candidates and then sizing the columns, before the user picks.
 */
#include "reader/reader_navigation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/pick_list.h"
#include "foundation/ui/win_frame.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "reader/area_commands.h"
#include "reader/message_marks.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "services/choice_menus.h"
#include "services/event_sounds.h"

namespace {

constexpr int32_t kHelpReplies = 9999;

// Goes to the message with that number; a number that is not in the area
// beeps and keeps the message.
void go_to_number(uint32_t number) {
  // Positions start at 1, so 0 can stand both for an unset link, which skips the lookup, and for a
  // number the area lacks.
  const uint32_t position = number ? AA->msgnos.index_of(number) : 0;
  if (position == 0) {
    ErrorBeep();
    reader_flags.redisplay = 1;
    return;
  }
  AA->driver->lastread_index = position;
}

bool in_marked_mode() { return (AA->flags & (AREA_FLAG_READ_MARKED | AREA_FLAG_PERSONAL)) != 0; }

void replies_title() { win_title(LangText(LANG_REPLIES_TITLE), 2, CFG->colours[COLOUR_PICKLIST + SLOT_TITLE]); }

}  // namespace

// Only the sign of `step` counts: +5 still moves by one. In an empty area both tests fail and the
// position stays put.
uint32_t StepMsg(int step) {
  if (!AA) return 0;
  kmb_area& d = *AA->driver;
  const uint32_t count = AA->msgnos.count();
  if (step > 0 && d.lastread_index < count)
    ++d.lastread_index;
  else if (step < 0 && d.lastread_index > 1)
    --d.lastread_index;
  else
    return 0;
  return d.lastread_index;
}

void GotoMsgDir() {
  if (!AA) return;
  const ReaderMsg& msg = *reader_msg;
  const bool marked_mode = in_marked_mode();
  // Both steppers return 0 when they cannot move, and only then is the next area offered. The
  // question comes before any change, so declining it leaves the position as it was.
  const bool moved = marked_mode ? StepMarked(reader_flags.direction, msg) != 0 : StepMsg(reader_flags.direction) != 0;
  if (moved) return;
  KMnu menu;
  if (!AskNextArea(menu)) {
    reader_flags.redisplay = 1;
    return;
  }
  // Backing out of the first message leaves the whole area unread.
  if (!marked_mode && reader_flags.direction == -1 && AA->driver->lastread_index <= 1) AA->driver->lastread_index = 0;
  ChangeArea();
}

void NextMsg() {
  reader_flags.direction = 1;
  GotoMsgDir();
}

void PrevMsg() {
  reader_flags.direction = -1;
  GotoMsgDir();
}

// Personal mode wins when both mode flags are set. The lists hold message numbers and need
// go_to_number, while the plain case sets a position directly, 0 in an empty area.
void FirstMsg() {
  reader_flags.direction = 1;
  if (!AA) return;
  Area& a = *AA;
  if (a.flags & AREA_FLAG_PERSONAL)
    go_to_number(a.pm.at(1));
  else if (a.flags & AREA_FLAG_READ_MARKED)
    go_to_number(a.marks.at(1));
  else
    a.driver->lastread_index = a.msgnos.count() ? 1 : 0;
}

void LastMsg() {
  reader_flags.direction = -1;
  if (!AA) return;
  Area& a = *AA;
  if (a.flags & AREA_FLAG_PERSONAL)
    go_to_number(a.pm.at(a.pm.count()));
  else if (a.flags & AREA_FLAG_READ_MARKED)
    go_to_number(a.marks.at(a.marks.count()));
  else
    a.driver->lastread_index = a.msgnos.count();
}

void GotoFirstReply() {
  reader_flags.direction = 1;
  if (AA) go_to_number(reader_msg->replies[0]);
}

void GotoNextReply() {
  reader_flags.direction = 1;
  if (AA) go_to_number(reader_msg->reply_next);
}

void GotoReplyTo() {
  reader_flags.direction = -1;
  if (AA) go_to_number(reader_msg->reply_to);
}

void GotoBookmark() {
  if (!AA) return;
  Area& a = *AA;
  // The old bookmark is looked up before it is overwritten, which makes the command a swap. With
  // the bookmark on message 120 at position 7 while message 300 is shown, the position becomes 7
  // and the bookmark 300, so a second call returns.
  const uint32_t position = a.bookmark ? a.msgnos.index_of(a.bookmark) : 0;
  if (position == 0) {
    reader_flags.redisplay = 1;
    ErrorBeep();
    return;
  }
  a.bookmark = reader_msg->msgno;
  a.driver->lastread_index = position;
}

void ToggleReadMode() {
  if (!AA) return;
  Area& a = *AA;
  const ReaderMsg& msg = *reader_msg;
  auto toggle = [&](uint8_t flag, const KTag& list) {
    a.flags ^= flag;
    // Returning without redisplay lets the reader load the message StepMarked moved to. Switching
    // off, standing on a listed message, or finding none in the current direction falls through to
    // a repaint.
    if ((a.flags & flag) && list.index_of(msg.msgno) == 0 && StepMarked(reader_flags.direction, msg)) return;
    reader_flags.redisplay = 1;
  };
  if (a.pm.count() > 0) {
    toggle(AREA_FLAG_PERSONAL, a.pm);
  } else if (a.marks.count() > 0) {
    toggle(AREA_FLAG_READ_MARKED, a.marks);
  } else if (a.flags & AREA_FLAG_READ_MARKED) {
    // The marks are gone while their mode is still on, so all that is left is to switch it off.
    a.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
  } else {
    reader_flags.redisplay = 1;
  }
}

// Gives a message number, not a position, and does not check that the area holds it.
uint32_t FindReplyLink(const KMsg& msg) {
  for (uint32_t r : msg.replies)
    if (r) return r;
  return msg.reply_next;
}

ReplyCandidates ReplyCandidateLines(const ReaderMsg& msg, int32_t columns) {
  ReplyCandidates out;
  if (!AA) return out;
  Area& area = *AA;
  struct Candidate {
    char mark;
    uint32_t position;
    std::string number, from, address, date;
  };
  std::vector<Candidate> found;
  // Adds one candidate. A message that fails to load is still listed, with blank name, address and
  // date, since its position is known and it can be chosen.
  auto consider = [&](uint32_t number, char mark) {
    const uint32_t position = number ? area.msgnos.index_of(number) : 0;
    if (!position) return;
    ReaderMsg m;
    const bool loaded = CFG->reply_search == 1 ? AreaLoadMsg(area, m, number, DisplayWidth(), 0)
                                               : AreaLoadHdr(area, m, number) == 1;
    Candidate c;
    c.mark = mark;
    c.position = position;
    c.number = std::to_string(CFG->real_msg_numbers ? number : position);
    if (loaded) {
      c.from = m.realfrom[0] ? m.realfrom : m.from_name;
      c.address = strprintf("(%s)", m.orig.make_string(nullptr, FTN_DOMAIN_NONE).c_str());
      if (m.written) {
        char buf[128] = "";
        format_time(buf, sizeof buf, LangText(LANG_DATE_TIME_FORMAT), unix_to_tm(m.written));
        c.date = buf;
        // A negative width setting leaves the date uncut.
        if (CFG->header_date_width >= 0 && c.date.size() > static_cast<size_t>(CFG->header_date_width))
          c.date.resize(static_cast<size_t>(CFG->header_date_width));
      }
    }
    found.push_back(c);
  };
  for (uint32_t r : msg.replies) consider(r, '+');
  consider(msg.reply_next, '*');
  size_t nw = 0, fw = 0, aw = 0, dw = 0;
  for (const Candidate& c : found) {
    nw = std::max(nw, c.number.size());
    fw = std::max(fw, c.from.size());
    aw = std::max(aw, c.address.size());
    dw = std::max(dw, c.date.size());
  }
  // A long name takes the room it can have, never less than one column.
  const int64_t room = int64_t(columns) - 29 - int64_t(nw) - int64_t(aw) - int64_t(dw) - 2;
  fw = static_cast<size_t>(std::clamp<int64_t>(std::min<int64_t>(int64_t(fw), room), 1, 255));
  const size_t limit = static_cast<size_t>(std::max<int32_t>(columns - 2, 1));
  for (const Candidate& c : found) {
    char line[1024];
    // The name gets the same value as width and precision, so short names are padded and long ones
    // cut; the other columns are only padded.
    std::snprintf(line, sizeof line, " %c %*s : %-*.*s  %-*s  %-*s ", c.mark, static_cast<int>(nw), c.number.c_str(),
                  static_cast<int>(fw), static_cast<int>(fw), c.from.c_str(), static_cast<int>(aw), c.address.c_str(),
                  static_cast<int>(dw), c.date.c_str());
    std::string s = line;
    if (s.size() > limit) s.resize(limit);
    out.lines.push_back(s);
    out.positions.push_back(c.position);
  }
  return out;
}

void PickReply() {
  reader_flags.direction = 1;
  if (!AA) return;
  ReplyCandidates c = ReplyCandidateLines(*reader_msg, kvid.screen_cols);
  if (c.lines.empty()) {
    ErrorBeep();
    reader_flags.redisplay = 1;
    return;
  }
  if (c.lines.size() == 1) {
    AA->driver->lastread_index = c.positions[0];
    return;
  }
  // The pointers lead into the strings of `c.lines`, which must not change while the list is up.
  // The null entry ends the list.
  std::vector<char*> list;
  for (std::string& s : c.lines) list.push_back(s.data());
  list.push_back(nullptr);
  // On 25 screen rows, 30 candidates get 15 list rows; on 8 rows the subtraction goes negative and
  // the clamp still leaves one.
  const int32_t rows = std::clamp<int32_t>(std::min<int32_t>(static_cast<int32_t>(c.lines.size()), kvid.screen_rows - 10), 1,
                                           std::max(kvid.screen_rows - 9, 1));
  const int32_t* p = &CFG->colours[COLOUR_PICKLIST];
  SetStatusLine(LangText(LANG_REPLIES_STATUS));
  help_push(kHelpReplies);
  const int32_t chosen = pick_string(6, 0, 6 + rows + 1, -1, p[SLOT_BORDER_TYPE], p[SLOT_BORDER], p[SLOT_WINDOW],
                                     p[SLOT_BAR], list.data(), 0, replies_title);
  help_pop();
  // A negative result means nothing was chosen. Otherwise it is a zero-based index that fits
  // `positions`, filled in step with `lines`.
  if (chosen < 0 || static_cast<size_t>(chosen) >= c.positions.size()) {
    reader_flags.redisplay = 1;
    return;
  }
  AA->driver->lastread_index = c.positions[static_cast<size_t>(chosen)];
}
