// libFuzzer target: the FMail importer over a hostile FMAIL.CFG and
// FMAIL.AR of any generation (see importer_fuzz.h).
// fuzz-max-len: 40000
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"FMAIL.CFG", "FMAIL.AR"},
                            [](kareafile& af, char* text) { af.read_fmail(text); }, "");
}
