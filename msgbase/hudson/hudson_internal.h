// What the parts of the Hudson and Kestbase driver share among themselves.
#pragma once

#include <string>

#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"

namespace hudson {

// The tracker name of the layout: `hudson_name` or `kest_name`.
const char* tn(const HudsLayout& L, const char* hudson_name, const char* kest_name);
// An export list ("NETMAIL") in the export-list directory.
std::string export_file(const HudsWide& w, const char* stem);
// Asks the program that holds the base to let go (MBUNLOCK.NOW).
void touch_unlock(const HudsWide& w);
// Opens `path` into `file` unless it is open, with the base's retry rules.
// False after a fatal report (test hooks only).
bool open_one(HudsWide& w, HudsFile& file, const std::string& path);
// True for a board number the layout has.
inline bool valid_board(const HudsLayout& L, uint32_t board) {
  return board >= 1 && board <= L.boards;
}

}  // namespace hudson

// Sets or clears the message attributes that the header's bits stand for.
void huds_attr_from_header(const HudsHeader& h, Attr& a);
