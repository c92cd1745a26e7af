#include "config/config_image.h"

#include "config/area_defs.h"

int ReadConfig(int* force) {
  (void)force;
  return 1;
}

bool WriteConfig() { return false; }

void FreeConfigDependencies() {
  CfgDependencies().clear();
  CfgDependencies().shrink_to_fit();
}

std::string ConfigImagePath() { return std::string(); }

const char* ConfigImageIdDate() { return ""; }
const char* ConfigImageIdTime() { return ""; }
