// FrontDoor: the netmail folder of the setup file and the message folders
// of FOLDER.FD (or FOLDER.SYS). Folders carry no echo tags: the AREAS.BBS
// files named on the same line go into the echo list first, and the area
// list gives each folder the tag of the entry with its path.
#include "config/kareafile.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/frontdoor_setup.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kFolderRecord = 122;

constexpr uint32_t kEcho = 0x80000000u;
constexpr uint32_t kDeleted = 0x20000000u;
constexpr uint32_t kHudson = 0x10000000u;
constexpr uint32_t kJam = 0x01000000u;
constexpr uint32_t kReadOnly = 0x20u;
constexpr uint32_t kPrivate = 0x10u;

void add_netmail(const ImportRun& run, const FrontDoorSetup& setup) {
  AreaDef def = setup.netmail_area(run);
  def.aka = setup.address(0);
  run.add(def);
}

void add_folder(const ImportRun& run, const ForeignRecord& rec, const FrontDoorSetup& setup) {
  const uint32_t flags = rec.u32(107);
  AreaDef def = run.new_area(flags & kEcho ? AREA_ECHO : AREA_LOCAL);
  def.aka = setup.address(rec.u8(119));
  ImportRun::set_attr(def, 1, ATTR1_RO, (flags & kReadOnly) != 0);
  if (flags & kHudson) {
    def.msgbase_type = MT_HUDSON;
    def.board = rec.u16(120);
  } else {
    def.msgbase_type = flags & kJam ? MT_JAM : static_cast<uint32_t>(run.af.fidomsgtype);
    def.set_path(ImportRun::area_path(rec.terminated(0, 65)).c_str());
  }
  ImportRun::set_attr(def, 0, ATTR_PVT, (flags & kPrivate) != 0);
  def.set_desc(rec.terminated(65, 41).c_str());
  def.set_origin(setup.origin(rec.u8(106)).c_str());
  run.add(def);
}

}  // namespace

void kareafile::read_frontdoor(char* text) {
  ImportRun run(*this, "FrontDoor", text);
  std::string unused_origin;
  const std::string dir = run.directory_and_area_files({"FD"}, unused_origin);

  FrontDoorSetup setup;
  const bool have_setup = ReadFrontDoorSetup(run, dir, setup);
  if (have_setup) {
    run.fill_base_path(hudsonpath, setup.hudson_dir);
    add_netmail(run, setup);
  } else {
    // Without the setup file no address or origin line is known.
    setup = FrontDoorSetup{};
  }

  std::string path = ImportRun::join(dir, "FOLDER.FD");
  if (!ImportRun::exists(path)) path = ImportRun::join(dir, "FOLDER.SYS");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord rec(kFolderRecord);
  run.read_records(f, path, rec, "folder", [&](const ForeignRecord& r, size_t n) {
    if (r.u32(107) & kDeleted || strisblank(r.terminated(65, 41).c_str())) return true;
    add_folder(run, r, setup);
    if (r.text_cut()) run.damaged(path, "folder record %zu holds a text that runs past its field; it was cut", n);
    return true;
  });
}
