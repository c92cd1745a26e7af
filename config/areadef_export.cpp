#include <string>

#include "config/area_list.h"

bool AreaList::write_areadef_file(const char* file_name) {
  (void)file_name;
  return false;
}

std::string AreaExportPath() { return std::string(); }
