// libFuzzer target: the Squish importer over a hostile SQUISH.CFG, a file it
// includes and the AREAS.BBS it names (see importer_fuzz.h); their INCLUDE
// and AREASBBS lines may name each other, themselves or anything else.
// fuzz-max-len: 32768
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"SQUISH.CFG", "AREAS2.CFG", "AREAS.BBS"},
                            [](kareafile& af, char* text) { af.read_squish(text); }, "");
}
