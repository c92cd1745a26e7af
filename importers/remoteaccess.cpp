// RemoteAccess: CONFIG.RA (version, Hudson and system directories, the
// address table) and MESSAGES.RA, 200 records of 128 bytes below version
// 0x200, records of 224 bytes to the end of the file from 0x200 on, which
// may also name JAM bases. The boards get their echo tags by board number,
// the JAM areas by path, from the AREAS.BBS-format files the line names.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "importers/foreign_record.h"
#include "importers/hudson_boards.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kConfigRa = 6331;
constexpr size_t kAddressTable = 1178;
constexpr size_t kAddresses = (kConfigRa - kAddressTable) / 8;
constexpr size_t kOldRecord = 128;
constexpr size_t kNewRecord = 224;

struct ConfigRa {
  uint16_t version = 0;
  std::string system_dir;
  ForeignRecord rec{kConfigRa};
  ftn_addr address(size_t n) const { return n < kAddresses ? rec.addr(kAddressTable + 8 * n) : ftn_addr{}; }
};

// Groups 1 to 26 are the letters; a larger value, which the letter rule
// would turn into '[' and beyond, is a numbered group.
uint32_t group_of(uint16_t value) {
  if (value == 0) return 0;
  return value <= 26 ? 64u + value : 0x8000u + value;
}

std::string origin_of(std::string text) {
  for (char& c : text)
    if (c == '@') c = '0';
  return text;
}

// Reads CONFIG.RA when it opens; a missing one leaves version 0, no
// addresses and no system directory.
bool read_config(kareafile& af, ImportRun& run, const std::string& dir, ConfigRa& cfg) {
  const std::string path = ImportRun::join(dir, "CONFIG.RA");
  kfile f;
  if (!run.open(f, path, "rb")) return false;
  run.read_block(f, path, cfg.rec);
  cfg.version = cfg.rec.u16(0);
  if (cfg.version >= 0x200 && af.hudson_userkind == 0) af.hudson_userkind = 2;
  if (auto hudson = cfg.rec.counted_whole(995, 61))
    run.fill_base_path(af.hudsonpath, *hudson);
  else
    run.damaged_once(path, "its Hudson directory runs past its field; it is not used");
  // The field would run on into the address table at 1178.
  if (auto system = cfg.rec.counted_whole(1056, kAddressTable - 1056))
    cfg.system_dir = *system;
  else
    run.damaged_once(path, "its system directory runs past its field; it is not used");
  return true;
}

}  // namespace

void kareafile::read_remoteaccess(char* text) {
  ImportRun run(*this, "RemoteAccess", text);
  std::string origin;
  const std::string dir = run.directory_and_area_files({"RA"}, origin);
  ConfigRa cfg;
  const bool have_config = read_config(*this, run, dir, cfg);

  std::string path = ImportRun::join(dir, "MESSAGES.RA");
  if (!ImportRun::exists(path) && !cfg.system_dir.empty()) {
    std::string system = cfg.system_dir;
    path = ImportRun::join(add_backslash(system), "MESSAGES.RA");
  }
  kfile f;
  if (!run.open(f, path, "rb")) return;
  size_t record = cfg.version < 0x200 ? kOldRecord : kNewRecord;
  if (!have_config) {
    // Without CONFIG.RA the version is unknown: the records are the old
    // ones only when the file's length is a whole number of those and not
    // of the new ones.
    const int64_t length = stream_length(f.stream());
    if (length == 0) return;
    if (length % static_cast<int64_t>(kOldRecord) != 0 || length % static_cast<int64_t>(kNewRecord) == 0) {
      run.damaged(path, "without CONFIG.RA its %lld bytes cannot be told to be records of 128 or of 224 bytes; "
                        "no area is read",
                  static_cast<long long>(length));
      return;
    }
  }

  ForeignRecord rec(record);
  if (record == kOldRecord) {
    run.read_records(f, path, rec, "board", [&](const ForeignRecord& r, size_t n) {
      const auto name = r.counted_whole(0, 41);
      const auto own_origin = r.counted_whole(66, 61);
      if (!name || !own_origin) {
        run.pass_over_cut(path, "board record", n);
      } else if (!name->empty()) {
        AreaDef def = BoardArea(run, r.u8(41), r.u8(42));
        def.board = static_cast<uint32_t>(n);
        def.aka = cfg.address(r.u8(127));
        def.set_desc(name->c_str());
        def.set_origin(origin_of(*own_origin).c_str());
        run.add(def);
      }
      return n < 200;
    });
    return;
  }
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    const auto name = r.counted_whole(4, 41);
    const auto own_origin = r.counted_whole(82, 61);
    const auto jam = r.counted_whole(145, 61);
    if (!name || !own_origin || !jam) {
      run.pass_over_cut(path, "area record", n);
      return true;
    }
    if (name->empty()) return true;
    AreaDef def = BoardArea(run, r.u8(45), r.u8(46));
    def.aka = cfg.address(r.u8(143));
    def.set_desc(name->c_str());
    def.set_origin(origin_of(*own_origin).c_str());
    def.group = group_of(r.u16(206));
    if (r.u8(47) & 0x80) {
      def.msgbase_type = MT_JAM;
      def.set_path(ImportRun::area_path(*jam).c_str());
    } else {
      def.board = cfg.version < 0x210 ? static_cast<uint32_t>(n) : r.u16(0);
    }
    run.add(def);
    return true;
  });
}
