// WMail: the parameter file WMAIL.PRM (addresses, the netmail, bad-mail and
// duplicates directories, ten origin lines) and the area records of
// AREAS.PRM, each a *.MSG directory or a Hudson board written as text.
// Both files are read through plain handles.
#include <cstdlib>
#include <string>

#include "config/kareafile.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kWmailPrm = 6098;
constexpr size_t kAddresses = 11;
constexpr size_t kOrigins = 10;
constexpr size_t kAreaRecord = 361;

}  // namespace

void kareafile::read_wmail(char* text) {
  ImportRun run(*this, "WMail", text);
  const std::string dir = run.directory({"WMAIL"});
  ftn_addr aka[kAddresses]{};
  std::string origins[kOrigins + 1];  // counted from 1

  const std::string prm_path = ImportRun::join(dir, "WMAIL.PRM");
  kfile pf;
  if (run.open(pf, prm_path, nullptr)) {
    ForeignRecord prm(kWmailPrm);
    run.read_block(pf, prm_path, prm);
    pf.close();
    for (size_t n = 0; n < kAddresses; ++n) aka[n] = prm.addr(50 + 29 * n);
    auto text_at = [&](size_t off, size_t width) {
      if (auto t = prm.counted_whole(off, width)) return *t;
      run.damaged_once(prm_path, "the text at byte %zu runs past its field; it is not used", off);
      return std::string();
    };
    for (size_t k = 1; k <= kOrigins; ++k) origins[k] = text_at(1086 + 66 * (k - 1), 66);
    const struct {
      size_t at;
      uint32_t kind;
      const char* desc;
      const char* echoid;
    } builtins[] = {
        {415, AREA_NET, "WMail Netmail Area", "NETMAIL"},
        {781, AREA_ECHO, "WMail Bad Msgs Area", "ECHO_BAD"},
        {720, AREA_ECHO, "WMail Dupes Area", "ECHO_DUPES"},
    };
    for (const auto& b : builtins) {
      const std::string area_dir = text_at(b.at, 61);
      // An empty netmail directory is still handed over: the area list
      // drops it.
      if (area_dir.empty() && b.kind != AREA_NET) continue;
      AreaDef def = run.new_area(b.kind);
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
      def.aka = aka[0];
      def.set_path(ImportRun::area_path(area_dir).c_str());
      def.set_desc(b.desc);
      // These ids stand even when the configuration asks for automatic
      // ones.
      def.set_echoid_always(b.echoid);
      run.add(def);
    }
  }

  const std::string path = ImportRun::join(dir, "AREAS.PRM");
  kfile f;
  if (!run.open(f, path, nullptr)) return;
  ForeignRecord rec(kAreaRecord);
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    const uint8_t type = r.u8(122);
    if (type >= 4) return true;
    const auto desc = r.counted_whole(0, 41);
    const auto area_dir = r.counted_whole(41, 81);
    const auto tag = r.counted_whole(124, 41);
    if (!desc || !area_dir || !tag) {
      run.pass_over_cut(path, "area record", n);
      return true;
    }
    AreaDef def;
    if (type == 0) {
      def.reset();
    } else {
      def = run.new_area(type == 1 ? AREA_LOCAL : type == 2 ? AREA_ECHO : AREA_NET);
    }
    const long board = std::atol(area_dir->c_str());
    if (board >= 1 && board <= 200) {
      def.msgbase_type = MT_HUDSON;
      def.board = static_cast<uint32_t>(board);
    } else {
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
    }
    def.set_path(ImportRun::area_path(*area_dir).c_str());
    def.set_desc(desc->c_str());
    def.set_echoid_always(tag->c_str());
    // Set on top of the kind's attributes, never cleared.
    const uint8_t flags = r.u8(165);
    const struct {
      uint8_t flag;
      uint32_t attr;
    } bits[] = {{0x01, ATTR_PVT}, {0x02, ATTR_CRA}, {0x08, ATTR_ATT}, {0x80, ATTR_KS}};
    for (const auto& b : bits)
      if (flags & b.flag) ImportRun::set_attr(def, 0, b.attr, true);
    const uint8_t origin = r.u8(352);
    if (origin >= 1 && origin <= kOrigins) def.set_origin(origins[origin].c_str());
    const uint8_t number = r.u8(349);
    if (number < kAddresses) def.aka = aka[number];
    run.add(def);
    return true;
  });
}
