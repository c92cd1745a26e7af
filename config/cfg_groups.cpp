// The GROUP blocks of the configuration: the group table that takes their
// member patterns and items, the file that receives the item bytes, and the
// in-group state that every group-aware keyword consults.
#include <string>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/kestro_cfg.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"
#include "foundation/util/tokens.h"

Grp* GRP = nullptr;
kfile GroupFile;

namespace {

bool g_in_group = false;
int g_group_count = 0;

}  // namespace

bool CfgInGroup() { return g_in_group; }
int CfgGroupCount() { return g_group_count; }
void CfgSetGroupCount(int count) { g_group_count = count; }
void CfgResetGroupState() {
  g_in_group = false;
  g_group_count = 0;
}

void CfgFinishGroups() {
  if (GRP) {
    GRP->prepare();
    GRP->set_file(nullptr);
  }
  if (GroupFile.isopen()) GroupFile.fclose();
  g_in_group = false;
}

void CfgNothing() {}

// ---- groups -------------------------------------------------------------------------

void CfgGroup() {
  char* name;
  char* rest = KeywordArg;
  get_token(name, rest);
  if (GRP) {
    if (!GroupFile.isopen()) {
      const std::string image = CfgFullPath(CFG->rand_image.c_str());
      if (GroupFile.fopen(image.c_str(), "wb", CFG->share_mode)) GRP->set_file(&GroupFile);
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
