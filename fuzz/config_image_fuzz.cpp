// libFuzzer target: hostile compiled configuration images. At start-up the
// target compiles a small configuration of its own (lists, groups, QWK
// conferences, drive directories, areas of several kinds) and writes its
// image. Each input replaces everything of that image after the header and
// the dependency list (which stay as written, so that the reader gets past
// them and into the record, the lists and the objects; the record's copy of
// the header is put right as well), and the checksum the image ends in is
// made to fit, so that the damage reaches the readers behind it. The image
// must be loaded whole or refused leaving nothing behind; nothing may
// crash, read out of bounds, leak or allocate without bound.
//
// With KTR_FUZZ_WRITE_SEEDS=<folder> the target only writes its seeds there
// (the part of its own image that an input stands for) and ends:
// fuzz/config_image_seeds.py runs it that way.
// fuzz-max-len: 131072
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_image_layout.h"
#include "config/cfg_reader.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/keyword_handlers.h"
#include "config/qwk.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"

namespace {

std::string g_dir;
std::string g_image;
std::string g_front;  // header, count and dependency entries
std::string g_body;   // what an input stands for

struct Run {
  KestroCfg cfg;
  KestroCfgEdit edit;
  Grp grp{53, 81};
  Qwk qwk;
  Run() {
    ResetCfgDefaults(cfg, g_dir + "/");
    cfg.cfg_file = "kestro.cfg";
    CFG = &cfg;
    EDIT = &edit;
    GRP = &grp;
    QWK = &qwk;
  }
  ~Run() {
    AREAS.reset();
    AREAS.release_drivers();
    AREAS.types_in_use = 0;
    grp.set_file(nullptr);
    if (GroupFile.isopen()) GroupFile.fclose();
    CFG = nullptr;
    EDIT = nullptr;
    GRP = nullptr;
    QWK = nullptr;
  }
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setup() {
  char tmpl[] = "/tmp/ktr_image_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  SetCfgOutput([](const char*) {});
  SetCfgBeep([] {});
  const std::string home = g_dir + "/";
  std::ofstream(home + "kestro.cfg")
      << "ADDRESS 2:250/1\nAKA 21:1/151\nUSERNAME Ada Lovelace\nORIGIN \"Fuzz site\"\nTAGLINE A tagline\n"
      << "MAPDRIVELETTER F " << home << "fido\nMAPDRIVELETTER C d\nEXTPROGRAM 1 0 /bin/true\n"
      << "AREA NETMAIL Netmail FN " << home << "netmail\n"
      << "AREADEF FIDO.TEST \"Tests\" A Echo Jam " << home << "fidotest . PVT\n"
      << "AREASEP SEP.ONE \"--- separator ---\" A Echo\n"
      << "AREADEF BOARD.ONE \"A board\" #2 Echo Hudson 12 .\n"
      << "AREADEF \"MY AREA\" \"Blank id\" 0 Local Squish \"" << home << "my area\" .\n"
      << "QWKCONF BBS1 CONF1 FIDO.TEST\nQWKBADECHO NETMAIL\nAREASCANRULE FIDO.* rule\n"
      << "GROUP fido\nMEMBERAREAS FIDO.*\nORIGIN \"Group origin\"\nTAGLINE Group tag\nENDOFGROUP\n"
      << "EDITCOMMENT trig comment text\nEDITCOMPLETE ab abc\n";
  {
    Run run;
    int force = 0;
    ReadConfig(&force);
    ReadKeys(force, 1);
    if (!WriteConfig()) std::abort();
    g_image = ConfigImagePath();
  }
  const std::string all = read_all(g_image);
  if (all.size() < kCfgHeaderBytes + 4) std::abort();
  const size_t n = static_cast<uint8_t>(all[kCfgHeaderBytes]) | static_cast<uint8_t>(all[kCfgHeaderBytes + 1]) << 8;
  const size_t front = kCfgHeaderBytes + 4 + n * kDependencyBytes;
  g_front = all.substr(0, front);
  g_body = all.substr(front, all.size() - front - 4);  // without the checksum
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup();
  if (const char* seeds = std::getenv("KTR_FUZZ_WRITE_SEEDS")) {
    std::ofstream(std::string(seeds) + "/own_image", std::ios::binary) << g_body;
    // The same image without its areas and objects: a short start.
    std::ofstream(std::string(seeds) + "/record_only", std::ios::binary) << g_body.substr(0, kCfgRecordBytes);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_image, std::ios::binary | std::ios::trunc);
    out << g_front;
    // The record repeats the header, which names this run's directory; the
    // seeds come from another run, so the copy is put right here.
    std::string body(reinterpret_cast<const char*>(data), size);
    if (body.size() >= kCfgHeaderBytes) body.replace(0, kCfgHeaderBytes, g_front, 0, kCfgHeaderBytes);
    const std::string image = g_front + body;
    const uint32_t sum = ConfigImageChecksum(image.data(), image.size());
    const char tail[4] = {static_cast<char>(sum), static_cast<char>(sum >> 8), static_cast<char>(sum >> 16),
                          static_cast<char>(sum >> 24)};
    out << image;
    out.write(tail, 4);
  }
  Run run;
  int force = 0;
  if (LoadConfigImage(&force)) {
    // What was loaded is used the way the program uses it.
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      const kmb_area* d = AREAS.area_at(i)->driver;
      if (GRP->select(d->echo_id().c_str())) {
        char buf[128];
        GRP->get_item(28, buf, sizeof buf, 0);
      }
    }
    AREAS.sort("EBG");
  } else if (AREAS.count() != 0 || !CFG->aka.empty()) {
    std::abort();  // a refused image left something behind
  }
  return 0;
}
