// ProBoard: the Hudson directory of CONFIG.PRO, the address table AKA.PRO
// and one MSGAREAS.PB record per message area (a Hudson board, a Squish or
// JAM base or a *.MSG directory, with its own echo tag).
#include <algorithm>
#include <string>

#include "config/kareafile.h"
#include "foundation/util/attr.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kConfigPro = 2008;
constexpr size_t kAreaRecord = 306;
// The index into AKA.PRO is an int16: no more entries can be named.
constexpr size_t kMaxAkas = 32768;

}  // namespace

void kareafile::read_proboard(char* text) {
  ImportRun run(*this, "ProBoard", text);
  const std::string dir = run.directory({"PB"});

  const std::string cfg_path = ImportRun::join(dir, "CONFIG.PRO");
  kfile cf;
  if (run.open(cf, cfg_path, "rb")) {
    ForeignRecord cfg(kConfigPro);
    run.read_block(cf, cfg_path, cfg);
    if (auto hudson = cfg.terminated_whole(239, kConfigPro - 239))
      run.fill_base_path(hudsonpath, *hudson);
    else
      run.damaged(cfg_path, "its Hudson directory has no end; it is not used");
  }

  const std::string aka_path = ImportRun::join(dir, "AKA.PRO");
  const int64_t aka_size = file_size(aka_path.c_str());
  ForeignRecord akas(aka_size > 0 ? std::min<size_t>(static_cast<size_t>(aka_size), kMaxAkas * 8) : 0);
  kfile af;
  if (aka_size > 0 && run.open(af, aka_path, "rb")) {
    akas.read(af);
    if (aka_size % 8 != 0)
      run.damaged(aka_path, "its %lld bytes are no whole number of 8-byte addresses; the last one is not used",
                  static_cast<long long>(aka_size));
  }
  const size_t aka_count = akas.filled() / 8;

  const std::string path = ImportRun::join(dir, "MSGAREAS.PB");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord rec(kAreaRecord);
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    const auto name = r.terminated_whole(2, 31);
    const auto base_path = r.terminated_whole(36, 105);
    const auto origin = r.terminated_whole(141, 62);
    const auto tag = r.terminated_whole(249, kAreaRecord - 249);
    if (!name || !base_path || !origin || !tag) {
      run.pass_over_cut(path, "area record", n);
      return true;
    }
    const uint8_t kind = r.u8(34);
    AreaDef def;
    if (kind <= 3) {
      def = run.new_area(kind == 0 ? AREA_LOCAL : kind == 1 ? AREA_NET : AREA_ECHO);
    } else {
      // Of no kind this program knows: handed over without kind.
      def.reset();
    }
    if (kind == 3 || r.u8(33) == 1) ImportRun::set_attr(def, 0, ATTR_PVT, true);
    switch (r.u8(35)) {
      case 0:
        def.msgbase_type = MT_HUDSON;
        def.board = static_cast<uint32_t>(std::max<int16_t>(r.i16(0), 0));
        break;
      case 1:
        def.msgbase_type = MT_SQUISH;
        break;
      case 2:
        // ProBoard writes its *.MSG areas in the Opus style, whatever the
        // configuration says.
        def.msgbase_type = MT_OPUS;
        break;
      case 3:
        def.msgbase_type = MT_JAM;
        break;
      default:
        break;  // no format: the area list drops it
    }
    if (def.msgbase_type != MT_HUDSON) def.set_path(ImportRun::area_path(*base_path).c_str());
    const int16_t index = r.i16(203);
    if (index >= 0 && static_cast<size_t>(index) < aka_count) def.aka = akas.addr(8 * static_cast<size_t>(index));
    def.set_desc(name->c_str());
    def.set_echoid_always(tag->c_str());
    def.set_origin(origin->c_str());
    run.add(def);
    return true;
  });
}
