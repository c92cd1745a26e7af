// libFuzzer target: a conference map file of hostile bytes is read. Nothing
// may crash, and what was read writes and reads back the same.
// fuzz-max-len: 4096
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "packets/qwk_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<QwkConference> map = ParseQwkConfMap(std::string_view(reinterpret_cast<const char*>(data), size));
  if (ParseQwkConfMap(FormatQwkConfMap(map)) != map) std::abort();
  return 0;
}
