/*
 * Gathers message numbers by position, by search or along reply links and merges them into the
 * current area's marks, from which StepMarked picks the message to go to. Functions that add to
 * the marks go through add_marks, whose merge needs both runs ascending, so a search that ran
 * backward reverses its finds first and a thread is sorted. Positions are 1-based with 0 for none,
 * while the entries of a list count from 0. MarkMsgsCmd guards the menu for the reader and
 * MarkMsgs hands the chosen item to the function that does it.
 */
#include "reader/message_marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/kmsg.h"
#include "reader/message_search.h"
#include "reader/msg_header_view.h"
#include "reader/reader_state.h"
#include "reader/search_progress.h"
#include "services/choice_menus.h"
#include "services/event_sounds.h"
#include "services/info_windows.h"

std::string marking_string;

namespace {

constexpr int32_t kHelpMarkingString = 3009;
constexpr int32_t kMarkingChars = 64;

// The entries of a list as a range.
const uint32_t* begin_of(const KTag& t) { return t.count() ? t.entries() : nullptr; }
const uint32_t* end_of(const KTag& t) { return t.count() ? t.entries() + t.count() : nullptr; }

// Replaces the whole list. An empty vector only sizes it to 0; memcpy is skipped then because
// data() may be null.
void assign(KTag& list, const std::vector<uint32_t>& numbers) {
  uint32_t* e = list.resize(static_cast<uint32_t>(numbers.size()));
  if (!numbers.empty()) std::memcpy(e, numbers.data(), numbers.size() * sizeof(uint32_t));
}

// Adds a run of numbers, ascending and without duplicates, to the marks:
// one merge of two sorted runs.
void add_marks(Area& area, const uint32_t* first, const uint32_t* last) {
  if (first == last) return;
  std::vector<uint32_t> merged;
  // The union goes to a vector of its own because area.marks is one of its inputs and is still
  // being read. A number in both runs comes out once: 3 5 9 merged with 5 7 gives 3 5 7 9.
  merged.reserve(area.marks.count() + static_cast<size_t>(last - first));
  std::set_union(begin_of(area.marks), end_of(area.marks), first, last, std::back_inserter(merged));
  assign(area.marks, merged);
}

// The same for numbers in any order, duplicates allowed.
void add_marks(Area& area, std::vector<uint32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  // unique drops only equal neighbours, so the sort has to come first.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  add_marks(area, numbers.data(), numbers.data() + numbers.size());
}

char ascii_fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void clear_marks(Area& area) {
  area.marks.resize(0);
  area.flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
}

// Brings the driver's position into the range 0 to count, so callers can use it as an offset into
// msgnos without running past the end. An empty area gives 0.
uint32_t current_position(const Area& area) {
  const uint32_t pos = area.driver->lastread_index, n = area.msgnos.count();
  return pos > n ? n : pos;
}

}  // namespace

int StepMarked(int step, const KMsg& msg) {
  if (!AA) return 0;
  Area& area = *AA;
  const KTag& list = (area.flags & AREA_FLAG_PERSONAL) ? area.pm : area.marks;
  const uint32_t n = list.count();
  if (n == 0) return 0;
  const uint32_t c = msg.msgno;
  const uint32_t* first = list.entries();
  const uint32_t* last = first + n;
  uint32_t target;
  // The message's own number need not be in the list. With 3, 7 and 9 listed, a step forward from
  // 5 finds 7 and from 12 falls back to 9; a step back from 5 finds 3 and from 1 goes to 3.
  if (step > 0) {
    if (c == last[-1]) return 0;
    const uint32_t* above = std::upper_bound(first, last, c);
    target = above == last ? last[-1] : *above;
  } else {
    if (c == first[0]) return 0;
    const uint32_t* below = std::lower_bound(first, last, c);
    target = below == first ? first[0] : below[-1];
  }
  // The list can name a message the area no longer has; the position then stays as it was. On
  // success only the position changes, no message is loaded here.
  const uint32_t position = area.msgnos.index_of(target);
  if (position == 0) return 0;
  area.driver->lastread_index = position;
  return 1;
}

void MarkAll() {
  if (!AA) return;
  Area& area = *AA;
  std::vector<uint32_t> all(begin_of(area.msgnos), end_of(area.msgnos));
  assign(area.marks, all);
}

void MarkNew() {
  if (!AA) return;
  Area& area = *AA;
  const uint32_t cur = current_position(area);
  if (cur >= area.msgnos.count()) return;
  // At position 3 of 5, entries() + 3 is the fourth message, so positions 4 and 5 are added. The
  // pointers stay good during the merge because only area.marks is rewritten.
  add_marks(area, area.msgnos.entries() + cur, end_of(area.msgnos));
}

void MarkOld() {
  if (!AA) return;
  Area& area = *AA;
  const uint32_t cur = current_position(area);
  if (cur <= 1) return;
  add_marks(area, area.msgnos.entries(), area.msgnos.entries() + cur - 1);
}

void MarkRange() {
  if (!AA) return;
  Area& area = *AA;
  const uint32_t cur = current_position(area);
  if (cur == 0) return;
  // Without a bookmark in the area the range starts at the first message.
  uint32_t mark = area.bookmark ? area.msgnos.index_of(area.bookmark) : 0;
  if (mark == 0) mark = 1;
  // Ordering the two ends lets the bookmark lie on either side. A bookmark at 6 with the current
  // message at 3 gives entries 2 to 5, which are positions 3 to 6.
  const uint32_t lo = std::min(mark, cur), hi = std::max(mark, cur);
  add_marks(area, area.msgnos.entries() + lo - 1, area.msgnos.entries() + hi);
}

void UnmarkAll() {
  if (AA) clear_marks(*AA);
}

void InvertMarks() {
  if (!AA) return;
  Area& area = *AA;
  // Copied before clear_marks empties the list, as the difference below still needs the old marks
  // in ascending order.
  std::vector<uint32_t> old(begin_of(area.marks), end_of(area.marks));
  clear_marks(area);
  if (old.empty()) return;
  // The old list may hold numbers that left the area; they simply go.
  std::vector<uint32_t> inverted;
  std::set_difference(begin_of(area.msgnos), end_of(area.msgnos), old.begin(), old.end(),
                      std::back_inserter(inverted));
  assign(area.marks, inverted);
}

uint32_t MarkBySearch(int tag, const char* text) {
  if (!AA || AA->msgnos.count() == 0) return 0;
  Area& area = *AA;
  // Copied first because MarkMsgs passes the characters of marking_string itself, which is
  // assigned anew below.
  std::string string = text ? text : "";
  if (tag == 101 || tag == 102) {
    char buffer[kMarkingChars + 1];
    std::snprintf(buffer, sizeof buffer, "%s", string.c_str());
    if (!InputString(buffer, kMarkingChars, LangText(LANG_MARK_ASK_STRING), kHelpMarkingString)) return 0;
    string = buffer;
    marking_string = buffer;
  }
  const uint32_t mask = tag == 102 ? SEARCH_HEADER | SEARCH_BODY : SEARCH_HEADER;
  // A user name is a name, never options and alternatives ("-=Mike=-").
  const SearchQuery q = SearchQuery::parse(string.c_str(), mask, tag == 100);
  static std::string title;
  title = std::string(LangText(LANG_STATUS_SEARCHING_FOR)) + " \"" + q.rest + "\" ";
  const uint32_t count = area.msgnos.count();
  SearchProgress progress(title.c_str(), count);
  const int width = DisplayWidth();
  std::vector<uint32_t> found;
  ReaderMsg m;
  uint32_t pos = current_position(area);
  if (pos == 0) pos = 1;
  for (;;) {
    // Esc is looked for before each message is read, and leaving the loop still runs the merge
    // below, so earlier finds are kept.
    if (progress.esc_waiting()) {
      PlayEventSound(kEventSearchFailed);
      break;
    }
    progress.show(LangText(LANG_MARK_SEARCH_PROGRESS), pos, static_cast<uint32_t>(found.size()));
    const uint32_t number = area.msgnos.at(pos);
    // A message that does not load is not marked, even with '!', since kNotLoaded is not a match.
    if (SearchMessage(area, m, number, width, q, false) == SearchResult::kMatch) found.push_back(number);
    // The end is tested before the step, so the unsigned pos neither drops to 0 nor passes count.
    if (q.backward ? pos <= 1 : pos >= count) break;
    pos = q.backward ? pos - 1 : pos + 1;
  }
  ResetMsg(m);
  progress.close();
  // A backward run finds 9, 7, 3 in that order, but this form of add_marks needs 3, 7, 9.
  if (q.backward) std::reverse(found.begin(), found.end());
  add_marks(area, found.data(), found.data() + found.size());
  return static_cast<uint32_t>(found.size());
}

uint32_t MarkThread(const KMsg& msg) {
  if (!AA || msg.msgno == 0) return 0;
  Area& area = *AA;
  std::vector<uint32_t> marked{msg.msgno};
  // Shared by both directions: a message met on the way up also ends the way down.
  std::unordered_set<uint32_t> seen{msg.msgno};
  const char* format = LangText(LANG_MARK_THREAD_PROGRESS);
  SetStatusLinef(format, 1u);
  EscWatch keys;
  ReaderMsg m;
  bool stopped = false;
  // One direction: `first` is the link to follow from `msg`, `next` the
  // same link of a loaded header.
  auto walk = [&](uint32_t first, uint32_t (*next)(const ReaderMsg&)) {
    // Stops at a zero link, at a number outside the area or at one already seen. The insert comes
    // last, so only messages about to be followed are recorded.
    for (uint32_t n = first; n && !stopped && area.msgnos.index_of(n) && seen.insert(n).second;) {
      if (keys.esc_waiting()) {
        PlayEventSound(kEventSearchFailed);
        stopped = true;
        break;
      }
      marked.push_back(n);
      SetStatusLinef(format, static_cast<unsigned>(marked.size()));
      // A message whose header does not load stays marked, but its link is unknown and the walk
      // ends there.
      n = AreaLoadHdr(area, m, n) ? next(m) : 0;
    }
  };
  walk(msg.reply_to, [](const ReaderMsg& r) { return r.reply_to; });
  walk(msg.replies[0], [](const ReaderMsg& r) { return r.replies[0]; });
  ResetMsg(m);
  add_marks(area, marked);
  return static_cast<uint32_t>(marked.size());
}

void MarkMsgs(ReaderMsg& msg) {
  FuncTrackScope track("MarkMsgs");
  if (!AA) return;
  KMnu menu;
  switch (MarkWhatMenu(menu)) {
    case 100: {
      const AreaSettings& s = CurrentSettings();
      // Stored in marking_string too, so the next input box of items 101 and 102 starts with the
      // user's name.
      marking_string = s.username;
      MarkBySearch(100, marking_string.c_str());
      break;
    }
    case 101: MarkBySearch(101, marking_string.c_str()); break;
    case 102: MarkBySearch(102, marking_string.c_str()); break;
    case 103: MarkThread(msg); break;
    case 104: MarkNew(); break;
    case 105: MarkOld(); break;
    case 106: MarkAll(); break;
    case 107: UnmarkAll(); break;
    case 108: MarkRange(); break;
    case 109: InvertMarks(); break;
    default: break;
  }
}

void MarkMsgsCmd() {
  reader_flags.redisplay = 1;
  if (!AA || !reader_msg || AA->msgnos.count() == 0) return;
  MarkMsgs(*reader_msg);
  // Marks left the list: read-marked mode ends with them.
  if (AA->marks.count() == 0) AA->flags &= static_cast<uint8_t>(~AREA_FLAG_READ_MARKED);
}

int ReplaceToken(char* text, size_t size, size_t* pos, const char* token, const char* value) {
  if (!text || !pos || !token || !value) return 0;
  const size_t len = std::strlen(text);
  const size_t at = *pos, tlen = std::strlen(token), vlen = std::strlen(value);
  // The first test must come first: with at beyond len, the unsigned len - at would wrap to a huge
  // number.
  if (at > len || len - at < tlen) return 0;
  for (size_t i = 0; i < tlen; ++i)
    if (ascii_fold(text[at + i]) != ascii_fold(token[i])) return 0;
  // The 1 is for the terminating zero. Replacing the 3 characters of "@to" in "Hi @to" by "Anna"
  // needs 6 - 3 + 4 + 1 = 8 bytes.
  if (len - tlen + vlen + 1 > size) return 0;
  // The tail moves before the value is written, or a longer value would overwrite it. The ranges
  // can overlap, hence memmove, and the length includes the terminating zero.
  std::memmove(text + at + vlen, text + at + tlen, len - at - tlen + 1);
  std::memcpy(text + at, value, vlen);
  *pos = at + vlen;
  return 1;
}
