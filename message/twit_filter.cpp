/*
 * Matches a message against the configured twit names, then the twit subjects, and turns a match
 * into a result by the twit mode of the current area.
 */
#include "message/twit_filter.h"

#include "config/kestro_cfg.h"
#include "foundation/util/strings.h"
#include "foundation/util/wildcard.h"
#include "message/area_settings.h"
#include "message/reader_msg.h"

int CheckTwit(const ReaderMsg& msg, int* to_twit, int* subject_twit) {
  *to_twit = 0;
  *subject_twit = 0;
  if (!CFG) return TWIT_NONE;
  const char* from = msg.realfrom[0] ? msg.realfrom : msg.from_name;
  const char* to = msg.realto[0] ? msg.realto : msg.to_name;
  bool matched = false;
  // The first entry that matches ends the search, and the sender is tried before the recipient. So
  // *to_twit stays 0 when the sender matches an entry, even if that entry or a later one also fits
  // the recipient.
  for (const UserNameEntry& e : CFG->twit_names) {
    if (ftn_addr::match(msg.orig, e.addr) && (e.name.empty() || strwildmatch(from, e.name.c_str()))) {
      matched = true;
      break;
    }
    if (CFG->twit_to && ftn_addr::match(msg.dest, e.addr) && (e.name.empty() || strwildmatch(to, e.name.c_str()))) {
      *to_twit = 1;
      matched = true;
      break;
    }
  }
  if (!matched) {
    for (const std::string& s : CFG->twit_subjects) {
      // An empty subject would occur in every message.
      if (!s.empty() && strifind(s.c_str(), msg.subject)) {
        *subject_twit = 1;
        matched = true;
        break;
      }
    }
  }
  if (!matched) return TWIT_NONE;
  switch (CurrentSettings().twitmode) {
    case 2: return TWIT_BLANK;
    case 5: return TWIT_KILL;
    case 4: return TWIT_SKIP;
    case 3: return (msg.attr.word[1] & ATTR1_TOU) ? TWIT_SHOW : TWIT_SKIP;
    default: return TWIT_SHOW;
  }
}
