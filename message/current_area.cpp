/*
 * Entering an area sets AA, its id and the origin choice together, while a TextAreaScope lays
 * another area over AA for the text model until it ends.
 */
#include "message/current_area.h"

#include "config/area_list.h"
#include "message/area_settings.h"

Area* AA = nullptr;
uint32_t current_area_id = 0;

uint32_t AreaList::set_current(uint32_t index) {
  AA = area_at(index);
  SettingsChoice.origin = static_cast<int32_t>(AA->driver->origin_index);
  current_area_id = area_id(index);
  return current_area_id;
}

int AreaList::set_current_id(uint32_t id) {
  const int index = find_area_id(id);
  if (index >= 0) set_current(static_cast<uint32_t>(index));
  return index;
}

namespace {
Area* g_text_area = nullptr;
// Kept apart from the pointer so that a scope opened with a null area yields null instead of
// falling back to AA.
bool g_text_area_set = false;
}  // namespace

Area* TextArea() { return g_text_area_set ? g_text_area : AA; }

TextAreaScope::TextAreaScope(Area* area) : saved_(g_text_area), saved_set_(g_text_area_set) {
  g_text_area = area;
  g_text_area_set = true;
}

TextAreaScope::~TextAreaScope() {
  g_text_area = saved_;
  g_text_area_set = saved_set_;
}
