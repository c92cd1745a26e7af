/*
 * Builds a blank record with the name as NUL-terminated text.
 */
#include "msgbase/users/xbbs_user.h"

#include <algorithm>

void XbbsUser::init_record(const char* name) {
  std::fill(record_.begin(), record_.end(), 0);
  put_cstring(0, 35, name);
}
