// QFront: the origin lines of QORIGIN.DAT and the echoes of QECHOS.DAT, each
// bound to a conference of the PCBoard base.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kOriginFile = 2185;
constexpr size_t kOrigins = 35;
constexpr size_t kOriginWidth = 61;
constexpr size_t kEchoRecord = 147;

}  // namespace

void kareafile::read_qfront(char* text) {
  ImportRun run(*this, "QFront", text);
  const std::string dir = run.directory({"QFRONT"});
  std::string origins[kOrigins];
  const std::string origin_path = ImportRun::join(dir, "QORIGIN.DAT");
  kfile of;
  if (run.open(of, origin_path, "rb")) {
    ForeignRecord rec(kOriginFile);
    run.read_block(of, origin_path, rec);
    for (size_t n = 0; n < kOrigins; ++n) {
      if (auto t = rec.counted_whole(kOriginWidth * n, kOriginWidth))
        origins[n] = *t;
      else
        run.damaged_once(origin_path, "origin line %zu runs past its field; such lines are not used", n);
    }
  }

  const std::string path = ImportRun::join(dir, "QECHOS.DAT");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord rec(kEchoRecord);
  run.read_records(f, path, rec, "echo", [&](const ForeignRecord& r, size_t n) {
    if (r.u8(96)) return true;
    const auto tag = r.counted_whole(5, 81);
    if (!tag) {
      run.pass_over_cut(path, "echo record", n);
      return true;
    }
    AreaDef def = run.new_area(AREA_ECHO);
    // A conference of the PCBoard base: the area list keeps it without a
    // path.
    def.msgbase_type = MT_PCBOARD;
    def.board = r.u16(1);
    def.set_echoid_always(tag->c_str());
    const uint8_t origin = r.u8(97);
    if (origin < kOrigins) def.set_origin(origins[origin].c_str());
    run.add(def);
    return true;
  });
}
