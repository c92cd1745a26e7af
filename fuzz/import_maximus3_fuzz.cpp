// libFuzzer target: the Maximus importer over a hostile MAX.PRM of version
// 3 with its string heap and the MAREA.DAT it names (see importer_fuzz.h).
// The seeds' MAX.PRM names the area file without a directory, so that it is
// the MAREA.DAT beside it.
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"MAX.PRM", "MAREA.DAT"},
                            [](kareafile& af, char* text) { af.read_maximus(text); }, "");
}
