// libFuzzer target: the Maximus importer over a hostile MAX.PRM and
// AREA.DAT of version 2 (see importer_fuzz.h).
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"MAX.PRM", "AREA.DAT"},
                            [](kareafile& af, char* text) { af.read_maximus(text); }, "");
}
