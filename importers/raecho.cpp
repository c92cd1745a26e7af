// RA-ECHO: the area records of AREAS.RAE, 260 or 400 bytes each. An area is
// a *.MSG directory, or else the Hudson board of the record's position.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/echo_area_record.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kShort = 260;
constexpr size_t kLong = 400;

// True when every record of `size` bytes keeps its length bytes inside its
// fields; the file is read again from its start afterwards.
bool records_fit(kfile& f, size_t size) {
  ForeignRecord rec(size);
  bool fit = true;
  while (fit && rec.read(f) == size) fit = EchoAreaRecord::lengths_fit(rec);
  f.fseek(0, SEEK_SET);
  return fit;
}

}  // namespace

void kareafile::read_raecho(char* text) {
  ImportRun run(*this, "RA-ECHO", text);
  const std::string path = ImportRun::join(run.directory({"RAECHO"}), "AREAS.RAE");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  const int64_t length = stream_length(f.stream());
  const bool short_fits = length % static_cast<int64_t>(kShort) == 0;
  const bool long_fits = length % static_cast<int64_t>(kLong) == 0;
  size_t size = short_fits ? kShort : kLong;
  if (short_fits && long_fits) {
    // 5,200 bytes are 20 short records or 13 long ones: the size whose
    // texts keep to their fields.
    if (!records_fit(f, kShort) && records_fit(f, kLong)) size = kLong;
  } else if (!short_fits && !long_fits) {
    run.damaged(path, "its %lld bytes are no whole number of 260- or 400-byte records; no area is read",
                static_cast<long long>(length));
    return;
  }
  EchoAreaRecord::read_all(run, f, path, size, [&](const EchoAreaRecord& a, size_t n) {
    AreaDef def = run.new_area(a.area_kind());
    if (a.base != 0 && !a.path.empty() && strnicmpw("P", a.path.c_str(), 2) != 0) {
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
      def.set_path(ImportRun::area_path(a.path).c_str());
    } else if (n <= 200) {
      def.msgbase_type = MT_HUDSON;
      def.board = static_cast<uint32_t>(n);
    } else {
      return;
    }
    a.fill(def);
    run.add(def);
  });
}
