/*
 * Loads the FrontDoor setup file into a FrontDoorSetup and builds the netmail area from it.
 * ReadFrontDoorSetup() checks signature and length before it writes to `out`, so a false return
 * leaves the caller's struct untouched. netmail_area() relies on the directory and attribute
 * values filled there.
 */
#include "importers/frontdoor_setup.h"

#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"

namespace {

// The offsets work out to 5089 for the setup block, 9406 for the shared block and 11543 for the
// file size required.
constexpr size_t kSetupAt = 5 + 2 + 4 + 5078;
constexpr size_t kSharedAt = kSetupAt + 4317;
constexpr size_t kFileSize = kSharedAt + 2137;
constexpr size_t kOriginWidth = 61;

}  // namespace

void FrontDoorSetup::apply_netmail_attributes(AreaDef& def) const {
  ImportRun::set_attr(def, 1, ATTR1_RO, (netmail_flags & 0x20) != 0);
  ImportRun::set_attr(def, 0, ATTR_PVT, (netmail_attr & 0x1) != 0);
  ImportRun::set_attr(def, 0, ATTR_CRA, (netmail_attr & 0x2) != 0);
  ImportRun::set_attr(def, 0, ATTR_KS, (netmail_attr & 0x80) != 0);
}

AreaDef FrontDoorSetup::netmail_area(const ImportRun& run) const {
  AreaDef def = run.new_area(AREA_NET);
  apply_netmail_attributes(def);
  def.msgbase_type = static_cast<uint32_t>(run.af.fidomsgtype);
  def.set_path(ImportRun::area_path(netmail_dir).c_str());
  def.set_desc("FrontDoor Netmail Area");
  def.set_echoid("NETMAIL");
  return def;
}

bool ReadFrontDoorSetup(ImportRun& run, const std::string& dir, FrontDoorSetup& out) {
  std::string path = ImportRun::join(dir, "SETUP.FD");
  if (!ImportRun::exists(path)) path = ImportRun::join(dir, "FD.SYS");
  kfile f;
  if (!run.open(f, path, "rb")) return false;
  ForeignRecord rec(kFileSize);
  rec.read(f);
  if (rec.filled() < 5 || rec.terminated(0, 5) != "JoHo" || rec.u8(4) != 0) return false;
  // The directories and addresses lie in the last block, so a short file would lose exactly those
  // fields first.
  if (!rec.whole()) {
    run.damaged(path, "the file ends at byte %zu, inside its setup blocks (%zu bytes); nothing of it is used",
                rec.filled(), kFileSize);
    return false;
  }
  out.netmail_attr = rec.u16(kSetupAt + 1465);
  out.netmail_flags = rec.u32(kSetupAt + 2706);
  // The 46 lines end at 1471 + 2806 = 4277 within the 4317-byte block; a 47th would run to 4338,
  // into the shared block.
  for (size_t n = 0; n < FrontDoorSetup::kOrigins; ++n)
    out.origins[n] = rec.terminated(kSetupAt + 1471 + kOriginWidth * n, kOriginWidth);
  out.hudson_dir = rec.terminated(kSetupAt + 3222, 260);
  out.netmail_dir = rec.terminated(kSharedAt + 71, 260);
  for (size_t n = 0; n < FrontDoorSetup::kAddresses; ++n) out.aka[n] = rec.addr(kSharedAt + 570 + 8 * n);
  return true;
}
