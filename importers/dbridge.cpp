// D'Bridge: DBRIDGE.PRM (a text read by line number) for the netmail and
// bad-message areas, the Hudson base path and the system address, then the
// area file: DBRIDGE.ADF in one of four record layouts, or the older record
// pairs of DBRIDGE.AA1 and DBRIDGE.AA2.
#include <cstdlib>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "config/keyword_handlers.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

// Where the fields of an area lie. The 587-byte layout is the base; the
// later layouts hold every field past the in-use byte one byte further on,
// and the record pairs hold the fields past the tag in their second record
// at the base offset less 75.
struct Fields {
  size_t tag, desc, group, storage, dir, kind, board, priv, origin, addr;
};

constexpr Fields kBase{18, 75, 116, 118, 119, 168, 169, 171, 173, 231};

constexpr Fields shifted(long by) {
  auto s = [by](size_t v) { return static_cast<size_t>(static_cast<long>(v) + by); };
  return {s(kBase.tag), s(kBase.desc), s(kBase.group), s(kBase.storage), s(kBase.dir),
          s(kBase.kind), s(kBase.board), s(kBase.priv), s(kBase.origin), s(kBase.addr)};
}

constexpr size_t kAa1Record = 75;
constexpr size_t kAa2Record = 512;

// One area record, from one record or a record pair.
struct DbArea {
  bool in_use = false;
  std::string tag, desc, dir, origin;
  uint8_t group = 0;
  char storage = 0;
  char kind = 0;
  int16_t board = 0;
  bool priv = false;
  ftn_addr addr{};
};

char upper(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

// The fields past the tag, from `rec` laid out as `at`.
void decode_rest(const ForeignRecord& rec, const Fields& at, DbArea& a) {
  a.desc = rec.counted(at.desc, 41);
  a.group = rec.u8(at.group);
  a.storage = upper(rec.u8(at.storage));
  a.dir = rec.counted(at.dir, 49);
  a.kind = upper(rec.u8(at.kind));
  a.board = rec.i16(at.board);
  a.priv = rec.u8(at.priv) != 0;
  a.origin = rec.counted(at.origin, 57);
  a.addr = rec.addr(at.addr);
}

void add_area(const ImportRun& run, const DbArea& a, bool boards_checked) {
  if (!a.in_use || (a.storage != 'F' && a.storage != 'Q')) return;
  if (a.storage == 'Q' && boards_checked && (a.board < 1 || a.board > 200)) return;
  const uint32_t kind = a.kind == 'E' ? AREA_ECHO : a.kind == 'N' ? AREA_NET : AREA_LOCAL;
  AreaDef def = run.new_area(kind);
  if (a.storage == 'F') {
    def.msgbase_type = static_cast<uint32_t>(run.af.fidomsgtype);
    def.set_path(ImportRun::area_path(a.dir).c_str());
  } else {
    def.msgbase_type = MT_HUDSON;
    def.board = static_cast<uint32_t>(a.board);
  }
  def.set_origin(a.origin.c_str());
  ImportRun::set_attr(def, 0, ATTR_PVT, a.priv);
  def.group = a.group;
  def.set_echoid_always(a.tag.c_str());
  def.set_desc(a.desc.c_str());
  def.aka = a.addr;
  run.add(def);
}

// The decimal number that begins at the 51st character of the line; 0 when
// the line is shorter.
uint32_t board_at_column_51(const std::string& line) {
  if (line.size() < 51) return 0;
  return static_cast<uint32_t>(std::strtoul(line.c_str() + 50, nullptr, 10));
}

void read_parameters(kareafile& af, ImportRun& run, const std::string& dir) {
  const std::string path = ImportRun::join(dir, "DBRIDGE.PRM");
  kfile f;
  if (!run.open(f, path, "rt")) return;
  std::vector<std::string> lines(21);  // lines 1 to 20 by number
  TextLines text(f, true);
  std::string line;
  for (size_t n = 1; n <= 20 && text.next(line); ++n) lines[n] = line;

  run.fill_base_path(af.hudsonpath, trim_controls(lines[11]));
  std::string address = trim_controls(lines[15]);
  if (!address.empty()) CfgAddressStr(address.data());

  const std::string storage = trim_controls(lines[2]);
  const char kind = storage.empty() ? 0 : upper(static_cast<uint8_t>(storage[0]));
  if (kind == 'F' || kind == 'Q') {
    AreaDef def = run.new_area(AREA_NET);
    if (kind == 'F') {
      def.msgbase_type = static_cast<uint32_t>(af.fidomsgtype);
      def.set_path(ImportRun::area_path(trim_controls(lines[3])).c_str());
    } else {
      def.msgbase_type = MT_HUDSON;
      def.board = board_at_column_51(lines[20]);
    }
    def.set_desc("D'Bridge Netmail Area");
    def.set_echoid("NETMAIL");
    run.add(def);
  }
  const std::string bad = trim_controls(lines[8]);
  if (!bad.empty()) {
    AreaDef def = run.new_area(AREA_ECHO);
    def.msgbase_type = static_cast<uint32_t>(af.fidomsgtype);
    def.set_path(ImportRun::area_path(bad).c_str());
    def.set_desc("D'Bridge Bad Messages");
    def.set_echoid("ECHO_BAD");
    run.add(def);
  }
}

// The record size of DBRIDGE.ADF: by switch, else by the file's size; 0
// when neither names one.
size_t adf_layout(const ImportRun& run, int64_t size) {
  if (run.has_switch("2011")) return 1779;
  if (run.has_switch("1047A27")) return 601;
  if (run.has_switch("1047A22")) return 606;
  if (run.has_switch("1046")) return 587;
  for (size_t layout : {1779, 601, 606, 587})
    if (size % static_cast<int64_t>(layout) == 0) return layout;
  return 0;
}

void read_adf(ImportRun& run, const std::string& path) {
  kfile f;
  if (!run.open(f, path, "rb")) return;
  const int64_t size = f.filelength();
  if (size < 0) return;
  const size_t layout = adf_layout(run, size);
  if (layout == 0) {
    run.damaged(path, "its size (%lld bytes) fits none of the record layouts (587, 601, 606, 1779 bytes) and "
                      "no switch names one; nothing of it is read",
                static_cast<long long>(size));
    return;
  }
  const Fields at = layout == 587 ? kBase : shifted(1);
  ForeignRecord rec(layout);
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    DbArea a;
    a.in_use = r.u8(0) != 0;
    a.tag = r.counted(at.tag, 57);
    decode_rest(r, at, a);
    add_area(run, a, layout == 1779);
    if (a.in_use && r.text_cut()) run.damaged(path, "area record %zu holds a text longer than its field; it was cut", n);
    return true;
  });
}

void read_record_pairs(ImportRun& run, const std::string& aa1_path, const std::string& aa2_path) {
  kfile aa1, aa2;
  if (!run.open(aa1, aa1_path, "rb")) return;
  if (!run.open(aa2, aa2_path, "rb")) return;
  const Fields at = shifted(-75);
  ForeignRecord first(kAa1Record), second(kAa2Record);
  run.read_records(aa1, aa1_path, first, "area", [&](const ForeignRecord& r, size_t n) {
    // Both halves of a pair must be whole: the second record of a shorter
    // file would hand the area the fields of the one before.
    if (second.read(aa2) != kAa2Record) {
      run.damaged(aa2_path, "area record %zu is missing or cut short (%zu of %zu bytes); the records before it "
                            "are read",
                  n, second.filled(), kAa2Record);
      return false;
    }
    DbArea a;
    a.in_use = r.u8(0) != 0;
    a.tag = r.counted(kBase.tag, 57);
    decode_rest(second, at, a);
    add_area(run, a, false);
    if (a.in_use && (r.text_cut() || second.text_cut()))
      run.damaged(aa2_path, "area record %zu holds a text longer than its field; it was cut", n);
    return true;
  });
}

}  // namespace

void kareafile::read_dbridge(char* text) {
  ImportRun run(*this, "D'Bridge", text);
  const std::string dir = run.directory({"DBRIDGE", "DB"});
  read_parameters(*this, run, dir);
  const std::string adf = ImportRun::join(dir, "DBRIDGE.ADF");
  if (ImportRun::exists(adf)) {
    read_adf(run, adf);
    return;
  }
  const std::string aa1 = ImportRun::join(dir, "DBRIDGE.AA1");
  if (ImportRun::exists(aa1)) read_record_pairs(run, aa1, ImportRun::join(dir, "DBRIDGE.AA2"));
}
