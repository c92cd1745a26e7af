#include "reader/copy_move.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"
#include "reader/area_commands.h"
#include "reader/message_delete.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "reader/search_progress.h"
#include "reader/writing_entries.h"
#include "services/choice_menus.h"
#include "services/event_sounds.h"
#include "services/prompts.h"

int32_t fwd_kludges = 0;

namespace {

constexpr int kLoadCopy = 0x280;
constexpr int kLoadMove = 0x300;
constexpr int kForwardMode = 103;

Area* area_named(const std::string& echoid) { return echoid.empty() ? nullptr : AREAS.area_by_echoid(echoid.c_str()); }

bool unsent_unreceived(const KMsg& m) { return (m.attr.word[0] & ATTR_UNS) && !(m.attr.word[0] & ATTR_RCV); }

// The text with "AREA:<echo id>" and a CR in front, unless it begins with
// an AREA line already.
void add_area_line(KMsg& m, const std::string& echoid) {
  const char* text = m.text ? m.text : "";
  if (strnicmpw("AREA:", text, 5) == 0) return;
  const std::string line = "AREA:" + echoid + "\r";
  const size_t len = std::strlen(text);
  char* t = kmsg_alloc_text(line.size() + len + 1);
  std::memcpy(t, line.data(), line.size());
  std::memcpy(t + line.size(), text, len + 1);
  kmsg_free_text(m.text);
  m.text = t;
}

// While a copy runs, the source's settings record is set aside, so that
// opening, resolving and closing the target (also when it is the same
// area) neither takes nor frees it; this gives it back.
class SettingsAside {
 public:
  explicit SettingsAside(Area& area) : area_(area), saved_(area.work) { area.work = nullptr; }
  ~SettingsAside() {
    if (area_.work && area_.work != saved_) delete static_cast<AreaSettings*>(area_.work);
    area_.work = saved_;
  }
  SettingsAside(const SettingsAside&) = delete;
  SettingsAside& operator=(const SettingsAside&) = delete;
  const AreaSettings* saved() const { return static_cast<const AreaSettings*>(saved_); }

 private:
  Area& area_;
  void* saved_;
};

void make_current(const Area& area) { AREAS.set_current_id(area.driver->area_id); }

// The copy and move loop, with both bases locked.
void copy_loop(Area& source, Area& target, const std::vector<uint32_t>& numbers, bool move, bool marked,
               const AreaSettings* source_settings, CopyResult& result) {
  const std::string target_id = target.driver->echo_id();
  const char* format = LangText(move ? LANG_MOVING_PROGRESS : LANG_COPYING_PROGRESS);
  EscWatch keys;
  ReaderMsg m;
  KMnu menu;
  bool dont_ask = false;
  int32_t last_show = -1;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (keys.esc_waiting()) {
      PlayEventSound(kEventJobFailed);
      break;
    }
    const int32_t now = kbd_now_ms();
    if (marked && (last_show < 0 || now - last_show >= 200 || now < last_show || i + 1 == numbers.size())) {
      SetStatusLinef(format, static_cast<unsigned>(i + 1), static_cast<unsigned>(numbers.size()), target_id.c_str());
      last_show = now;
    }
    const uint32_t n = numbers[i];
    const int mode = move ? (dont_ask ? kLoadMove & ~0x200 : kLoadMove) : kLoadCopy;
    if (!source.msgnos.index_of(n) || !AreaLoadMsg(source, m, n, DisplayWidth(), mode)) continue;
    // A text the loader cut would be stored cut: the message stays where
    // it is, whole.
    if (m.attr.word[1] & ATTR1_CUT) continue;
    bool delete_after = move;
    if (move && !dont_ask && unsent_unreceived(m)) {
      header_view.set_msg(&source, &m);
      header_view.paint();
      body_view.set_msg(&source, &m, 0);
      body_view.paint();
      const int answer = AskDeleteMsg(menu, true, m);
      if (answer == 0) delete_after = false;
      if (answer == 2) dont_ask = true;
    }
    m.attr.word[1] &= ~ATTR1_DEL;
    m.board = target.driver->board;
    m.reply_to = 0;
    std::memset(m.replies, 0, sizeof m.replies);
    m.reply_next = 0;
    if (source_settings && source_settings->areakludge) add_area_line(m, source.driver->echo_id());
    if (AreaSaveMsg(target, KMSG_NEW | KMSG_COPY, m) != 1) {
      // The target wrote nothing: the message stays, and so do the rest.
      PlayEventSound(kEventJobFailed);
      break;
    }
    ++result.written;
    if (!delete_after) continue;
    m.msgno = n;
    result.deleted += DeleteMsg(source, m, -1);
  }
  ResetMsg(m);
}

}  // namespace

CopyResult CopyMsgs(ReaderMsg& msg) {
  CopyResult result;
  if (!AA) return result;
  Area& source = *AA;
  KMnu menu;
  const int action = ActionMenu(menu);
  if (action < 0) return result;
  const bool forward = action == ACTION_FORWARD, move = action == ACTION_MOVE;
  FuncTrackScope track(forward ? "ForwardMsgs" : move ? "MoveMsgs" : "CopyMsgs");
  bool marked = false;
  if (!forward && source.marks.count()) {
    const int which = MarkedOrCurrentMenu(menu, LangText(move ? LANG_MOVE_TITLE : LANG_COPY_TITLE));
    if (which < 0) return result;
    marked = which == 1;
  }
  const AreaSettings& s = CurrentSettings();
  Area* target = &source;
  if (Area* named = area_named(forward ? s.fwdarea : s.copyarea)) target = named;
  if (!(forward ? s.fwddirect : s.copydirect)) {
    uint32_t id = target->driver->area_id;
    const LangId title = forward ? LANG_PROMPT_FORWARD_AREA : move ? LANG_PROMPT_MOVE_AREA : LANG_PROMPT_COPY_AREA;
    const int32_t picked = PickArea(LangText(title), 6, &id);
    if (picked < 0) return result;
    Area* chosen = AREAS.area_by_id(static_cast<uint32_t>(picked));
    if (!chosen) return result;
    target = chosen;
  }
  if (target->driver->msgbase_type & MT_SEPARATOR) return result;
  result.action = action;
  const int32_t kludges = s.fwdkludges;
  SettingsAside aside(source);
  make_current(*target);
  if (target->driver->default_attr.word[1] & ATTR1_RO) {
    if (!AskReadOnly(menu)) {
      make_current(source);
      return result;
    }
  }
  const bool same = target == &source;

  if (forward) {
    fwd_kludges = kludges == 2 ? AskFwdKludges(menu) : kludges ? 1 : 0;
    if (target->driver->area_id != reader_area_id && !AreaOpen(*target)) {
      ShowAreaUnusable(*target);
      make_current(source);
      return result;
    }
    if (writing_entries().make_msg) writing_entries().make_msg(kForwardMode, msg);
    // Posting closed the target and made the reader's area current again;
    // the source may be another area (the reader's own stays open).
    if (!AA || AA != &source) make_current(source);
    return result;
  }

  // Opening and closing the area itself again would empty its personal
  // list and leave its read-marked mode: it is open already. A target whose
  // base cannot be opened takes nothing; the messages stay where they are.
  if (!same && !AreaOpen(*target)) {
    ShowAreaUnusable(*target);
    make_current(source);
    return result;
  }
  ShowInfoWindow(LangText(move ? LANG_MOVING_TITLE : LANG_COPYING_TITLE));
  target->driver->lock();
  AreaResolveSettings(*target, RESOLVE_PLAIN);
  make_current(source);
  if (!same) source.driver->lock();
  std::vector<uint32_t> numbers;
  if (marked)
    numbers.assign(source.marks.entries(), source.marks.entries() + source.marks.count());
  else
    numbers.push_back(msg.msgno);
  copy_loop(source, *target, numbers, move, marked, aside.saved(), result);
  make_current(*target);
  target->update_unread();
  target->driver->unlock();
  if (!same) AreaClose(*target);
  make_current(source);
  if (!same) source.driver->unlock();
  if (source.marks.count() == 0) source.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
  ShowInfoWindow(nullptr);
  msg.msgno = source.msgnos.at(source.driver->lastread_index);
  return result;
}

void CopyMsgsCmd() {
  reader_flags.redisplay = 1;
  if (!AA || !reader_msg || AA->msgnos.count() == 0) return;
  AA->driver->default_attr.word[1] &= ~ATTR1_HEX;
  const CopyResult r = CopyMsgs(*reader_msg);
  // Moved messages left the area, and a forward wrote through the views:
  // the reader loads the message at the position again.
  if (r.deleted > 0 || r.action == ACTION_FORWARD) reader_flags.redisplay = 0;
}
