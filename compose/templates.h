// Message templates: the text a template file puts into a new message (the
// greeting, the quoted original, the signature) and the choice of the
// template. Templates come with their own part of the program; until then
// a posting runs the template step and nothing changes.
#pragma once

#include <cstdint>

#include "reader/pick_lists.h"

struct ReaderMsg;

// picked_template (reader/pick_lists.h): 1 while the user picked a
// template for this posting; posting clears it at its end.

// Expands the template `file` into `msg` for posting mode `mode`, reading
// `original` and the area of `area_id`. Nonzero when it changed the header.
// For now: changes nothing, 0.
int32_t ExpandTemplate(int32_t mode, ReaderMsg& msg, ReaderMsg& original, const char* file, uint32_t area_id);
