// libFuzzer target: the D'Bridge importer over hostile DBRIDGE.PRM,
// DBRIDGE.ADF, DBRIDGE.AA1 and DBRIDGE.AA2 (see importer_fuzz.h); the low
// two bits of the switch byte name a layout switch, bit 2 none at all.
// fuzz-max-len: 16384
#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kSwitches[] = {"-1046", "-1047A22", "-1047A27", "-2011"};
  const std::string args = size && !(data[0] & 4) ? kSwitches[data[0] & 3] : "";
  return importer_fuzz::run(data, size, {"DBRIDGE.PRM", "DBRIDGE.AA1", "DBRIDGE.AA2", "DBRIDGE.ADF"},
                            [](kareafile& af, char* text) { af.read_dbridge(text); }, args);
}
