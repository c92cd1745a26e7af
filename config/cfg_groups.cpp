// The GROUP blocks of the configuration: the group table that takes their
// member patterns and items, the file that receives the item bytes, and the
// in-group state that every group-aware keyword consults.
#include <string>
#include <string_view>
#include <vector>

#include "config/cfg_complete.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/beside_file.h"
#include "foundation/util/crc.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"
#include "foundation/util/tokens.h"

Grp* GRP = nullptr;
kfile GroupFile;

namespace {

bool g_in_group = false;
int g_group_count = 0;

// The new random-system image of this compile.
BesideFile g_group_image;
bool g_group_image_failed = false;
bool g_group_image_pending = false;

void close_group_file() {
  // A stream goes with its handle.
  if (GroupFile.isopen()) GroupFile.close();
}

}  // namespace

bool CfgInGroup() { return g_in_group; }
int CfgGroupCount() { return g_group_count; }
void CfgSetGroupCount(int count) { g_group_count = count; }
void CfgResetGroupState() {
  g_in_group = false;
  g_group_count = 0;
  CfgDiscardGroupImage();
  g_group_image_failed = false;
}

void CfgFinishGroups() {
  if (GRP) {
    GRP->prepare();
    GRP->set_file(nullptr);
  }
  if (g_group_image.file().isopen()) {
    if (!g_group_image.finish()) {
      g_group_image_failed = true;
      g_group_image.discard();
    } else {
      g_group_image_pending = true;
      // The items are read from the new file from now on; the handle stays
      // valid when the file is renamed into place (or dropped).
      close_group_file();
      if (GRP && GroupFile.fopen(g_group_image.scratch().c_str(), "rb", platform::share_deny_none))
        GRP->set_file(&GroupFile);
    }
  }
  g_in_group = false;
}

bool CfgGroupImageOk() { return !g_group_image_failed; }
bool CfgGroupImagePending() { return g_group_image_pending; }

void CfgFileSum(const char* path, uint32_t& crc, int64_t& size) {
  crc = 0;
  size = -1;
  kfile f;
  if (f.open(path, platform::open_rdonly, platform::share_deny_none) == -1) return;
  uint32_t h = 0xFFFFFFFFu;
  int64_t total = 0;
  std::vector<char> buf(64 * 1024);
  for (;;) {
    const int32_t got = f.read(buf.data(), static_cast<uint32_t>(buf.size()));
    if (got < 0) return;
    if (got == 0) break;
    h = strcrc32(std::string_view(buf.data(), static_cast<size_t>(got)), false, h);
    total += got;
  }
  crc = h ^ 0xFFFFFFFFu;
  size = total;
}

void CfgGroupImageSum(uint32_t& crc, int64_t& size) {
  crc = 0;
  size = 0;
  if (g_group_image_pending) CfgFileSum(g_group_image.scratch().c_str(), crc, size);
}

bool CfgInstallGroupImage() {
  if (!g_group_image_pending) return true;
  if (!g_group_image.install()) return false;
  g_group_image_pending = false;
  return true;
}

void CfgDiscardGroupImage() {
  g_group_image.discard();
  g_group_image_pending = false;
}

void CfgNothing() {}

// ---- groups -------------------------------------------------------------------------

void CfgGroup() {
  char* name;
  char* rest = KeywordArg;
  get_token(name, rest);
  if (GRP) {
    if (!g_group_image.file().isopen() && !g_group_image_pending && !g_group_image_failed) {
      const std::string image = CfgFullPath(CfgOwnFileName(CFG->rand_image, "KESTRAND.KSO").c_str());
      if (g_group_image.create(image.c_str()))
        GRP->set_file(&g_group_image.file());
      else
        g_group_image_failed = true;
    }
    GRP->add_group(name);
  }
  g_in_group = true;
  ++g_group_count;
}

void CfgMember() {
  if (!g_in_group || !GRP) return;
  for (const std::string& p : CfgListPieces(KeywordArg)) GRP->add_member(p.c_str());
}

void CfgEndGroup() { g_in_group = false; }
