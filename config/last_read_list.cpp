// The last-read marks file: per area the last-read position and the counts
// the area selection screen shows, kept across runs with two older
// generations.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/cfg_quote.h"
#include "config/kestro_cfg.h"
#include "foundation/util/beside_file.h"
#include "foundation/util/error_text.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

std::string home_file(const char* made_up) { return CfgFullPath(platform::generated_name(made_up).c_str()); }

// A decimal number of the marks file: an optional sign and digits, nothing
// else. False for anything that is no number.
bool number(const char* text, int64_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (*end || errno) return false;
  out = v;
  return true;
}

// The fields of a usual marks line, fast: when `rest` holds only signs,
// digits and blanks, reads up to six numbers into `v` as the tokens and
// number() above would (the first token that is no number ends them) and
// gives their count in `fields`. False, with nothing read, for any other
// rest (quotes, commas, letters), which the tokens must read.
bool plain_numbers(const char* rest, int64_t v[6], int& fields) {
  for (const char* p = rest; *p; ++p)
    if (!(static_cast<unsigned char>(*p) <= 32 || (*p >= '0' && *p <= '9') || *p == '+' || *p == '-')) return false;
  fields = 0;
  const char* p = rest;
  while (fields < 6) {
    while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
    const char* end = p;
    while (static_cast<unsigned char>(*end) > 32) ++end;
    if (end == p) return true;
    const bool minus = *p == '-';
    const char* digits = p + (minus || *p == '+');
    uint64_t u = 0;
    const auto [stop, err] = std::from_chars(digits, end, u);
    // As strtoll: the magnitude of a negative number may reach 2^63.
    const uint64_t most = minus ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (digits == end || stop != end || err != std::errc() || u > most) return true;
    v[fields] = minus ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
    ++fields;
    p = end;
  }
  return true;
}

uint32_t as_count(int64_t v) { return v < 0 ? 0u : (v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v)); }

void report(const char* what, const std::string& path, int code) {
  LOG.printf("! The last-read marks could not be %s.", what);
  LOG.printf(": %s: %s", path.c_str(), os_error_string(os_error_from_errno(code ? code : EIO)));
}

}  // namespace

uint8_t Area::update_unread() {
  if (!(flags & AREA_FLAG_SCANNED)) return 0;
  // An open area counts its working list; a closed one what the scan found.
  const uint32_t total = driver->refcount > 0 ? msgnos.count() : msgnos.second_count();
  const uint32_t pos = driver->lastread_index;
  // A position from the marks file can lie past a base that was packed
  // since: nothing is unread then, never a wrapped count.
  const uint32_t now = total > pos ? total - pos : 0;
  if (scan_count == 0) unread = now;
  ++scan_count;
  if (now != unread)
    flags |= AREA_FLAG_UNREAD_CHANGED;
  else
    flags &= static_cast<uint8_t>(~AREA_FLAG_UNREAD_CHANGED);
  unread = now;
  if (now)
    flags |= AREA_FLAG_HAS_UNREAD;
  else
    flags &= static_cast<uint8_t>(~AREA_FLAG_HAS_UNREAD);
  return flags & AREA_FLAG_HAS_UNREAD;
}

bool AreaList::write_last_list() {
  const std::string lst = home_file("KESTLAST.LST");
  const std::string bk1 = home_file("KESTLAST.BK1");
  const std::string bk2 = home_file("KESTLAST.BK2");

  std::string text;
  text.reserve(items_.size() * 48);
  for (const Area* a : items_) {
    const kmb_area* d = a->driver;
    if (d->msgbase_type == MT_SEPARATOR) continue;
    const int64_t scans = (a->flags & AREA_FLAG_SCANNED) ? static_cast<int64_t>(a->scan_count) : -1;
    const int64_t fields[] = {d->lastread_index, a->msgnos.second_count(), a->unread, scans,
                              (a->flags & AREA_FLAG_UNREAD_CHANGED) ? 1 : 0, a->pm.second_count()};
    if (ConfigWordIsBare(d->echo_id()))
      text += d->echo_id();
    else
      text += ConfigWord(d->echo_id());
    char nums[6 * 21 + 1];
    char* at = nums;
    for (const int64_t v : fields) {
      *at++ = ' ';
      at = std::to_chars(at, nums + sizeof nums, v).ptr;
    }
    *at++ = '\n';
    text.append(nums, at);
  }

  // The new marks are complete on disk before any generation moves, so a
  // crash at any step leaves the last good marks under one of the names.
  BesideFile out;
  if (!out.create(lst.c_str()) || out.file().fwrite(text.data(), 1, text.size()) != text.size() || !out.finish()) {
    report("written", lst, out.error());
    return false;
  }
  // An older generation that cannot move on is written over by the next.
  (void)platform::rename_path(bk1.c_str(), bk2.c_str());
  // The current marks become the first generation while they stay in place
  // (a second name for the same file); where the file system has no second
  // names, they move there for the moment of the rename below.
  if (platform::path_exists(lst.c_str()) && platform::link_path(lst.c_str(), bk1.c_str()) != 0)
    (void)platform::rename_path(lst.c_str(), bk1.c_str());  // the install below reports
  if (!out.install()) {
    report("put into place", lst, out.error());
    return false;
  }
  return true;
}

bool AreaList::read_last_list() {
  const std::string lst = home_file("KESTLAST.LST");
  kfile f;
  if (f.open(lst.c_str(), platform::open_rdonly, CFG ? CFG->share_mode : platform::share_deny_none) == -1)
    return false;
  // Read in large blocks and split at line ends; a line is taken whole
  // however long it is, and a CR before its LF is dropped.
  std::vector<char> block(1024 * 1024);
  // The numbers of a line (what follows its echo id) into the area.
  auto take_fields = [](Area* a, char* rest) {
    int64_t v[6];
    int fields = 0;
    if (!plain_numbers(rest, v, fields)) {
      char* token;
      for (; fields < 6; ++fields) {
        get_token(token, rest);
        if (!number(token, v[fields])) break;
      }
    }
    if (fields < 4) {
      // The first four fields belong together; a line without them is not
      // taken at all.
      return;
    }
    a->driver->lastread_index = as_count(v[0]);
    a->msgnos.set_second_count(as_count(v[1]));
    a->unread = as_count(v[2]);
    if (v[3] == -1) {
      a->flags &= static_cast<uint8_t>(~AREA_FLAG_SCANNED);
    } else {
      a->scan_count = as_count(v[3]);
      a->flags |= AREA_FLAG_SCANNED;
    }
    a->update_unread();
    if (fields > 4) {
      if (v[4] & 1)
        a->flags |= AREA_FLAG_UNREAD_CHANGED;
      else
        a->flags &= static_cast<uint8_t>(~AREA_FLAG_UNREAD_CHANGED);
    }
    if (fields > 5) a->pm.set_second_count(as_count(v[5]));
  };
  // One line, NUL-terminated in place.
  auto take_line = [&](char* l, size_t n) {
    if (n && l[n - 1] == '\r') l[n - 1] = '\0';
    char* rest = l;
    char* token;
    get_token(token, rest);
    if (!*token) return;
    const uint32_t pos = echoid_position(token, false);
    if (pos != AreaIndex::kNone) take_fields(items_[pos], rest);
  };
  // The lines of a block go in a batch: the look-ups of a list of thousands
  // of areas reach beyond the nearer caches, so each line's slot, area and
  // texts are fetched a few lines before it is taken.
  struct Line {
    char* token;
    char* rest;
    uint64_t hash;
  };
  std::vector<Line> batch;
  auto run_batch = [&] {
    const size_t n = batch.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + 8 < n) by_echoid_.prefetch(batch[i + 8].hash);
      if (i + 4 < n) {
        const uint32_t p = by_echoid_.likely_first(batch[i + 4].hash);
        if (p != AreaIndex::kNone) __builtin_prefetch(items_[p]);
      }
      if (i + 2 < n) {
        const uint32_t p = by_echoid_.likely_first(batch[i + 2].hash);
        if (p != AreaIndex::kNone) {
          const kmb_area* d = items_[p]->driver;
          __builtin_prefetch(d);
          __builtin_prefetch(reinterpret_cast<const char*>(d) + 128);
          __builtin_prefetch(d->echo_id().data());
        }
      }
      const Line& l = batch[i];
      const uint32_t pos = echoid_position(l.token, l.hash, false);
      if (pos != AreaIndex::kNone) take_fields(items_[pos], l.rest);
    }
    batch.clear();
  };
  std::string pending;
  for (;;) {
    const int32_t got = f.read(block.data(), static_cast<uint32_t>(block.size()));
    if (got <= 0) break;
    char* p = block.data();
    char* const end = p + got;
    while (p < end) {
      char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!nl) {
        pending.append(p, end);
        break;
      }
      if (!pending.empty()) {
        // A line that began in the block before.
        pending.append(p, nl);
        take_line(pending.data(), pending.size());
        pending.clear();
      } else {
        *nl = '\0';
        size_t n = static_cast<size_t>(nl - p);
        if (n && p[n - 1] == '\r') p[--n] = '\0';
        char* rest = p;
        char* token;
        get_token(token, rest);
        if (*token) batch.push_back({token, rest, AreaKeyHash(token)});
      }
      p = nl + 1;
    }
    run_batch();
  }
  if (!pending.empty()) take_line(pending.data(), pending.size());
  return true;
}
