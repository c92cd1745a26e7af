// LoraBBS: CONFIG.DAT (paths, addresses, the netmail, bad, duplicates and
// personal-mail directories) and the area records of SYSMSG.DAT: boards of
// the Hudson base or of the 500-board base of its kind, Squish bases or
// *.MSG directories. The built-in areas carry no default attributes.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kConfigDat = 7618;
constexpr size_t kAddressTable = 3077;
constexpr size_t kAddressEntry = 14;
// The entries that end before the options at 6001.
constexpr size_t kAddresses = (6001 - kAddressTable) / kAddressEntry;
constexpr size_t kAreaRecord = 512;

}  // namespace

void kareafile::read_lorabbs(char* text) {
  ImportRun run(*this, "LoraBBS", text);
  const std::string dir = run.directory({"LORA", "LORABBS"});
  const std::string cfg_path = ImportRun::join(dir, "CONFIG.DAT");
  kfile cf;
  if (!run.open(cf, cfg_path, "rb")) return;
  ForeignRecord cfg(kConfigDat);
  run.read_block(cf, cfg_path, cfg);
  cf.close();
  auto text_at = [&](size_t off, size_t width) {
    if (auto t = cfg.terminated_whole(off, width)) return *t;
    run.damaged_once(cfg_path, "the directory at byte %zu has no end; it is not used", off);
    return std::string();
  };
  auto address = [&](size_t n) { return n < kAddresses ? cfg.addr(kAddressTable + kAddressEntry * n) : ftn_addr{}; };

  const std::string base_dir = text_at(443, kAddressTable - 443);
  run.fill_base_path(hudsonpath, base_dir);
  run.fill_base_path(kestbasepath, base_dir);

  // The 32-bit options at 6001 would run into the personal-mail directory
  // at 6002: their bits are those of the byte at 6001.
  const bool personal = (cfg.u8(6001) & 0x08) != 0;
  const struct {
    size_t at, width;
    uint32_t kind;
    const char* desc;
    const char* echoid;
  } builtins[] = {
      {323, 40, AREA_NET, "LoraBBS Netmail", "NETMAIL"},
      {363, 40, AREA_ECHO, "LoraBBS Bad Echo", "ECHO_BAD"},
      {403, 40, AREA_ECHO, "LoraBBS Duplicate Msgs", "ECHO_DUPES"},
      {6002, kConfigDat - 6002, AREA_ECHO, "LoraBBS Personal Mail", "ECHO_PERSONAL"},
  };
  for (const auto& b : builtins) {
    if (b.at == 6002 && !personal) continue;
    const std::string path = text_at(b.at, b.width);
    if (strisblank(path.c_str())) continue;
    AreaDef def;
    def.reset();
    def.area_kind = b.kind;
    def.msgbase_type = MT_OPUS;
    def.aka = address(0);
    def.set_path(ImportRun::area_path(path).c_str());
    def.set_desc(b.desc);
    def.set_echoid(b.echoid);
    run.add(def);
  }

  const std::string path = ImportRun::join(dir, "SYSMSG.DAT");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord rec(kAreaRecord);
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    if (r.u32(463) & 0x02) return true;
    const uint16_t kest = r.u16(483);
    const uint8_t hudson = r.u8(205);
    if (!kest && !hudson && r.u16(203)) return true;
    const auto name = r.terminated_whole(0, 72);
    const auto base = r.terminated_whole(72, 40);
    // The origin (59 bytes at 112) would run into the flags at 168, and the
    // 32-bit flags into the tag at 171: the origin ends at 168, the flags
    // are the byte at 168.
    const auto origin = r.terminated_whole(112, 168 - 112);
    const auto tag = r.terminated_whole(171, 32);
    if (!name || !base || !origin || !tag) {
      run.pass_over_cut(path, "area record", n);
      return true;
    }
    const uint8_t flags = r.u8(168);
    AreaDef def = run.new_area(flags & 0x02 ? AREA_NET : flags & 0x01 ? AREA_ECHO : AREA_LOCAL);
    if (kest) {
      def.msgbase_type = MT_KESTBASE;
      def.board = kest;
    } else if (hudson) {
      def.msgbase_type = MT_HUDSON;
      def.board = hudson;
    } else {
      def.msgbase_type = flags & 0x40 ? MT_SQUISH : MT_OPUS;
      def.set_path(ImportRun::area_path(*base).c_str());
    }
    ImportRun::set_attr(def, 0, ATTR_PVT, (flags & 0x08) != 0);
    def.aka = address(r.u8(216));
    def.set_desc(name->c_str());
    def.set_echoid_always(tag->c_str());
    def.set_origin(origin->c_str());
    run.add(def);
    return true;
  });
}
