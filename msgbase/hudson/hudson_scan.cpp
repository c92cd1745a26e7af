// The scans of Hudson and Kestbase areas: an area's numbers and last-read
// point, and, inside the area-list scan's wide open, every board's figures
// and personal mail from one pass over the number index, with the addressee
// index read alongside. The pass walks the index records as they were read
// and keeps its room from one area-list scan to the next.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

// The addressee names a personal-mail scan matches: all configured ones, or
// the first. Most records are passed over on their length byte alone.
class PmNames {
 public:
  PmNames() {
    size_t n = (kmb_settings.pm_mode & 2) ? kmb_settings.user_names.size()
                                          : std::min<size_t>(1, kmb_settings.user_names.size());
    for (size_t i = 0; i < n; ++i)
      if (kmb_settings.user_names[i].size() <= 35) names_.push_back(kmb_settings.user_names[i]);
    for (unsigned len = 0; len < 256; ++len)
      for (const std::string& name : names_)
        if (name.size() == std::min(len, 35u)) wanted_[len] = true;
  }

  // False when no name has the length that `length_byte` stores.
  bool may_match(uint8_t length_byte) const { return wanted_[length_byte]; }
  // True when the counted addressee at `rec` is one of the names, ignoring case.
  bool matches(const uint8_t* rec) const {
    size_t len = std::min<size_t>(rec[0], 35);
    char text[36];
    std::memcpy(text, rec + 1, len);
    text[len] = '\0';
    for (const std::string& n : names_)
      if (n.size() == len && (std::memcmp(n.data(), text, len) == 0 ||
                              strnicmpw(n.c_str(), text, len) == 0))
        return true;
    return false;
  }

 private:
  std::vector<std::string> names_;
  bool wanted_[256] = {};
};

// What one pass over the index found besides the board figures.
struct PassResult {
  uint32_t invalid = 0;     // records of a board the layout lacks
  uint32_t pm_invalid = 0;  // the same among the records the addressee index covered
  size_t pm_end = 0;        // records the addressee index covered
};

// Keeps the record of `msgno` on `board` at `pos` as a candidate when it is
// addressed to the user. Out of the pass's loop, which seldom comes here.
[[gnu::noinline]] void add_candidate(HudsWide& w, const PmNames& names, const uint8_t* to_rec,
                                     uint32_t msgno, uint32_t board, uint32_t pos) {
  if (names.matches(to_rec)) w.scan_candidates.push_back({{msgno, uint16_t(board)}, pos});
}

// The slow step of a record in a pass that makes the figures: the board's
// first number and its last-read point, and from which number on the next
// records of the board need this step again.
inline void board_step(HudsBoardStats& s, HudsBoardTally& t, uint32_t msgno) {
  if (!s.first) s.first = msgno;
  if (!s.lastread_num && msgno >= s.lastread_ptr) {
    s.lastread_num = msgno;
    s.lastread_pos = t.count - (msgno != s.lastread_ptr ? 1 : 0);
  }
  // Every record until a first number is known; then those at or above
  // the pointer until one of them is the last-read number; then none (no
  // active record holds the highest number of all: Hudson's is below it and
  // Kestbase's is the deleted mark).
  t.threshold = !s.first ? 0 : !s.lastread_num ? s.lastread_ptr : UINT32_MAX;
}

// The records [from, to) of the pass, `kWidth` bytes each; the count of those
// on a board the layout lacks. Positions count the active records of each
// board; with kStats the figures grow, with kPm the records addressed to the
// user become candidates (`to_recs` holds the addressees of the records from
// `from` on). Whether a candidate is new is known only when the board's
// last-read position is, after the whole pass.
template <uint32_t kWidth, bool kStats, bool kPm>
[[gnu::noinline]] uint32_t pass_records(HudsWide& w, size_t from, size_t to,
                                        const uint8_t* to_recs, const PmNames* names) {
  const uint32_t deleted = w.L->deleted, boards = w.L->boards;
  HudsBoardTally* const tally = w.scan_tally.data();
  HudsBoardStats* const stats = w.stats.data();
  const uint8_t* rec = w.index.data() + from * kWidth;
  const uint8_t* to_rec = to_recs;
  uint32_t invalid = 0;
  for (size_t i = from; i < to; ++i, rec += kWidth, to_rec += kPm ? HUDS_TOIDX_SIZE : 0) {
    uint32_t msgno, board;  // as HudsIndex::walk decodes them
    if constexpr (kWidth == 3) {
      msgno = uint32_t(rec[0] | rec[1] << 8);
      board = rec[2];
    } else {
      msgno = uint32_t(rec[0] | rec[1] << 8 | rec[2] << 16 | uint32_t(rec[3]) << 24);
      board = uint32_t(rec[4] | rec[5] << 8);
    }
    if (msgno == deleted) continue;
    const uint32_t b = board - 1;
    if (b >= boards) [[unlikely]] {  // board 0 too
      ++invalid;
      continue;
    }
    HudsBoardTally& t = tally[size_t(b)];
    const uint32_t pos = ++t.count;
    if constexpr (kStats) {
      t.last = msgno;
      if (msgno >= t.threshold) [[unlikely]]
        board_step(stats[b], t, msgno);
    }
    if constexpr (kPm) {
      if (names->may_match(to_rec[0])) [[unlikely]]
        add_candidate(w, *names, to_rec, msgno, board, pos);
    }
  }
  return invalid;
}

// pass_records for the layout's index record size.
template <bool kStats, bool kPm>
uint32_t pass_stretch(HudsWide& w, size_t from, size_t to, const uint8_t* to_recs,
                      const PmNames* names) {
  if (w.L->idx_size == 3) return pass_records<3, kStats, kPm>(w, from, to, to_recs, names);
  return pass_records<6, kStats, kPm>(w, from, to, to_recs, names);
}

// One pass over the index, reading the addressee index alongside when
// `pm`: with `stats` it makes the board figures (w.stats, prepared by the
// caller), with `pm` the candidates for personal mail. Reports nothing.
PassResult board_pass(HudsWide& w, bool stats, bool pm) {
  const HudsLayout& L = *w.L;
  PassResult out;
  const size_t n = w.index.size();
  w.scan_tally.assign(L.boards, HudsBoardTally{});
  w.scan_candidates.clear();
  std::optional<PmNames> names;
  if (pm) names.emplace();
  // Few big reads, each small enough to stay in the cache while it is used.
  constexpr size_t kChunk = 8192;
  if (pm) w.scan_chunk.resize(kChunk * HUDS_TOIDX_SIZE);
  out.pm_end = n;
  for (size_t i = 0; i < n;) {
    size_t span = std::min(kChunk, n - i);
    if (pm) {
      size_t got = w.toidx.read_at(uint64_t(i) * HUDS_TOIDX_SIZE, w.scan_chunk.data(),
                                   span * HUDS_TOIDX_SIZE);
      size_t in_chunk = got / HUDS_TOIDX_SIZE;
      if (in_chunk == 0) {
        pm = false;
        out.pm_end = i;
        out.pm_invalid = out.invalid;
      } else {
        span = in_chunk;
      }
    }
    const uint8_t* to_recs = w.scan_chunk.data();
    if (stats && pm)
      out.invalid += pass_stretch<true, true>(w, i, i + span, to_recs, &*names);
    else if (stats)
      out.invalid += pass_stretch<true, false>(w, i, i + span, nullptr, nullptr);
    else if (pm)
      out.invalid += pass_stretch<false, true>(w, i, i + span, to_recs, &*names);
    else
      break;
    i += span;
  }
  if (pm) out.pm_invalid = out.invalid;
  if (stats)
    for (uint32_t b = 0; b < L.boards; ++b) {
      w.stats[b].counted = w.scan_tally[b].count;
      w.stats[b].last = w.scan_tally[b].last;
    }
  return out;
}

// Prepares w.stats for a pass that makes the board figures.
void begin_stats(HudsWide& w) {
  const HudsLayout& L = *w.L;
  w.stats_made = 1;
  w.stats.assign(L.boards, HudsBoardStats{});
  for (uint32_t b = 0; b < L.boards; ++b) {
    w.stats[b].expected = w.base_info.active[b];
    w.stats[b].lastread_ptr = w.lastread_rec[b];
  }
}

// Completes the board figures after their pass and reports what it found.
void end_stats(HudsWide& w, uint32_t invalid) {
  const HudsLayout& L = *w.L;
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

// Keeps the candidates past their board's last-read position as the
// personal-mail list, by board and number, and reports what the pass found.
void end_pm(HudsWide& w, const PassResult& pass) {
  const HudsLayout& L = *w.L;
  if (pass.pm_end < w.index.size())
    kmb_log("! " + base_file(w, "MSGTOIDX") + " ends at record " + std::to_string(pass.pm_end) +
            " of " + std::to_string(w.index.size()) + "; the personal-mail scan stops there.");
  // New is what comes after the last-read position, as in the other
  // formats: a board where nothing is read counts its first message too.
  std::vector<uint32_t>& start = w.scan_start;
  start.assign(L.boards + 1, 0);
  size_t kept = 0;
  for (HudsPmCandidate& c : w.scan_candidates) {
    HudsBoardStats& s = w.stats[c.rec.board - 1];
    if (c.pos <= s.lastread_pos) continue;
    ++s.personal;
    ++start[c.rec.board];
    w.scan_candidates[kept++] = c;
  }
  for (uint32_t b = 1; b <= L.boards; ++b) start[b] += start[b - 1];
  // Placed by board in index order; a board's numbers are sorted only when
  // the index has them out of order.
  w.personal.resize(kept);
  for (size_t i = 0; i < kept; ++i) {
    const HudsIndexRec& r = w.scan_candidates[i].rec;
    w.personal[start[r.board - 1]++] = r;
  }
  auto by_number = [](const HudsIndexRec& a, const HudsIndexRec& b) { return a.msgno < b.msgno; };
  for (size_t i = 0; i < kept;) {
    size_t j = i;
    while (j < kept && w.personal[j].board == w.personal[i].board) ++j;
    if (!std::is_sorted(w.personal.begin() + i, w.personal.begin() + j, by_number))
      std::sort(w.personal.begin() + i, w.personal.begin() + j, by_number);
    i = j;
  }
  if (pass.pm_invalid) invalid_board_report(w, pass.pm_invalid);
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
  begin_stats(w);
  PassResult pass = board_pass(w, true, false);
  end_stats(w, pass.invalid);
}

void wide_scan_pm(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsWideScanPM", "KestWideScanPM"));
  // The figures and the personal mail of every board from one pass, unless
  // an area's count asked for the figures first.
  bool stats = !w.stats_made;
  if (stats) begin_stats(w);
  w.pm_scanned = 1;
  w.personal.clear();
  PassResult pass = board_pass(w, stats, true);
  if (stats) end_stats(w, pass.invalid);
  end_pm(w, pass);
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
  const uint32_t deleted = L.deleted;
  if (valid) {
    w.index.walk([&](size_t, uint32_t msgno, uint32_t rec_board) {
      if (msgno == deleted || rec_board != board) return;
      if (out) {
        // MSGINFO's count only sizes the list: the index is what is there.
        if (count < expected)
          out[count] = msgno;
        else
          msgno_list->append(msgno);
      }
      if (!count) first = msgno;
      last = msgno;
      finder.add(msgno);
      ++count;
    });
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
