// libFuzzer target: the FidoPCB importer over a hostile FIDOPCB.CFG (see
// importer_fuzz.h).
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"FIDOPCB.CFG"}, [](kareafile& af, char* text) { af.read_fidopcb(text); },
                            "");
}
