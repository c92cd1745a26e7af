/*
 * Turns settings counted from the right screen edge into absolute columns for the present width.
 * The first call of each function keeps the configured values, and later calls compute from those
 * copies, because the settings themselves are overwritten with the results.
 */
#include "services/screen_widths.h"

#include <array>
#include <cstdint>

#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kvid.h"

namespace {

int32_t from_right(int32_t value) { return value <= 0 ? value + kvid.screen_cols : value; }
// Unlike from_right, 0 stays 0 here, as it is a valid left column. On 80 columns -1 gives 79 in
// both, but 0 gives 80 only in from_right.
int32_t negative_from_right(int32_t value) { return value < 0 ? value + kvid.screen_cols : value; }

struct Margins {
  bool kept = false;
  int32_t edit_margin = 0, edit_quote_margin = 0;
} g_margins;

struct Columns {
  bool kept = false;
  std::array<int32_t, 6> header{};
  std::array<int32_t, 4> form{};
} g_columns;

// The order must match the kept array, since values are saved and written back by index.
std::array<int32_t*, 6> header_fields() {
  return {&CFG->header_date_column, &CFG->header_date_width, &CFG->header_name_column,
          &CFG->header_name_width,  &CFG->header_addr_column, &CFG->header_addr_width};
}
std::array<int32_t*, 4> form_fields() {
  return {&EDIT->name_field[0], &EDIT->name_field[1], &EDIT->address_field[0], &EDIT->address_field[1]};
}

}  // namespace

void ResolveScreenMargins() {
  if (!CFG || !EDIT) return;
  if (!g_margins.kept) {
    g_margins = {true, EDIT->margin, EDIT->quote_margin};
    CFG->display_margin_now = from_right(CFG->display_margin);
  } else if (CFG->display_margin <= 0 || CFG->display_margin_now > kvid.screen_cols) {
    // A configured margin of 0 or less is computed anew; a positive one only has its present value
    // cut to the screen, so 100 becomes 80 on 80 columns.
    CFG->display_margin_now = CFG->display_margin <= 0 ? from_right(CFG->display_margin) : kvid.screen_cols;
  }
  // A kept -5 gives 75 on 80 columns and 55 after a resize to 60.
  EDIT->margin = from_right(g_margins.edit_margin);
  CFG->quote_margin_now = from_right(CFG->quote_margin);
  EDIT->quote_margin = from_right(g_margins.edit_quote_margin);
}

void ResolveHeaderColumns() {
  if (!CFG || !EDIT) return;
  const std::array<int32_t*, 6> header = header_fields();
  const std::array<int32_t*, 4> form = form_fields();
  if (!g_columns.kept) {
    g_columns.kept = true;
    for (size_t i = 0; i < header.size(); ++i) g_columns.header[i] = *header[i];
    for (size_t i = 0; i < form.size(); ++i) g_columns.form[i] = *form[i];
  }
  for (size_t i = 0; i < header.size(); ++i) *header[i] = negative_from_right(g_columns.header[i]);
  for (size_t i = 0; i < form.size(); ++i) *form[i] = negative_from_right(g_columns.form[i]);
}
