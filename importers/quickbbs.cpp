// QuickBBS: the 200 boards of CONFIG.BBS, or, when QUICKCFG.DAT lies beside
// it, the boards of MSGCFG.DAT (more than 200 of them: the whole base is in
// the Kestbase format) with the addresses and the Hudson directory of
// QUICKCFG.DAT. The boards get their echo tags by board number from the
// AREAS.BBS-format files the line names.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "importers/foreign_record.h"
#include "importers/hudson_boards.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kQuickCfg = 2084;
constexpr size_t kQuickCfgAddresses = 11;
constexpr size_t kMsgCfgRecord = 148;

}  // namespace

void kareafile::read_quickbbs(char* text) {
  ImportRun run(*this, "QuickBBS", text);
  std::string origin;
  const std::string dir = run.directory_and_area_files({"QUICKBBS", "QBBS"}, origin);
  if (ImportRun::exists(ImportRun::join(dir, "QUICKCFG.DAT")))
    read_quickbbs_msgcfg(dir, origin, run.args());
  else
    read_quickbbs_cfg(dir, origin, run.args());
}

void kareafile::read_quickbbs_cfg(const std::string& dir, const std::string& origin, const std::string& args) {
  ImportRun run(*this, "QuickBBS", args.c_str());
  ConfigBbs cfg;
  if (!ReadConfigBbs(run, dir, cfg)) return;
  for (size_t i = 0; i < ConfigBbs::kBoards; ++i) {
    const ConfigBbs::Board& b = cfg.boards[i];
    if (b.damaged || b.name.empty()) continue;
    AreaDef def = BoardArea(run, b.kind, b.msg_kinds);
    def.board = static_cast<uint32_t>(i + 1);
    def.aka = cfg.address(b.address);
    def.set_desc(b.name.c_str());
    def.set_origin(cfg.origin.empty() ? origin.c_str() : cfg.origin.c_str());
    run.add(def);
  }
}

void kareafile::read_quickbbs_msgcfg(const std::string& dir, const std::string& origin, const std::string& args) {
  ImportRun run(*this, "QuickBBS", args.c_str());
  ftn_addr aka[kQuickCfgAddresses]{};
  const std::string cfg_path = ImportRun::join(dir, "QUICKCFG.DAT");
  kfile cf;
  if (run.open(cf, cfg_path, "rb")) {
    ForeignRecord cfg(kQuickCfg);
    run.read_block(cf, cfg_path, cfg);
    for (size_t n = 0; n < kQuickCfgAddresses; ++n)
      aka[n].set(cfg.i16(1333 + 2 * n), cfg.i16(1355 + 2 * n), cfg.i16(1377 + 2 * n), cfg.i16(1399 + 2 * n));
    if (auto hudson = cfg.counted_whole(822, 67))
      run.fill_base_path(hudsonpath, *hudson);
    else
      run.damaged(cfg_path, "its Hudson directory runs past its field; it is not used");
  }

  const std::string path = ImportRun::join(dir, "MSGCFG.DAT");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  // More boards than a Hudson base holds: they are all of the Kestbase
  // format.
  const int64_t length = stream_length(f.stream());
  const uint32_t type = length / static_cast<int64_t>(kMsgCfgRecord) <= 200 ? MT_HUDSON : MT_KESTBASE;
  ForeignRecord rec(kMsgCfgRecord);
  run.read_records(f, path, rec, "board", [&](const ForeignRecord& r, size_t n) {
    const auto name = r.counted_whole(0, 41);
    const auto own_origin = r.counted_whole(46, 59);
    if (!name || !own_origin) {
      run.pass_over_cut(path, "board record", n);
      return true;
    }
    if (name->empty()) return true;
    AreaDef def = BoardArea(run, r.u8(41), r.u8(42));
    def.msgbase_type = type;
    def.board = static_cast<uint32_t>(n);
    const uint8_t number = r.u8(45);
    if (number < kQuickCfgAddresses) def.aka = aka[number];
    def.set_desc(name->c_str());
    def.set_origin(own_origin->empty() ? origin.c_str() : own_origin->c_str());
    run.add(def);
    return true;
  });
}
