#include "config/kestro_cfg.h"

#include "config/colours.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/paths.h"
#include "msgbase/nodelist/node_flag_names.h"

KestroCfg* CFG = nullptr;

void ResetCfgDefaults(KestroCfg& cfg, const std::string& home) {
  static const KestroCfg kFresh;
  cfg = kFresh;
  cfg.home_dir = home;
  cfg.kind_rank[1] = 1;   // net
  cfg.kind_rank[3] = 2;   // e-mail
  cfg.kind_rank[4] = 3;   // echo
  cfg.kind_rank[12] = 4;  // news
  cfg.kind_rank[16] = 5;  // local
  for (int c = 0; c < 256; ++c) cfg.drive_map[c] = static_cast<uint8_t>(c);
  cfg.palette.fill(-1);
  // A screen without colours starts from the set made for it.
  cfg.colours = BuiltinColours((kvid.adapter & 1) ? ColourSet::Mono : ColourSet::Normal);
  cfg.style_separators = std::string(" !\"$%&()+,.:;<=>@[\\]^`{|}~\n\r\t");
  // Opens follow the drive map of the library; a new compile starts it anew
  // with the letter map, so no mapping of an earlier compile outlives it.
  clear_drive_map();
  // Likewise the state that colour lines and flag names carry from line to
  // line of one compile.
  ResetColourSpecState();
  NODE_FLAG_NAMES = NodeFlagNames{};
}

const AkaEntry* MainAka() { return CFG && !CFG->aka.empty() ? &CFG->aka.front() : nullptr; }
