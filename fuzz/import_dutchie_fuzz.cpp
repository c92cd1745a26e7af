// libFuzzer target: the Dutchie importer over a hostile DUTCHIE.ARE (see
// importer_fuzz.h).
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"DUTCHIE.ARE"}, [](kareafile& af, char* text) { af.read_dutchie(text); },
                            "");
}
