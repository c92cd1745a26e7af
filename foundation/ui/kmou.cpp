/*
 * Keeps the pointer state at rest: while present is 0, set_level forces level 0, so in_use() stays
 * false.
 */
#include "foundation/ui/kmou.h"

KMou kmou;

KMou::KMou() {
  present = 0;
  reset();
}

KMou::~KMou() { reset(); }

// hides and shows are left alone and keep counting.
void KMou::reset() {
  level = 0;
  counter = 1;
  buttons = event = col = row = 0;
}

void KMou::set_level(int32_t value) {
  if (!present) {
    level = 0;
    return;
  }
  level = value < 0 ? 0 : value > 3 ? 3 : value;
}

void KMou::hide() { ++hides; }
void KMou::show() { ++shows; }
void KMou::get_position() {}
void KMou::start_events() {}
int32_t KMou::button(int32_t) { return 0; }
void KMou::set_shape(uint16_t, uint16_t, uint16_t) {}
