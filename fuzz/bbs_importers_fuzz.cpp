// libFuzzer target: the QuickBBS, RemoteAccess, SuperBBS, ProBoard,
// InterMail, LoraBBS, ME2, Opus, Portal, QFront, RA-ECHO, TMAIL, TosScan,
// WMail, AdeptXBBS and XMail importers, reached through kareafile::dispatch
// as an AREAFILE line reaches them. The first byte picks the program (the
// row of kPrograms); the rest is the input of importer_fuzz.h for that
// program's files. Drive C names the fuzz directory, so the DOS paths the
// files hold (a system directory, an AREAS.BBS of TMAIL.CFG) lead back into
// it. Seeds: bbs_importers_seeds.py, from the fixture sites; its table
// follows this one row for row.
// fuzz-max-len: 65536
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/crc.h"
#include "foundation/util/paths.h"
#include "fuzz/importer_fuzz.h"

namespace {

// Runs the program's importer over the files `names` ("{dir}" in `args`
// stands for the fuzz directory); with `no_dir` the line does not begin
// with the directory (ME2's begins with its description file).
template <size_t N>
int run(const uint8_t* data, size_t size, const char* program, const char* const (&names)[N], const char* args,
        bool no_dir = false) {
  return importer_fuzz::run(data, size, std::vector<const char*>(names, names + N),
                            [&](kareafile& af, char* text) {
                              af.install_importers();
                              char* line = text;
                              if (no_dir)
                                while (*line && *line != ' ') ++line;
                              af.dispatch(keyword_hash(program), line);
                            },
                            args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (importer_fuzz::dir().empty()) {
    importer_fuzz::setup();
    for (const char* sub : {"RA/SYSTEM", "IM/SYSTEM", "TM", "System"})
      std::filesystem::create_directories(importer_fuzz::dir() + "/" + sub);
  }
  set_drive_map('C', importer_fuzz::dir());
  const uint8_t pick = data[0];
  ++data;
  --size;
  static const char* const quickbbs[] = {"CONFIG.BBS", "QUICKCFG.DAT", "MSGCFG.DAT", "AREAS.BBS"};
  static const char* const remoteaccess[] = {"CONFIG.RA", "MESSAGES.RA", "RA/SYSTEM/MESSAGES.RA", "AREAS.BBS"};
  static const char* const superbbs[] = {"CONFIG.BBS", "SCONFIG.BBS", "BOARDS.BBS", "AREAS.BBS"};
  static const char* const proboard[] = {"CONFIG.PRO", "AKA.PRO", "MSGAREAS.PB"};
  static const char* const intermail[] = {"FD.SYS", "IM/SYSTEM/IMFOLDER.CFG", "IM/SYSTEM/FOLDER.CFG"};
  static const char* const lorabbs[] = {"CONFIG.DAT", "SYSMSG.DAT"};
  static const char* const me2[] = {"AREADESC.ME2", "AREAS.BBS"};
  static const char* const opus[] = {"SYSMSG.DAT", "SYSTEM.DAT", "SYSTEM10.DAT", "SYSTEM2.DAT", "SYSTEMA.DAT"};
  static const char* const portal[] = {"PORTAL.CFG", "PORTAL.ARE"};
  static const char* const qfront[] = {"QORIGIN.DAT", "QECHOS.DAT"};
  static const char* const raecho[] = {"AREAS.RAE"};
  static const char* const tmail[] = {"TMAIL.CFG", "TM/AREAS.BBS", "TM/ECHOES.LST"};
  static const char* const tosscan[] = {"SETUP.FD", "AREAFILE.FD"};
  static const char* const wmail[] = {"WMAIL.PRM", "AREAS.PRM"};
  static const char* const adeptxbbs[] = {"System/Message_Areas"};
  static const char* const xmail[] = {"XMAIL.CFG", "AREAS.XM"};
  switch (pick % 16) {
    case 0: return run(data, size, "QuickBBS", quickbbs, "{dir}/AREAS.BBS");
    case 1: return run(data, size, "RemoteAccess", remoteaccess, "{dir}/AREAS.BBS");
    case 2: return run(data, size, "SuperBBS", superbbs, "{dir}/AREAS.BBS");
    case 3: return run(data, size, "ProBoard", proboard, "");
    case 4: return run(data, size, "InterMail", intermail, "");
    case 5: return run(data, size, "LoraBBS", lorabbs, "");
    case 6: return run(data, size, "ME2", me2, "{dir}/AREADESC.ME2 {dir}/AREAS.BBS", true);
    case 7: return run(data, size, "OPUS", opus, "");
    case 8: return run(data, size, "Portal", portal, "");
    case 9: return run(data, size, "QFront", qfront, "");
    case 10: return run(data, size, "RA-ECHO", raecho, "");
    case 11: return run(data, size, "TMAIL", tmail, "");
    case 12: return run(data, size, "TosScan", tosscan, "");
    case 13: return run(data, size, "WMail", wmail, "");
    case 14: return run(data, size, "AdeptXBBS", adeptxbbs, "");
    default: return run(data, size, "XMail", xmail, "");
  }
}
