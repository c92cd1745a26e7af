/*
 * Keeps the current help category and a stack of saved ones, so that a screen can set its own
 * category and later bring back the one it found. Each public operation first tests that help is
 * defined, and the three pushes share one helper that guards the end of the array.
 */
#include "foundation/ui/help_categories.h"

#include "foundation/ui/kwin.h"

help_definition help_block;

namespace {

bool defined() { return kwin.help_def != nullptr; }

int32_t push(int32_t value) {
  help_definition* h = kwin.help_def;
  // stack_top is the index of the newest entry, so 19 means that all 20 slots are taken; from the
  // empty value -1 the first push fills slot 0.
  if (h->stack_top >= 19) return win_set_error(WERR_HELP_FULL);
  h->stack[++h->stack_top] = value;
  return win_set_error(WERR_NONE);
}

}  // namespace

int32_t help_set(int32_t category) {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  kwin.help_category = category;
  if (kwin.active) kwin.active->help_category = category;
  return win_set_error(WERR_NONE);
}

int32_t help_push(int32_t category) {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  int32_t rc = push(kwin.help_category);
  if (rc) return rc;
  return help_set(category);
}

int32_t help_push_current() {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  return push(kwin.help_category);
}

int32_t help_push_number(int32_t category) {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  return push(category);
}

int32_t help_pop() {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  help_definition* h = kwin.help_def;
  if (h->stack_top < 0) return win_set_error(WERR_HELP_EMPTY);
  kwin.help_category = h->stack[h->stack_top--];
  return win_set_error(WERR_NONE);
}

int32_t help_drop() {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  help_definition* h = kwin.help_def;
  if (h->stack_top < 0) return win_set_error(WERR_HELP_EMPTY);
  --h->stack_top;
  return win_set_error(WERR_NONE);
}

int32_t help_clear() {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  kwin.help_category = 0;
  kwin.help_def->stack_top = -1;
  return win_set_error(WERR_NONE);
}
