/*
 * Decodes CONFIG.BBS from one fixed-size block, picking fields by offset, and turns a board's two
 * kind bytes into an area definition. ReadConfigBbs creates no areas; BoardArea needs just the two
 * bytes and the run's default attributes.
 */
#include "importers/hudson_boards.h"

#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"

namespace {

constexpr size_t kConfigBbs = 9711;
// 200 records of 39 bytes from 1911 on end at 1911 + 7800 = 9711, the size of the whole file.
constexpr size_t kBoardRecords = 1911;
constexpr size_t kBoardRecord = 39;

}  // namespace

bool ReadConfigBbs(ImportRun& run, const std::string& dir, ConfigBbs& out) {
  out.path = ImportRun::join(dir, "CONFIG.BBS");
  kfile f;
  if (!run.open(f, out.path, "rb")) return false;
  ForeignRecord rec(kConfigBbs);
  run.read_block(f, out.path, rec);
  out.aka[0].set(rec.i16(598), rec.i16(600), rec.i16(602), rec.i16(1078));
  // The further addresses lie in parallel tables of 16-bit values: address 1 comes from 1068, 604,
  // 614 and 1080, address 5 from 1076, 612, 622 and 1088.
  for (size_t n = 1; n < ConfigBbs::kAddresses; ++n)
    out.aka[n].set(rec.i16(1066 + 2 * n), rec.i16(602 + 2 * n), rec.i16(612 + 2 * n), rec.i16(1078 + 2 * n));
  if (auto origin = rec.counted_whole(705, 61))
    out.origin = *origin;
  else
    run.damaged_once(out.path, "its origin line runs past its field; it is not used");
  for (size_t i = 0; i < ConfigBbs::kBoards; ++i) {
    ConfigBbs::Board& b = out.boards[i];
    const size_t at = kBoardRecords + kBoardRecord * i;
    b.address = rec.u8(1090 + i);
    b.kind = rec.u8(at + 17);
    b.msg_kinds = rec.u8(at + 18);
    if (auto name = rec.counted_whole(at, 17)) {
      b.name = *name;
    } else {
      // The flag marks each such board, while the message is limited to the file's first fault.
      b.damaged = true;
      run.pass_over_cut(out.path, "board entry", i + 1);
    }
  }
  return true;
}

AreaDef BoardArea(const ImportRun& run, uint8_t board_kind, uint8_t msg_kinds) {
  AreaDef def = run.new_area(board_kind == 0 ? AREA_LOCAL : board_kind == 1 ? AREA_NET : AREA_ECHO);
  if (msg_kinds == 1 || msg_kinds == 0 || msg_kinds == 2) ImportRun::set_attr(def, 0, ATTR_PVT, msg_kinds == 1);
  if (msg_kinds == 3) ImportRun::set_attr(def, 1, ATTR1_RO, true);
  def.msgbase_type = MT_HUDSON;
  return def;
}
