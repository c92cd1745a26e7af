// libFuzzer target: the Ezycom importer over hostile CONFIG.EZY,
// CONSTANT.EZY and MESSAGES.EZY (see importer_fuzz.h).
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"CONFIG.EZY", "CONSTANT.EZY", "MESSAGES.EZY"},
                            [](kareafile& af, char* text) { af.read_ezycom(text); }, "");
}
