// Which nodelist index a lookup reads: the one place that chooses among the
// four readers.
#pragma once

#include <memory>
#include <string>

#include "msgbase/nodelist/knlst.h"

// Where the configuration says the indexes lie; an empty text is a kind that
// is not configured.
struct nodelist_places {
  std::string version7;   // directory of NODEX.NDX, SYSOP.NDX, NODEX.DAT
  std::string frontdoor;  // directory of NODELIST.FDX, USERLIST.FDX
  std::string user_list;  // the sorted user-list file itself
  std::string own;        // directory of KESTNODE.KXN, KESTNODE.KXA, DEVUVUZU.DEV
};

// The reader for one lookup, by the first kind configured in this order:
// Version 7 (KNLstV7), FrontDoor (KNLstFD), the user list (KNLstFU), else the
// own kind (KNLstKT, over `own` even when that is empty). Never null. The
// reader has its nodelist path set and is not open yet; the caller owns it:
// open() (0: the index is missing or unreadable, make no lookup), then
// find_name / find_address (by name only when can_browse_address() is 0),
// previous / next and push_state / pop_state for the list, entry() and
// found(), then close() or simply delete it. A reader holds its files open
// between open() and close(); make a new one for each lookup so that an
// index rebuilt meanwhile is read afresh.
std::unique_ptr<KNLst> make_nodelist_reader(const nodelist_places& places);
