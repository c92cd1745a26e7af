#include "msgbase/nodelist/knlst.h"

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
  for (size_t i = 0;; ++i) {
    int a = i < key_len ? static_cast<unsigned char>(key[i]) : -1;
    int b = i < name_len ? static_cast<unsigned char>(name[i]) : -1;
    if (a < 0 && b < 0) return 0;
    if (fold) {
      if (a >= 0) a = ktr_detail::ascii_lower(static_cast<unsigned char>(a));
      if (b >= 0) b = ktr_detail::ascii_lower(static_cast<unsigned char>(b));
    }
    if (a != b) {
      int pos = static_cast<int>(i < 0x7FFFFFFF ? i + 1 : 0x7FFFFFFF);
      return a > b ? pos : -pos;
    }
  }
}
