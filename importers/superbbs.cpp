// SuperBBS: the origin line (and, in version 1.16, the address numbers) of
// CONFIG.BBS, the Hudson directory, version and address tables of
// SCONFIG.BBS, and the 200 boards of BOARDS.BBS. The boards get their echo
// tags by board number from the AREAS.BBS-format files the line names.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/hudson_boards.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kSConfig = 5788;
constexpr size_t kAddresses = 15;
constexpr size_t kBoardRecord = 70;

}  // namespace

void kareafile::read_superbbs(char* text) {
  ImportRun run(*this, "SuperBBS", text);
  std::string origin;
  const std::string dir = run.directory_and_area_files({"SUPERBBS", "SBBS"}, origin);
  ConfigBbs cfg;
  if (!ReadConfigBbs(run, dir, cfg)) return;

  const std::string scfg_path = ImportRun::join(dir, "SCONFIG.BBS");
  kfile sf;
  if (!run.open(sf, scfg_path, "rb")) return;
  ForeignRecord scfg(kSConfig);
  run.read_block(sf, scfg_path, scfg);
  sf.close();
  if (auto hudson = scfg.counted_whole(67, 67))
    run.fill_base_path(hudsonpath, *hudson);
  else
    run.damaged(scfg_path, "its Hudson directory runs past its field; it is not used");
  const uint16_t version = scfg.u16(1928);
  // The high byte is the major and the low byte the minor number, printed in decimal: 0x110 is
  // 1.16, and 0x10F would be refused as 1.15.
  if (version < 0x110) {
    run.say("\n\376 Error: Unsupported version of SuperBBS: %u.%u", static_cast<unsigned>(version >> 8),
            static_cast<unsigned>(version & 0xFF));
    return;
  }
  ftn_addr aka[kAddresses]{};
  // An address is spread over four parallel tables of 15 two-byte values, 30 bytes apart: address
  // 2 is read at 2962, 2992, 3022 and 3052.
  for (size_t n = 0; n < kAddresses; ++n)
    aka[n].set(scfg.i16(2958 + 2 * n), scfg.i16(2988 + 2 * n), scfg.i16(3018 + 2 * n), scfg.i16(3048 + 2 * n));

  const std::string path = ImportRun::join(dir, "BOARDS.BBS");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord rec(kBoardRecord);
  run.read_records(f, path, rec, "board", [&](const ForeignRecord& r, size_t n) {
    const auto name = r.counted_whole(0, 31);
    if (!name) {
      run.pass_over_cut(path, "board record", n);
    } else if (!name->empty()) {
      AreaDef def = BoardArea(run, r.u8(44), r.u8(45));
      // The board number is the record's position, counted from 1, so a record passed over or
      // without a name still uses up its number.
      def.board = static_cast<uint32_t>(n);
      def.group = r.u8(65);
      def.set_origin(cfg.origin.empty() ? origin.c_str() : cfg.origin.c_str());
      def.set_desc(name->c_str());
      // From 0x111 on the record's last byte holds the address number; version 0x110 takes it from
      // CONFIG.BBS, whose table counts from 0 while n counts from 1.
      const size_t number = version >= 0x111 ? r.u8(69) : cfg.boards[n - 1].address;
      // A number of 15 or more leaves the aka as BoardArea set it.
      if (number < kAddresses) def.aka = aka[number];
      run.add(def);
    }
    return n < ConfigBbs::kBoards;
  });
}
