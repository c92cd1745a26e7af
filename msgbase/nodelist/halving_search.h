// The search by halving that the readers of sorted records share (the user
// list, the own kind): records 1..n, the nearest record chosen on a miss.
#pragma once

#include <cstdint>

#include "msgbase/nodelist/knlst.h"

struct halving_result {
  int64_t record = 0;  // 1-based position reached; 0 when there are no records
  bool found = false;  // the record equals the key
  bool ok = true;      // false: a record could not be read, nothing decided
};

// Searches records 1..n for the key. compare(i, &c) compares the key with
// record i (knlst_compare_names' sign and size) and returns false when the
// record cannot be read.
//
// While lo < hi the middle record is read; a smaller key sets hi to one below
// the middle, a greater one lo to one above it; the record at lo is read once
// more at the end. The indices are signed, so a key before record 1 ends the
// loop instead of wrapping hi round to a huge number. On a miss, with r the
// last comparison and p the one before: one record back when |r| < |p|, else
// one record on when that one agrees further than r.
template <typename Compare>
halving_result halving_search(int64_t n, Compare compare) {
  halving_result res;
  if (n <= 0) return res;
  int64_t lo = 0, hi = n;
  int r = 0, p = 0;
  auto probe = [&](int64_t record) {
    int c = 0;
    if (!compare(record, &c)) return false;
    p = r;
    r = c;
    res.record = record;
    res.found = c == 0;
    return true;
  };
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (!probe(mid + 1)) return {res.record, false, false};
    if (res.found) return res;
    if (r < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  if (lo < n) {
    if (!probe(lo + 1)) return {res.record, false, false};
    if (res.found) return res;
  }
  if (knlst_closeness(r) < knlst_closeness(p)) {
    if (res.record > 1) --res.record;
  } else if (res.record < n) {
    int c = 0;
    if (compare(res.record + 1, &c) && knlst_closeness(c) > knlst_closeness(r)) ++res.record;
  }
  return res;
}
