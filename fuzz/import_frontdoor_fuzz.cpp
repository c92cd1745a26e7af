// libFuzzer target: the FrontDoor importer over a hostile SETUP.FD and
// FOLDER.FD, with an AREAS.BBS whose entries tag the folders (see
// importer_fuzz.h).
// fuzz-max-len: 32768
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(data, size, {"SETUP.FD", "AREAS.BBS", "FOLDER.FD"},
                            [](kareafile& af, char* text) { af.read_frontdoor(text); },
                            "{dir}/AREAS.BBS");
}
