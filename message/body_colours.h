// The colours the text model gives its lines: entries of the configured
// colour table's message-text group.
#pragma once

#include <cstdint>

#include "config/colours.h"

// The attribute of slot `slot` (SLOT_WINDOW for text, SLOT_QUOTE,
// SLOT_KLUDGE, SLOT_TEARLINE, SLOT_ORIGIN, SLOT_TAGLINE ...) of the
// message-text colours, or light grey on black while no configuration is
// loaded.
inline int32_t BodyColour(int slot) {
  return CFG ? CFG->colours[static_cast<size_t>(COLOUR_BODY + slot)] : 7;
}
