#include "reader/current_area.h"

Area* AA = nullptr;

namespace {
Area* g_text_area = nullptr;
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
