#include "config/kestro_cfg.h"

#include "foundation/util/paths.h"

KestroCfg* CFG = nullptr;

void ResetCfgDefaults(KestroCfg& cfg, const std::string& home) {
  cfg = KestroCfg{};
  cfg.home_dir = home;
  cfg.kind_rank[1] = 1;   // net
  cfg.kind_rank[3] = 2;   // e-mail
  cfg.kind_rank[4] = 3;   // echo
  cfg.kind_rank[12] = 4;  // news
  cfg.kind_rank[16] = 5;  // local
  for (int c = 0; c < 256; ++c) cfg.drive_map[c] = static_cast<uint8_t>(c);
  // Opens follow the drive map of the library; a new compile starts it anew
  // with the letter map, so no mapping of an earlier compile outlives it.
  clear_drive_map();
}

const AkaEntry* MainAka() { return CFG && !CFG->aka.empty() ? &CFG->aka.front() : nullptr; }
