#include "config/quick_install.h"

void InstallDetect(const char* install_dir) { (void)install_dir; }

int InstallPrompt() { return -1; }

int InstallGetLine(const char* prompt, char* buffer, int max) {
  (void)prompt;
  (void)max;
  buffer[0] = '\0';
  return -1;
}
