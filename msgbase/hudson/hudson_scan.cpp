// The scans of Hudson and Kestbase areas: an area's numbers and last-read
// point, and, inside the area-list scan's wide open, every board's figures
// from one pass over the number index and its personal mail from one pass
// over the addressee index.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/hudson/hudson_internal.h"

namespace hudson {

namespace {

void invalid_board_report(const HudsWide& w, uint32_t invalid) {
  char line[160];
  std::snprintf(line, sizeof line, "! Found %u msgs with an invalid board number (0 or >%u).",
                invalid, w.L->boards);
  kmb_log(line);
  kmb_log(std::string("! In the ") + w.L->format + " msgbase at " + w.base_path + ".");
  kmb_log(": Info: Your msgbase may be partially corrupted.");
  kmb_log("+ Advice: Run a msgbase index rebuild/recover utility.");
}

void count_report(const HudsWide& w, const std::string& first_line, uint32_t expected) {
  kmb_log(first_line);
  kmb_log("! According to " + w.L->file("MSGINFO") + " there should be " +
          std::to_string(expected) + " active msgs.");
  kmb_log(": Info: A program did not update " + w.L->file("MSGINFO") + " correctly.");
  kmb_log("+ Advice: Run a msgbase index rebuild utility.");
}

// The names a personal-mail scan matches: all configured ones, or the first.
std::vector<std::string> pm_names() {
  std::vector<std::string> out;
  size_t n = (kmb_settings.pm_mode & 2) ? kmb_settings.user_names.size()
                                        : std::min<size_t>(1, kmb_settings.user_names.size());
  for (size_t i = 0; i < n; ++i)
    if (kmb_settings.user_names[i].size() <= 35) out.push_back(kmb_settings.user_names[i]);
  return out;
}

// True when the counted addressee at `rec` is one of `names`, ignoring case.
bool is_user_name(const uint8_t* rec, const std::vector<std::string>& names) {
  size_t len = std::min<size_t>(rec[0], 35);
  for (const std::string& n : names)
    if (n.size() == len &&
        strnicmpw(n.c_str(), std::string(reinterpret_cast<const char*>(rec + 1), len).c_str(), len) == 0)
      return true;
  return false;
}

}  // namespace

void wide_open(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsWideOpen", "KestWideOpen"));
  // Counted like an area's open, so an area open meanwhile keeps its files.
  if (++w.wide_opens > 1) return;
  w.wide_open = 1;
  w.pm_scanned = 0;
  w.stats_made = 0;
  if (!raw_open(w, false)) return;
  bool was_locked = w.locked;
  if (!lock(w)) return;
  w.wide_locked = !was_locked && w.locked;
}

void wide_close(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsWideClose", "KestWideClose"));
  if (w.wide_opens <= 0 || --w.wide_opens > 0) return;
  if (w.wide_locked) unlock(w);
  w.wide_locked = 0;
  w.personal.clear();
  w.stats.clear();
  w.wide_open = 0;
  w.pm_scanned = 0;
  w.stats_made = 0;
  if (!in_use(w)) {
    raw_close(w);
    w.index.clear();
    w.by_number.clear();
    w.by_number_made = false;
  }
}

void wide_scan(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsWideScan", "KestWideScan"));
  const HudsLayout& L = *w.L;
  w.stats_made = 1;
  w.stats.assign(L.boards, HudsBoardStats{});
  for (uint32_t b = 0; b < L.boards; ++b) {
    w.stats[b].expected = w.base_info.active[b];
    w.stats[b].lastread_ptr = w.lastread_rec[b];
  }
  uint32_t invalid = 0;
  for (const HudsIndexRec& r : w.index) {
    if (r.msgno == L.deleted) continue;
    if (!valid_board(L, r.board)) {
      ++invalid;
      continue;
    }
    HudsBoardStats& s = w.stats[r.board - 1];
    s.last = r.msgno;
    ++s.counted;
    if (!s.first) s.first = r.msgno;
    if (!s.lastread_num && r.msgno >= s.lastread_ptr) {
      s.lastread_num = r.msgno;
      s.lastread_pos = s.counted - (r.msgno != s.lastread_ptr ? 1 : 0);
    }
  }
  if (invalid) invalid_board_report(w, invalid);
  for (uint32_t b = 0; b < L.boards; ++b) {
    HudsBoardStats& s = w.stats[b];
    if (s.counted && s.lastread_num != s.lastread_ptr) {
      if (s.last < s.lastread_ptr)
        s.lastread_pos = s.counted;
      else if (s.lastread_ptr < s.first)
        s.lastread_pos = 0;
    }
    if (kmb_settings.scan_log)
      kmb_log(kmb_scan_log_line("b:" + std::to_string(b + 1), s.counted, s.lastread_pos, s.first,
                                s.last, s.lastread_ptr, w.user_number, 0, false));
    if (s.counted != s.expected)
      count_report(w,
                   "! Counted " + std::to_string(s.counted) + " active msgs in " + L.format +
                       " board " + std::to_string(b + 1) + ".",
                   s.expected);
  }
}

void wide_scan_pm(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsWideScanPM", "KestWideScanPM"));
  const HudsLayout& L = *w.L;
  if (!w.stats_made) wide_scan(w);
  w.pm_scanned = 1;
  w.personal.clear();
  std::vector<uint32_t> position(L.boards, 0);
  // Big chunks: one pass over the file in few reads is the whole cost.
  constexpr size_t kChunk = 4096;
  std::vector<uint8_t> chunk(kChunk * HUDS_TOIDX_SIZE);
  const std::vector<std::string> names = pm_names();
  size_t in_chunk = 0, chunk_start = 0;
  uint32_t invalid = 0;
  const size_t n = w.index.size();
  for (size_t i = 0; i < n; ++i) {
    if (i >= chunk_start + in_chunk) {
      // Read at the records' own offsets: nothing else moves this handle's
      // position behind our back, but nothing needs to rely on it either.
      chunk_start = i;
      size_t want = std::min(kChunk, n - i);
      size_t got = w.toidx.read_at(uint64_t(i) * HUDS_TOIDX_SIZE, chunk.data(), want * HUDS_TOIDX_SIZE);
      in_chunk = got / HUDS_TOIDX_SIZE;
      if (in_chunk == 0) {
        kmb_log("! " + base_file(w, "MSGTOIDX") + " ends at record " + std::to_string(i) +
                " of " + std::to_string(n) + "; the personal-mail scan stops there.");
        break;
      }
    }
    const HudsIndexRec& r = w.index[i];
    if (r.msgno == L.deleted) continue;
    if (!valid_board(L, r.board)) {
      ++invalid;
      continue;
    }
    uint32_t pos = ++position[r.board - 1];
    HudsBoardStats& s = w.stats[r.board - 1];
    // New is what comes after the last-read position, as in the other
    // formats: a board where nothing is read counts its first message too.
    if (pos <= s.lastread_pos) continue;
    const uint8_t* rec = chunk.data() + (i - chunk_start) * HUDS_TOIDX_SIZE;
    if (!is_user_name(rec, names)) continue;
    w.personal.push_back(r);
    ++s.personal;
  }
  std::sort(w.personal.begin(), w.personal.end(),
            [](const HudsIndexRec& a, const HudsIndexRec& b) {
              return a.board != b.board ? a.board < b.board : a.msgno < b.msgno;
            });
  if (invalid) invalid_board_report(w, invalid);
}

}  // namespace hudson

void HudsWideOpenAll() {
  if (HudsWide* w = HudsWideState(kHudsonLayout)) hudson::wide_open(*w);
}
void HudsWideCloseAll() {
  if (HudsWide* w = HudsWideState(kHudsonLayout)) hudson::wide_close(*w);
}
void KestWideOpenAll() {
  if (HudsWide* w = HudsWideState(kKestbaseLayout)) hudson::wide_open(*w);
}
void KestWideCloseAll() {
  if (HudsWide* w = HudsWideState(kKestbaseLayout)) hudson::wide_close(*w);
}

using hudson::tn;

void HudsonArea::raw_scan(bool fill) {
  FuncTrackScope track(tn(L, "HudsRawScan", "KestRawScan"));
  if (!data && !attach()) return;
  HudsWide& w = *data;
  if (w.wide_open && !w.stats_made) hudson::wide_scan(w);
  bool valid = hudson::valid_board(L, board);

  // Inside the wide open a count is all the area list asks for; an open
  // area's own list must still be filled from the index.
  if (!fill && w.stats_made && !w.stats.empty()) {
    HudsBoardStats s = valid ? w.stats[board - 1] : HudsBoardStats{};
    if (msgno_list) msgno_list->set_second_count(s.counted);
    lastread_index = s.lastread_pos;
    lastread_msgno = s.lastread_num;
    return;
  }

  bool opened_here = false;
  if (!hudson::in_use(w)) {
    hudson::wide_open(w);
    opened_here = true;
  }
  uint32_t mark = valid ? w.lastread_rec[board - 1] : 0;
  uint32_t expected = valid ? w.base_info.active[board - 1] : 0;
  uint32_t* out = fill && msgno_list ? msgno_list->resize(expected) : nullptr;
  KmbLastreadFinder finder(mark);
  uint32_t count = 0, first = 0, last = 0;
  for (const HudsIndexRec& r : w.index) {
    if (r.msgno == L.deleted || r.board != board || !valid) continue;
    if (out) {
      // MSGINFO's count only sizes the list: the index is what is there.
      if (count < expected)
        out[count] = r.msgno;
      else
        msgno_list->append(r.msgno);
    }
    if (!count) first = r.msgno;
    last = r.msgno;
    finder.add(r.msgno);
    ++count;
  }
  kmb_lastread_pos lr = finder.result();
  if (count != expected)
    hudson::count_report(w,
                 "! Counted " + std::to_string(count) + " active msgs in " + L.format + " board " +
                     std::to_string(board) + " (" + echo_id() + ").",
                 expected);
  if (msgno_list) {
    if (out) msgno_list->resize(count);
    msgno_list->set_second_count(count);
  }
  lastread_index = lr.index;
  lastread_msgno = lr.msgno;
  if (kmb_settings.scan_log)
    kmb_log(kmb_scan_log_line("b:" + std::to_string(board), count, lr.index, first, last, mark,
                              w.user_number, 0, false));
  if (opened_here) hudson::wide_close(w);
}

void HudsonArea::scan() {
  FuncTrackScope track(tn(L, "HudsScan", "KestScan"));
  raw_scan(true);
}

void HudsonArea::scan_area() {
  FuncTrackScope track(tn(L, "HudsScanArea", "KestScanArea"));
  raw_scan(false);
}

void HudsonArea::scan_area_pm() {
  FuncTrackScope track(tn(L, "HudsScanAreaPM", "KestScanAreaPM"));
  if (pm_list) pm_list->reset();
  if (!data && !attach()) return;
  HudsWide& w = *data;
  if (w.wide_open && !w.pm_scanned) hudson::wide_scan_pm(w);
  if (!w.wide_open || !w.stats_made) {
    if (kmb_settings.scan_log) kmb_log("- Oops!  Fell into empty bracket.");
    return;
  }
  HudsBoardStats s = hudson::valid_board(L, board) ? w.stats[board - 1] : HudsBoardStats{};
  auto it = std::lower_bound(w.personal.begin(), w.personal.end(), board,
                             [](const HudsIndexRec& r, uint32_t b) { return r.board < b; });
  for (; pm_list && it != w.personal.end() && it->board == board; ++it) pm_list->append(it->msgno);
  if (msgno_list) msgno_list->set_second_count(s.counted);
  lastread_index = s.lastread_pos;
  lastread_msgno = s.lastread_num;
  if (kmb_settings.scan_log)
    kmb_log(kmb_scan_log_line("b:" + std::to_string(board), s.counted, s.lastread_pos, s.first,
                              s.last, s.lastread_ptr, w.user_number, int32_t(s.personal), true));
}
