// libFuzzer target: the FastEcho importer over a hostile FASTECHO.CFG of
// any revision (see importer_fuzz.h).
// fuzz-max-len: 32768
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"FASTECHO.CFG"},
                            [](kareafile& af, char* text) { af.read_fastecho(text); }, "");
}
