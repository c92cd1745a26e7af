// Ezycom: CONFIG.EZY (or the per-task CONFIG.<task>), CONSTANT.EZY and
// MESSAGES.EZY, in the layout of version 1.02 or of 1.10 and later. Gives
// the *.MSG netmail area, a netmail board per own address, the special
// boards and every message area, and fills the Ezycom base paths.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/kareafile.h"
#include "config/keyword_handlers.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kConfigSize = 6144;

// What differs between the two layouts.
struct Layout {
  // Bytes that must be present in CONSTANT.EZY; a shorter file gives no areas at all.
  size_t constant_size;
  size_t table;      // address table in CONSTANT.EZY
  size_t slots;      // its entries
  size_t boards;     // netmail board of each address
  size_t record;     // MESSAGES.EZY record
  size_t tag_width;  // field of the echo tag (at 31)
  // Offsets inside a MESSAGES.EZY record. The description (at 0) and the tag (at 31) start at the
  // same place in both layouts, so they have no offset here.
  size_t type, msgkind, origin, addr, group;
};

// The fields of a layout adjoin, which gives a check on any changed number. The 8-byte addresses
// end where the 2-byte boards begin: 200 + 16 * 8 = 328 and 423 + 32 * 8 = 679. The 51-byte origin
// ends at the address byte: 104 + 51 = 155 and 162 + 51 = 213.
constexpr Layout kLayout102{512, 200, 16, 328, 177, 31, 75, 76, 104, 155, 158};
constexpr Layout kLayout110{1600, 423, 32, 679, 272, 76, 120, 121, 162, 213, 218};

struct Constants {
  uint16_t areas = 0;
  uint16_t watchdog = 0, paging = 0, bad_logon = 0, bad_qwk = 0, bad_echo = 0;
  std::vector<ftn_addr> table;
  // Runs parallel to `table`: entry i is the netmail board of address i. Both must grow together,
  // as add_builtins indexes them with one counter.
  std::vector<uint16_t> netmail_board;
  // The address of table entry `number` counted from 1; none for 0 and for
  // numbers past the table.
  ftn_addr address(size_t number) const { return number >= 1 && number <= table.size() ? table[number - 1] : ftn_addr{}; }
};

// The configuration file: CONFIG.<task> when TASK names a task whose file
// exists, else CONFIG.EZY.
std::string config_path(const std::string& dir) {
  const char* task = std::getenv("TASK");
  if (task && *task) {
    char name[32];
    // The number is parsed, not copied, so TASK "07" looks for CONFIG.7, and a text without
    // leading digits looks for CONFIG.0.
    std::snprintf(name, sizeof name, "CONFIG.%u", static_cast<unsigned>(std::strtoul(task, nullptr, 10)));
    const std::string path = ImportRun::join(dir, name);
    if (ImportRun::exists(path)) return path;
  }
  return ImportRun::join(dir, "CONFIG.EZY");
}

AreaDef board_area(const ImportRun& run, uint32_t kind, uint32_t board, const ftn_addr& addr) {
  AreaDef def = run.new_area(kind);
  def.msgbase_type = MT_EZYCOM;
  def.board = board;
  def.aka = addr;
  return def;
}

// Adds the areas that have no record in MESSAGES.EZY. They come from the constants and the
// configuration alone, so they are added even when MESSAGES.EZY can't be opened.
void add_builtins(const ImportRun& run, const Constants& c, const std::string& netmail_dir) {
  const ftn_addr first = c.address(1);
  if (!strisblank(netmail_dir.c_str())) {
    AreaDef def = run.new_area(AREA_NET);
    def.msgbase_type = static_cast<uint32_t>(run.af.fidomsgtype);
    def.aka = first;
    def.set_path(ImportRun::area_path(netmail_dir).c_str());
    def.set_desc("Ezycom Netmail");
    def.set_echoid("NETMAIL");
    run.add(def);
  }
  for (size_t i = 0; i < c.table.size(); ++i) {
    // An address without a net is an unused slot, and board 0 means the address has no netmail
    // board.
    if (c.table[i].net == 0 || c.netmail_board[i] == 0) continue;
    AreaDef def = board_area(run, AREA_NET, c.netmail_board[i], c.table[i]);
    const std::string desc = "Ezycom Netmail Board, " + c.table[i].make_string();
    def.set_desc(desc.c_str());
    // The echo id uses the index from 0, while Constants::address counts from 1: the first address
    // gives NET_AKA0.
    def.set_echoid(("NET_AKA" + std::to_string(i)).c_str());
    run.add(def);
  }
  const struct {
    uint16_t board;
    uint32_t kind;
    const char* desc;
    const char* echoid;
  } special[] = {
      {c.watchdog, AREA_LOCAL, "Ezycom Watchdog Board", "LOCAL_WATCHDOG"},
      {c.paging, AREA_LOCAL, "Ezycom Paging Board", "LOCAL_PAGING"},
      {c.bad_logon, AREA_LOCAL, "Ezycom Bad Logon Board", "LOCAL_BADLOGON"},
      {c.bad_qwk, AREA_ECHO, "Ezycom Bad QWK Board", "ECHO_BADQWK"},
      {c.bad_echo, AREA_ECHO, "Ezycom Bad Echomail Board", "ECHO_BAD"},
  };
  for (const auto& s : special) {
    if (s.board == 0) continue;
    AreaDef def = board_area(run, s.kind, s.board, first);
    def.set_desc(s.desc);
    def.set_echoid(s.echoid);
    run.add(def);
  }
}

// Builds one area from a record that read_layout has already accepted; the caller must have
// filtered out unused records and unknown types.
void add_message_area(const ImportRun& run, const Layout& lay, const ForeignRecord& rec, uint32_t board,
                      const Constants& c, const std::string& default_origin) {
  const uint8_t type = rec.u8(lay.type);
  // Type 5, which read_layout also lets through, becomes an echo area here just as type 2 does.
  const uint32_t kind = type == 0 ? AREA_LOCAL : type == 1 ? AREA_NET : AREA_ECHO;
  // The address byte counts from 1; with 0 or a number past the table the area gets an empty
  // address.
  AreaDef def = board_area(run, kind, board, c.address(rec.u8(lay.addr)));
  def.group = rec.u8(lay.group);
  const std::string origin = rec.counted(lay.origin, 51);
  def.set_origin(origin.empty() ? default_origin.c_str() : origin.c_str());
  def.set_desc(rec.counted(0, 31).c_str());
  def.set_echoid_always(rec.counted(31, lay.tag_width).c_str());
  const uint8_t msgkind = rec.u8(lay.msgkind);
  // Value 1 sets the private attribute, 0 and 2 clear it; with a higher value the attribute stays
  // as new_area left it.
  if (msgkind <= 2) ImportRun::set_attr(def, 0, ATTR_PVT, msgkind == 1);
  run.add(def);
}

// Reads the three files in the order they depend on each other: the configuration gives paths and
// the default origin, CONSTANT.EZY the addresses and the area count, and only then can the records
// of MESSAGES.EZY be turned into areas. A short configuration or constant file stops the import
// before any area is added.
void read_layout(kareafile& af, ImportRun& run, const std::string& dir, const Layout& lay, kfile& cfg_file,
                 const std::string& cfg_path) {
  ForeignRecord config(kConfigSize);
  config.read(cfg_file);
  // The whole block is in memory now, and the texts below are taken from `config`, not from the
  // file.
  cfg_file.close();
  if (!config.whole()) {
    run.damaged(cfg_path, "the file ends at byte %zu, inside its first %zu bytes; nothing of it is used",
                config.filled(), kConfigSize);
    return;
  }
  const std::string constant_path = ImportRun::join(dir, "CONSTANT.EZY");
  kfile cf;
  if (!run.open(cf, constant_path, "rb")) return;
  ForeignRecord constant(lay.constant_size);
  constant.read(cf);
  if (!constant.whole()) {
    run.damaged(constant_path, "the file ends at byte %zu, inside its first %zu bytes; no area is read",
                constant.filled(), lay.constant_size);
    return;
  }
  Constants c;
  c.areas = constant.u16(159);
  c.watchdog = constant.u16(163);
  c.paging = constant.u16(165);
  c.bad_logon = constant.u16(167);
  c.bad_qwk = constant.u16(198);
  c.bad_echo = constant.u16(421);
  // One pass fills both lists, so that they end up with the same length, 16 or 32 entries by
  // layout.
  for (size_t i = 0; i < lay.slots; ++i) {
    c.table.push_back(constant.addr(lay.table + 8 * i));
    c.netmail_board.push_back(constant.u16(lay.boards + 2 * i));
  }

  std::string default_origin = config.counted(4784, 51);
  {
    std::string copy = default_origin;
    CfgOriginStr(copy.data());
  }
  run.fill_base_path(af.ezycom_msgpath, config.counted(452, 61));
  run.fill_base_path(af.ezycom_userpath, config.counted(757, 61));
  add_builtins(run, c, config.counted(330, 61));
  if (config.text_cut()) run.damaged(cfg_path, "a text is longer than its field; it was cut");

  const std::string messages_path = ImportRun::join(dir, "MESSAGES.EZY");
  kfile mf;
  if (!run.open(mf, messages_path, "rb")) return;
  ForeignRecord rec(lay.record);
  const ImportRun::Records read = run.read_records(mf, messages_path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    // The board number is the record's place in the file. Skipped records must therefore still be
    // counted: if record 3 is empty, record 4 is still board 4.
    const uint32_t board = static_cast<uint32_t>(n);
    const uint8_t type = r.u8(lay.type);
    // Returning true goes on to the next record. Records beyond the area count, without a
    // description or of a type other than 0, 1, 2 and 5 give no area.
    if (board > c.areas || r.counted(0, 31).empty() || !(type <= 2 || type == 5)) return true;
    add_message_area(run, lay, r, board, c, default_origin);
    if (r.text_cut()) run.damaged(messages_path, "area record %u holds a text longer than its field; it was cut", board);
    return true;
  });
  // A file cut inside a record has been reported by the reading itself, so only a file that ends
  // cleanly but too early is reported here. Surplus records are ignored without a report.
  if (!read.cut && read.whole < c.areas)
    run.damaged(messages_path, "the file holds %zu area records, CONSTANT.EZY names %u areas", read.whole, c.areas);
}

}  // namespace

// Looks at the version text first, as it decides at which offsets everything else lies, and then
// leaves the reading to read_layout.
void kareafile::read_ezycom(char* text) {
  ImportRun run(*this, "Ezycom", text);
  const std::string dir = run.directory({"EZY"});
  const std::string cfg_path = config_path(dir);
  kfile f;
  if (!run.open(f, cfg_path, "rb")) return;
  ForeignRecord head(9);
  head.read(f);
  // read_layout reads the configuration block from its first byte, so the version bytes must be
  // read again.
  f.fseek(0, SEEK_SET);
  const std::string version = head.counted(0, 9);
  // The version text against another over four characters, ignoring case.
  auto below = [&](const char* than) {
    for (size_t i = 0; i < 4; ++i) {
      // A text shorter than four characters is filled up with zeros, which sort below every digit:
      // "1.1" is below "1.10", but "1.2" is not, as its third character decides.
      const unsigned char a = i < version.size() ? toupper_nat(static_cast<unsigned char>(version[i])) : 0;
      const unsigned char b = static_cast<unsigned char>(than[i]);
      if (a != b) return a < b;
    }
    return false;
  };
  if (below("1.02")) {
    run.say("\n\376 Error: Ezycom v%s is not supported - Skipping.", version.c_str());
    return;
  }
  // Equal texts are not below, so "1.10" itself takes the newer layout and "1.02" passes the check
  // above and takes the older one.
  read_layout(*this, run, dir, below("1.10") ? kLayout102 : kLayout110, f, cfg_path);
}
