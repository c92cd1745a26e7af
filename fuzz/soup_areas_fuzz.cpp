// libFuzzer target: an AREAS file of hostile bytes is read line by line,
// each kind and prefix judged. Nothing may crash, and a prefix taken as a
// file name of the packet never leads out of it.
// fuzz-max-len: 4096
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "packets/soup_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const SoupArea& a : ParseSoupAreas(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (IsPlainSoupPrefix(a.prefix) &&
        (a.prefix.find('/') != std::string::npos || a.prefix == ".." || a.prefix.find('\n') != std::string::npos))
      std::abort();
    const SoupKind k = ParseSoupKind(a.kind);
    if (k.imported && k.format != 'b' && k.format != 'B' && k.format != 'u' && k.format != 'm') std::abort();
  }
  return 0;
}
