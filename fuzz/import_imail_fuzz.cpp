// libFuzzer target: the IMAIL importer over a hostile IMAIL.CF and IMAIL.AR
// of any structure revision (see importer_fuzz.h).
// fuzz-max-len: 40000
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"IMAIL.CF", "IMAIL.AR"},
                            [](kareafile& af, char* text) { af.read_imail(text); }, "");
}
