#include "reader/message_delete.h"

#include <unordered_set>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/func_track.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "reader/search_progress.h"
#include "services/choice_menus.h"
#include "services/event_sounds.h"

namespace {

// A chain of siblings longer than this is taken to be damaged (a cycle).
constexpr int kMaxChain = 100000;

// A stored header, read fresh from the base.
struct StoredHeader {
  KMsg m{};
  bool loaded = false;
  StoredHeader(Area& area, uint32_t msgno) {
    m.msgno = msgno;
    loaded = msgno != 0 && area.driver->load_hdr(&m) == 1;
  }
  ~StoredHeader() { kmsg_reset(m); }
  StoredHeader(const StoredHeader&) = delete;
  StoredHeader& operator=(const StoredHeader&) = delete;
  void save(Area& area) {
    if (loaded) AreaSaveHdr(area, KMSG_KEEP, m);
  }
};

uint32_t in_area(const Area& area, uint32_t n) { return n && area.msgnos.index_of(n) ? n : 0; }

// The member of the sibling chain from `first` whose next link is `target`
// (0 when the chain ends first, a header does not load or the chain runs in
// a circle).
uint32_t sibling_before(Area& area, uint32_t first, uint32_t target) {
  std::unordered_set<uint32_t> seen;
  for (uint32_t n = first; n && seen.insert(n).second && static_cast<int>(seen.size()) < kMaxChain;) {
    StoredHeader h(area, n);
    if (!h.loaded) return 0;
    if (h.m.reply_next == target) return n;
    n = in_area(area, h.m.reply_next);
  }
  return 0;
}

// The last member of the sibling chain from `first` (itself when it is
// alone; 0 when a header does not load or the chain runs in a circle).
uint32_t last_sibling(Area& area, uint32_t first) {
  std::unordered_set<uint32_t> seen;
  uint32_t n = first;
  while (n && seen.insert(n).second && static_cast<int>(seen.size()) < kMaxChain) {
    StoredHeader h(area, n);
    if (!h.loaded) return 0;
    const uint32_t next = in_area(area, h.m.reply_next);
    if (!next) return n;
    n = next;
  }
  return 0;
}

// The links around the deleted message `d` (its stored header as it was).
void repair_links(Area& area, const KMsg& d) {
  const uint32_t D = d.msgno;
  const uint32_t P = in_area(area, d.reply_to), C = in_area(area, d.replies[0]), S = in_area(area, d.reply_next);
  bool first_of_parent = false;
  if (P) {
    StoredHeader p(area, P);
    if (p.loaded && p.m.replies[0] == D) {
      first_of_parent = true;
      p.m.replies[0] = C ? C : S;
      p.save(area);
    } else if (p.loaded) {
      // A later reply: the sibling before it takes its next link.
      if (const uint32_t before = sibling_before(area, in_area(area, p.m.replies[0]), D)) {
        StoredHeader b(area, before);
        b.m.reply_next = S;
        b.save(area);
      }
    }
  }
  if (!C) return;
  StoredHeader c(area, C);
  if (!c.loaded || c.m.reply_to != D) return;
  c.m.reply_to = first_of_parent ? P : 0;
  // C took D's place in the parent's chain: D's later siblings follow C's.
  const uint32_t last = first_of_parent && S ? last_sibling(area, C) : 0;
  if (last == C) c.m.reply_next = S;
  c.save(area);
  if (last && last != C) {
    StoredHeader l(area, last);
    l.m.reply_next = S;
    l.save(area);
  }
}

bool msg_netmail_area(const Area& area) {
  return (area.driver->area_kind & AREA_NET) && (area.driver->msgbase_type & (MT_OPUS | MT_FTS1));
}

bool unsent_unreceived(const KMsg& m) { return (m.attr.word[0] & ATTR_UNS) && !(m.attr.word[0] & ATTR_RCV); }

void show_in_views(Area& area, ReaderMsg& m) {
  header_view.set_msg(&area, &m);
  header_view.paint();
  body_view.set_msg(&area, &m, 0);
  body_view.paint();
}

}  // namespace

int DeleteMsg(Area& area, ReaderMsg& msg, int32_t direction) {
  const uint32_t D = msg.msgno;
  if (D == 0) return 0;
  StoredHeader d(area, D);
  if (!d.loaded) {
    PlayEventSound(kEventJobFailed);
    return 0;
  }
  // Where the position goes: the message there now, or, when it is the one
  // deleted, its neighbour in the direction of the move.
  const uint32_t count = area.msgnos.count();
  uint32_t pos = area.driver->lastread_index;
  if (pos > count) pos = count;
  uint32_t next = area.msgnos.at(pos);
  if (next == D) {
    if (direction == -1)
      next = pos > 1 ? area.msgnos.at(pos - 1) : area.msgnos.at(2);
    else
      next = pos < count ? area.msgnos.at(pos + 1) : area.msgnos.at(pos - 1);
  }
  KMsg stored = d.m;
  stored.attr.word[1] |= ATTR1_DEL;
  if (area.driver->del_msg(&stored) != 1) {
    // Nothing was written: every link and list stays as it was.
    PlayEventSound(kEventJobFailed);
    return 0;
  }
  d.m.attr.word[1] |= ATTR1_DEL;
  repair_links(area, d.m);
  if (msg_netmail_area(area)) TouchNetscan(0);
  area.msgnos.del(D);
  area.marks.del(D);
  area.pm.del(D);
  area.driver->lastread_index = area.msgnos.count() ? area.msgnos.index_of(next) : 0;
  msg.msgno = area.msgnos.count() ? next : 0;
  area.update_unread();
  return 1;
}

int DelMsgs(Area& area, ReaderMsg& msg) {
  FuncTrackScope track("DelMsgs");
  KMnu menu;
  int which = 0;
  if (area.marks.count()) {
    which = MarkedOrCurrentMenu(menu, LangText(LANG_DELETE_TITLE));
    if (which < 0) return 0;
  }
  int deleted = 0;
  if (which == 1) {
    PlayEventSound(kEventMsgDeleted);
    const std::vector<uint32_t> marked(area.marks.entries(), area.marks.entries() + area.marks.count());
    SearchProgress progress(LangText(LANG_DELETING_TITLE), static_cast<uint32_t>(marked.size()));
    area.driver->lock();
    bool dont_ask = false;
    ReaderMsg m;
    for (size_t i = 0; i < marked.size(); ++i) {
      if (progress.esc_waiting()) {
        PlayEventSound(kEventJobFailed);
        break;
      }
      progress.show(LangText(LANG_DELETING_PROGRESS), static_cast<uint32_t>(i + 1), 0);
      const uint32_t n = marked[i];
      if (!area.msgnos.index_of(n) || AreaLoadHdr(area, m, n) != 1) continue;
      if (!dont_ask && unsent_unreceived(m)) {
        if (!AreaLoadMsg(area, m, n, DisplayWidth(), 0)) continue;
        show_in_views(area, m);
        const int answer = AskDeleteMsg(menu, true, m);
        if (answer == 0) continue;
        if (answer == 2) dont_ask = true;
      }
      m.msgno = n;
      deleted += DeleteMsg(area, m, -1);
    }
    ResetMsg(m);
    area.driver->unlock();
    progress.close();
    if (area.marks.count() == 0) area.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
    // The reader's record follows the position.
    msg.msgno = area.msgnos.at(area.driver->lastread_index);
  } else {
    area.marks.del(msg.msgno);
    area.pm.del(msg.msgno);
    if (area.marks.count() == 0) area.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
    if (AskDeleteMsg(menu, false, msg) == 1) {
      PlayEventSound(kEventMsgDeleted);
      deleted = DeleteMsg(area, msg, reader_flags.direction);
    }
  }
  PlayEventSound(kEventWaitSound);
  return deleted;
}

void DelMsgsCmd() {
  reader_flags.redisplay = 1;
  if (!AA || !reader_msg || AA->msgnos.count() == 0) return;
  // A deleted message is gone from the screen: the reader loads the one at
  // the position now.
  if (DelMsgs(*AA, *reader_msg) > 0) reader_flags.redisplay = 0;
}

int TwitDeleteMsg(ReaderMsg& msg) {
  FuncTrackScope track("TwitDeleteMsg");
  if (!AA) return 0;
  Area& area = *AA;
  PlayEventSound(kEventMsgDeleted);
  area.marks.del(msg.msgno);
  area.pm.del(msg.msgno);
  int moved = DeleteMsg(area, msg, reader_flags.direction);
  if (!moved) {
    // A message that cannot be deleted is passed over, never killed again
    // and again.
    const uint32_t pos = area.driver->lastread_index, count = area.msgnos.count();
    if (reader_flags.direction == -1 ? pos > 1 : pos < count) {
      area.driver->lastread_index = reader_flags.direction == -1 ? pos - 1 : pos + 1;
      moved = 1;
    }
  }
  PlayEventSound(kEventWaitSound);
  return moved;
}
