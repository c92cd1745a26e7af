/*
 * Fills the parts of an entry that the readers share, and orders a key against an index name. The
 * comparison folds direction and depth of agreement into one signed number, from which a search
 * can take both the side to go on and the nearer neighbour.
 */
#include "msgbase/nodelist/knlst.h"

#include <algorithm>

#include "foundation/util/crc.h"

KNLst::~KNLst() = default;

void KNLstEntry::clear_texts() {
  sysop[0] = status[0] = system[0] = location[0] = phone[0] = baud[0] = flags[0] = '\0';
}

void KNLstEntry::set_address(const ftn_addr& a) {
  address = a;
  a.make_string(address_text, sizeof address_text);
}

int knlst_compare_names(const char* key, size_t key_len, const char* name, size_t name_len,
                        bool fold) {
  const size_t n = key_len < name_len ? key_len : name_len;
  const auto* a = reinterpret_cast<const unsigned char*>(key);
  const auto* b = reinterpret_cast<const unsigned char*>(name);
  size_t i = 0;
  if (fold) {
    while (i < n && (a[i] == b[i] || ktr_detail::ascii_lower(a[i]) == ktr_detail::ascii_lower(b[i]))) ++i;
  } else {
    i = static_cast<size_t>(std::mismatch(a, a + n, b).first - a);
  }
  // Key "Doe" against "Dot" agrees for two bytes, so pos is 3 and 'e' < 't' gives -3. The cap
  // keeps i + 1 inside an int.
  int pos = static_cast<int>(i < 0x7FFFFFFE ? i + 1 : 0x7FFFFFFF);
  if (i == n) {  // one is a beginning of the other: the shorter is the smaller
    if (key_len == name_len) return 0;
    return key_len > name_len ? pos : -pos;
  }
  int x = fold ? ktr_detail::ascii_lower(a[i]) : a[i];
  int y = fold ? ktr_detail::ascii_lower(b[i]) : b[i];
  return x > y ? pos : -pos;
}
