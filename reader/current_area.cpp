/*
 * Keeps the current area and, apart from it, an override for the text model that TextAreaScope
 * objects save and restore like a stack.
 */
#include "reader/current_area.h"

#include "config/area_list.h"
#include "reader/area_settings.h"

Area* AA = nullptr;
uint32_t current_area_id = 0;
uint32_t reader_area_id = 0;

uint32_t AreaListSetCurrent(AreaList& list, uint32_t index) {
  Area* a = list.area_at(index);
  AA = a;
  SettingsChoice.origin = static_cast<int32_t>(a->driver->origin_index);
  current_area_id = a->driver->area_id;
  return current_area_id;
}

namespace {
Area* g_text_area = nullptr;
// Tells a scope set to a null area from no scope at all.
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
