// libFuzzer target: the PCBoard importer over a hostile conference list, its
// extension file and the PCBFIDO files of either version (see
// importer_fuzz.h). PCBOARD.DAT is made here: line 31 names the conference
// list and line 324 the directory, unless bit 0 of the switch byte leaves
// PCBFIDO out.
// fuzz-max-len: 16384
#include <fstream>
#include <string>

#include "fuzz/importer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return importer_fuzz::run(
      data, size, {"CNAMES.@@@", "CNAMES.ADD", "PCBFIDO.CFG", "AREAS.DAT", "AKAS.DAT", "ORIGINS.DAT"},
      [&](kareafile& af, char* text) {
        std::ofstream dat(importer_fuzz::dir() + "/PCBOARD.DAT", std::ios::binary);
        for (int n = 1; n <= 330; ++n) {
          if (n == 31)
            dat << "CNAMES\r\n";
          else if (n == 324)
            dat << (size && (data[0] & 1) ? "" : importer_fuzz::dir()) << "\r\n";
          else
            dat << "line " << n << "\r\n";
        }
        dat.close();
        af.read_pcboard(text);
      },
      "");
}
