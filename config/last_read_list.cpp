#include "config/area_list.h"

uint8_t Area::update_unread() { return flags & AREA_FLAG_HAS_UNREAD; }

bool AreaList::write_last_list() { return false; }

bool AreaList::read_last_list() { return false; }
