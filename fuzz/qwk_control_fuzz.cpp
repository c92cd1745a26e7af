// libFuzzer target: CONTROL.DAT of hostile bytes is read for its BBS id and
// conferences. Nothing may crash or loop, a BBS id taken as a file name is
// never a path, and the conference map written of the conferences reads
// back the same.
// fuzz-max-len: 4096
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "packets/qwk_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QwkControl c = ParseQwkControl(std::string_view(reinterpret_cast<const char*>(data), size));
  if (IsPlainBbsId(c.bbs_id) && (c.bbs_id.size() > 8 || c.bbs_id.find('/') != std::string::npos || c.bbs_id == ".."))
    std::abort();
  if (ParseQwkConfMap(FormatQwkConfMap(c.conferences)) != c.conferences) std::abort();
  return 0;
}
