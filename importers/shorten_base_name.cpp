/*
 * Scans for the last separator, then truncates what follows it by writing a terminator.
 */
#include "importers/shorten_base_name.h"

#include <cstring>

char* shorten_base_name(char* path) {
  if (!path || std::strlen(path) <= 8) return path;
  char* name = path;
  for (char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  if (std::strlen(name) > 8) name[8] = '\0';
  return path;
}
