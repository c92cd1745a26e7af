#include "message/message_loading.h"

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "message/aka_select.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"

int to_you = 0;
int receipt_pending = 0;

namespace {

constexpr uint32_t kToUser = 0x20;    // word 1: the message is to the user
constexpr uint32_t kFromUser = 0x40;  // word 1: the message is from the user
constexpr uint32_t kUpdating = ATTR1_UPD;  // word 1, only while the first-read save runs

// Whether a USERNAME entry whose address matches the message's makes it the
// user's: an entry whose net is "*" counts in netmail only for mail to or
// from one of the own addresses.
bool personal(const UserNameEntry& user, const ftn_addr& addr, bool netmail) {
  if (user.addr.net != FTN_ANY || addr.net == 0 || !netmail) return true;
  return FindAka(addr) >= 0;
}

// The Opus header has no room for zones and points (its loader gives 0):
// the message's INTL, FMPT and TOPT lines, which the formatter has just
// parsed into the stored addresses, name them. Without this a reply would
// go to the boss node and the header would show no zone or point.
void complete_opus_addresses(ReaderMsg& msg) {
  uint32_t seen = 0;
  for (const Line* l = msg.line_list; l; l = l->next) seen |= l->kludge;
  if (seen & KLUD_INTL) {
    msg.orig.set(msg.orig_stored.zone, msg.orig_stored.net, msg.orig_stored.node, msg.orig.point);
    msg.dest.set(msg.dest_stored.zone, msg.dest_stored.net, msg.dest_stored.node, msg.dest.point);
  }
  if (seen & KLUD_FMPT) msg.orig.point = msg.orig_stored.point;
  if (seen & KLUD_TOPT) msg.dest.point = msg.dest_stored.point;
}

}  // namespace

int AreaLoadHdr(Area& area, ReaderMsg& msg, uint32_t msgno) {
  ResetMsg(msg);
  msg.msgno = msgno;
  return area.driver->load_hdr(&msg);
}

bool AreaLoadMsg(Area& area, ReaderMsg& msg, uint32_t msgno, int width, int mode) {
  ResetMsg(msg);
  msg.msgno = msgno;
  if (msgno == 0) return false;
  if (!area.driver->load_msg(&msg)) return false;
  if (mode & (LOAD_TEXT_ONLY | LOAD_TEXT_ONLY_UNLESS_NEW)) {
    const bool lines_anyway = (mode & LOAD_TEXT_ONLY_UNLESS_NEW) && (mode & LOAD_LINES_FOR_NEW) &&
                              (msg.attr.word[0] & ATTR_UNS) && !(msg.attr.word[0] & ATTR_RCV);
    if (!lines_anyway) return true;
    msg.attr.word[1] &= ~kToUser;
    FormatLines(msg, width, &area);
    return true;
  }
  AreaFormatLoadedMsg(area, msg, width);
  return true;
}

void AreaFormatLoadedMsg(Area& area, ReaderMsg& msg, int width) {
  if (!(area.driver->area_kind & AREA_NET)) {
    msg.dest.reset();
    msg.dest_stored.reset();
  }
  msg.attr.word[1] &= ~kToUser;
  FormatLines(msg, width, &area);
  if (area.driver->msgbase_type == MT_OPUS) complete_opus_addresses(msg);
}

int AreaSaveHdr(Area& area, int mode, KMsg& msg) {
  int result;
  {
    // A header that cannot be written (a read-only or vanished folder) is
    // not written: reading goes on.
    KmbHeldOpenFailures held;
    result = area.driver->save_hdr(mode, &msg);
    if (held.failed()) result = 0;
  }
  area.update_unread();
  return result;
}

int SaveStoredHeader(Area& area, uint32_t msgno, int mode, const std::function<void(KMsg&)>& change) {
  KMsg stored{};
  stored.msgno = msgno;
  int result = 0;
  if (area.driver->load_hdr(&stored)) {
    change(stored);
    result = AreaSaveHdr(area, mode, stored);
  }
  kmsg_reset(stored);
  return result;
}

int LoadMessage(ReaderMsg& msg, int width) {
  FuncTrackScope track("LoadMessage");
  to_you = 0;
  if (!AA) return 1;
  Area& area = *AA;
  const uint32_t number = area.msgnos.at(area.driver->lastread_index);
  if (!AreaLoadMsg(area, msg, number, width, 0)) {
    msg.text = kmsg_alloc_text(1);
    return 1;
  }
  if (number == 0 || (area.driver->default_attr.word[1] & ATTR1_HEX)) return 1;
  const bool netmail = (area.driver->area_kind & AREA_NET) != 0;
  if (CFG) {
    for (const UserNameEntry& user : CFG->usernames) {
      const char* to = msg.realto[0] ? msg.realto : msg.to_name;
      if (ftn_addr::match(msg.dest_stored, user.addr) && CfgEqualNoCase(user.name.c_str(), to) &&
          personal(user, msg.dest_stored, netmail))
        msg.attr.word[1] |= kToUser;
      if (msg.attr.word[1] & kToUser) {
        to_you = 1;
        if (!(msg.attr.word[0] & ATTR_RCV)) {
          msg.received = static_cast<uint32_t>(unix_now());
          msg.attr.word[0] |= ATTR_RCV;
          to_you = 2;
          break;
        }
      }
      if (ftn_addr::match(msg.orig_stored, user.addr) && CfgEqualNoCase(user.name.c_str(), msg.from_name) &&
          personal(user, msg.orig_stored, netmail))
        msg.attr.word[1] |= kFromUser;
    }
  }
  ++msg.times_read;
  if (to_you == 2) {
    // The record shown holds display values; the base gets its own header
    // back with the received bit, the received date and the read count.
    const uint32_t received = msg.received;
    SaveStoredHeader(area, msg.msgno, KMSG_KEEP, [received](KMsg& stored) {
      stored.attr.word[0] |= ATTR_RCV;
      stored.received = received;
      ++stored.times_read;
      stored.attr.word[1] |= kUpdating;
    });
    if (netmail && (msg.attr.word[0] & (ATTR_CFM | ATTR_RRQ))) receipt_pending = 1;
  }
  return 1;
}
