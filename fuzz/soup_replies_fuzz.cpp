// libFuzzer target: a REPLIES file of hostile bytes is read for the lines of
// the two reply files. Nothing may crash.
// fuzz-max-len: 4096
#include <cstdint>
#include <string_view>

#include "packets/soup_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseSoupReplies(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
