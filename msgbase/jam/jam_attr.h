// How the attribute bits of a stored JAM header map onto the program's
// attribute set. The message-type bits have no counterpart: they are
// written from the area's kind and never read.
#pragma once

#include <cstdint>

#include "foundation/util/attr.h"

// JAM attribute bits of a header, from an attribute set (DEL in word 1 gives
// the deleted bit).
uint32_t jam_attr_from_set(const Attr& set);

// Sets or clears every attribute-set bit that has a JAM counterpart from
// the stored bits; other bits of `set` stay as they are.
void jam_attr_to_set(uint32_t stored, Attr& set);
