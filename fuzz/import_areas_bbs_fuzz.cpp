// libFuzzer target: the AREAS.BBS reader over a hostile AREAS.BBS (see
// importer_fuzz.h), named on the line as a file of the directory.
// fuzz-max-len: 32768
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"AREAS.BBS"}, [](kareafile& af, char* text) { af.read_areasbbs(text); },
                            "{dir}/AREAS.BBS");
}
