// What this process has written so far, from the kernel's own count
// (/proc/self/io): the bytes handed to write calls and the number of those
// calls, whatever file they went to. The difference of two readings is what
// the process wrote in between (a terminal's cost of a screen change).
#pragma once

#include <cstdio>
#include <cstring>

namespace ktr_test {

struct IoCount {
  long long bytes = 0, writes = 0;
};

// Zeros when the count cannot be read.
inline IoCount io_now() {
  IoCount c;
  FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return c;
  char name[64];
  long long v;
  while (std::fscanf(f, "%63[^:]: %lld\n", name, &v) == 2) {
    if (std::strcmp(name, "wchar") == 0) c.bytes = v;
    if (std::strcmp(name, "syscw") == 0) c.writes = v;
  }
  std::fclose(f);
  return c;
}

}  // namespace ktr_test
