// TosScan: the FrontDoor setup file (SETUP.FD, or FD.SYS) for the netmail
// area, the Hudson directory, the addresses and the origin lines, and the
// area records of AREAFILE.FD.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/frontdoor_setup.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kHeader = 4;
constexpr size_t kAreaRecord = 650;

}  // namespace

void kareafile::read_tosscan(char* text) {
  ImportRun run(*this, "TosScan", text);
  const std::string dir = run.directory({"FD"});
  const std::string path = ImportRun::join(dir, "AREAFILE.FD");
  if (!ImportRun::exists(path)) return;

  FrontDoorSetup setup;
  if (ReadFrontDoorSetup(run, dir, setup)) {
    run.fill_base_path(hudsonpath, setup.hudson_dir);
    // TosScan gives its netmail area no address of its own.
    AreaDef netmail = setup.netmail_area(run);
    run.add(netmail);
  } else {
    // Without the setup file no address or origin line is known.
    setup = FrontDoorSetup{};
  }

  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord header(kHeader);
  if (header.read(f) != kHeader) {
    run.damaged(path, "the file ends inside its %zu-byte header; no area is read", kHeader);
    return;
  }
  ForeignRecord rec(kAreaRecord);
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    if (r.u32(102) & 0x14) return true;
    const uint8_t board = r.u8(589);
    if (board > 200) return true;
    const auto tag = r.terminated_whole(0, 51);
    const auto area_dir = r.terminated_whole(51, 51);
    const auto desc = r.terminated_whole(600, kAreaRecord - 600);
    if (!tag || !area_dir || !desc) {
      run.pass_over_cut(path, "area record", n);
      return true;
    }
    if (strisblank(tag->c_str())) return true;
    AreaDef def = run.new_area(AREA_ECHO);
    def.group = toupper_nat(r.u8(588));
    // Four bits each: the address number from 0, the origin number from 1
    // (0 is none; the table holds 11 addresses).
    const uint32_t numbers = r.u32(590);
    def.aka = setup.address(ForeignRecord::bits(numbers, 0, 4));
    const uint32_t origin = ForeignRecord::bits(numbers, 4, 4);
    if (origin) def.set_origin(setup.origin(origin - 1).c_str());
    if (board) {
      def.msgbase_type = MT_HUDSON;
      def.board = board;
    } else {
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
      def.set_path(ImportRun::area_path(*area_dir).c_str());
    }
    def.set_desc(desc->c_str());
    def.set_echoid_always(tag->c_str());
    run.add(def);
    return true;
  });
}
