// libFuzzer target: the GEcho importer over a hostile SETUP.GE and
// AREAFILE.GE (see importer_fuzz.h).
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"SETUP.GE", "AREAFILE.GE"},
                            [](kareafile& af, char* text) { af.read_gecho(text); }, "");
}
