// libFuzzer target: the timEd importer over a hostile TIMED.CFG, a file it
// includes and the Squish configuration it names (see importer_fuzz.h);
// their lines may run the other tossers' importers over anything they name.
// fuzz-max-len: 32768
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"TIMED.CFG", "MORE.CFG", "SQUISH.CFG"},
                            [](kareafile& af, char* text) { af.read_timed(text); }, "");
}
