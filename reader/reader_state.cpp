/*
 * Holds the state the reader's parts share and works out the width left for message text beside
 * the scroll bar.
 */
#include "reader/reader_state.h"

#include "config/kestro_cfg.h"
#include "foundation/ui/kvid.h"

ReaderMsg* reader_msg = nullptr;
ReaderFlags reader_flags;
uint32_t reader_area_id = 0;
uint32_t previous_area_id = 0;

int32_t ScrollBarColumns() { return CFG && CFG->scroll_bar_column ? 1 : 0; }

int32_t DisplayWidth() {
  int32_t margin = CFG ? CFG->display_margin_now : 0;
  // An unset or too wide margin means the whole screen: 80 columns less a one-column bar give 79.
  if (margin <= 0 || margin > kvid.screen_cols) margin = kvid.screen_cols;
  const int32_t width = margin - ScrollBarColumns();
  return width > 0 ? width : 1;
}
