// libFuzzer target: an export list (ZODIVIR.LST, DEDOVUVO.LST) of hostile
// bytes is read. Nothing may crash; every line taken has an echo id without
// a blank and a message number above 0.
// fuzz-max-len: 4096
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "packets/export_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const ExportListLine& l : ParseExportList(std::string_view(reinterpret_cast<const char*>(data), size)))
    if (l.echoid.empty() || l.echoid.find(' ') != std::string::npos || l.msgno == 0) std::abort();
  return 0;
}
