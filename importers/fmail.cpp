// FMail: FMAIL.CFG (paths, addresses, the boards of the Hudson base) and
// FMAIL.AR (one record per echo area), in the three generations of their
// layouts: before 0.94 (768-byte area records, no header), 1.00 and 1.16
// (an area-file header giving header and record size; 1.16 moved the
// address table and the netmail boards for 32 addresses).
#include <cstdint>
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kAreaHeader = 50;
constexpr size_t kOldRecord = 768;
constexpr size_t kMinRecord = 810;  // the message kinds stand at 809

// Where a generation keeps its tables in FMAIL.CFG.
struct Layout {
  const char* name;
  size_t cfg_size;
  // The three offsets locate parallel tables of addr_count entries each: entry i of the addresses,
  // of the netmail boards and of the board texts belong together.
  size_t addr_table, addr_count, net_boards, board_texts;
  // True means FMAIL.AR starts directly with 768-byte records that take_old() decodes; false means
  // a header comes first and take_new() is used.
  bool old_records;
};

// The eleven 51-byte board texts starting at 3535 end at 3535 + 561 = 4096, exactly the size of
// this file.
constexpr Layout kOld{"before 0.94", 4096, 46, 11, 206, 3535, true};
constexpr Layout k100{"1.00", 8192, 46, 11, 206, 3535, false};
constexpr Layout k116{"1.16", 18432, 17792, 32, 17664, 12992, false};

// Refuses 0, which is also what a number past the end of a short file reads as, and everything
// above 200.
bool counts(unsigned board) { return board >= 1 && board <= 200; }

bool blank(const std::string& text) { return strisblank(text.c_str()); }

// Turns one FMail configuration into areas. read() fills the address table before anything else,
// because the built-in areas and the area records both look up their address by index. An area
// record travels to the run through def_ and pending_, which the take functions set and the record
// loop consumes.
class FMailReader {
 public:
  FMailReader(ImportRun& run, const std::string& dir, const Layout& lay) : run_(run), dir_(dir), lay_(lay) {}

  void read(const ForeignRecord& cfg, const std::string& cfg_path) {
    // Entries are 10 bytes apart although addr() takes 8 of them, so entry 3 of the older table
    // starts at 46 + 30 = 76. No layout has more than the 32 entries addrs_ can hold.
    for (size_t i = 0; i < lay_.addr_count; ++i) addrs_[i] = cfg.addr(lay_.addr_table + 10 * i);
    run_.fill_base_path(run_.af.hudsonpath, cfg.terminated(512, 48));
    add_builtins(cfg);
    // The mark is set while texts are extracted, so this test must follow add_builtins(); placed
    // earlier it would miss the directories and board texts read there.
    if (cfg.text_cut()) run_.damaged(cfg_path, "a text of the file is longer than its field; it was cut");
    read_areas();
  }

 private:
  // Area records supply n straight from the file, so an index past the layout's table yields a
  // default address instead of an array overrun.
  ftn_addr address(size_t n) const { return n < lay_.addr_count ? addrs_[n] : ftn_addr{}; }

  // Only one of board and dir is used, depending on format: Hudson callers pass an empty dir, the
  // others pass board 0.
  void builtin(uint32_t kind, uint32_t format, unsigned board, const std::string& dir, size_t aka,
               const std::string& desc, const char* echoid) {
    AreaDef def = run_.new_area(kind);
    def.msgbase_type = format;
    if (format == MT_HUDSON)
      def.board = board;
    else
      def.set_path(ImportRun::area_path(dir).c_str());
    def.aka = address(aka);
    def.set_desc(desc.c_str());
    def.set_echoid(echoid);
    run_.add(def);
  }

  void add_builtins(const ForeignRecord& cfg) {
    const uint32_t msg = static_cast<uint32_t>(run_.af.fidomsgtype);
    const struct {
      size_t off;
      const char* desc;
      const char* echoid;
    } nets[] = {{560, "FMail Netmail", "NETMAIL"},
                {608, "FMail Netmail Sent", "NET_SENT"},
                {656, "FMail Netmail Received", "NET_RECEIVED"}};
    for (const auto& n : nets) {
      const std::string dir = cfg.terminated(n.off, 48);
      if (!blank(dir)) builtin(AREA_NET, msg, 0, dir, 0, n.desc, n.echoid);
    }
    // Board i carries netmail for address i, so the index also selects the aka and the echo id. In
    // the 1.16 layout, address 3 has its board at 17664 + 6 = 17670, its text at 12992 + 153 =
    // 13145 and the id NET_AKA3.
    for (size_t i = 0; i < lay_.addr_count; ++i) {
      const unsigned board = cfg.u16(lay_.net_boards + 2 * i);
      if (!counts(board)) continue;
      const std::string echoid = "NET_AKA" + std::to_string(i);
      builtin(AREA_NET, MT_HUDSON, board, "", i, cfg.terminated(lay_.board_texts + 51 * i, 51), echoid.c_str());
    }
    const struct {
      size_t off;
      const char* desc;
      const char* echoid;
    } boards[] = {{474, "FMail Recovery Board", "ECHO_RECOVERY"},
                  {476, "FMail Bad Echomail Board", "ECHO_BAD"},
                  {478, "FMail Duplicates Board", "ECHO_DUPES"}};
    for (const auto& b : boards) {
      const unsigned board = cfg.u16(b.off);
      if (counts(board)) builtin(AREA_ECHO, MT_HUDSON, board, "", 0, b.desc, b.echoid);
    }
    const std::string personal = cfg.terminated(992, 48);
    if (!blank(personal)) builtin(AREA_ECHO, msg, 0, personal, 0, "FMail Personal Mail", "ECHO_PERSONAL");
  }

  void read_areas() {
    const std::string path = ImportRun::join(dir_, "FMAIL.AR");
    kfile f;
    if (!run_.open(f, path, "rb", false)) return;
    size_t record = kOldRecord;
    if (!lay_.old_records) {
      ForeignRecord head(kAreaHeader);
      head.read(f);
      if (!head.whole()) {
        run_.damaged(path, "the file ends inside its %zu-byte header; no area is read", kAreaHeader);
        return;
      }
      const size_t start = head.u16(36);
      record = head.u16(48);
      // In a shorter record the message kinds would read as 0, which apply_kinds() takes as a real
      // value and answers by clearing the private mark.
      if (record < kMinRecord) {
        run_.damaged(path, "its record size %zu is below the %zu bytes of an area record; no area is read", record,
                     kMinRecord);
        return;
      }
      // A start equal to the file length passes, since that is a file with a header and no areas;
      // one below 50 would overlap the header.
      if (start < kAreaHeader || static_cast<int64_t>(start) > f.filelength()) {
        run_.damaged(path, "its header size %zu puts the first record outside the file; no area is read", start);
        return;
      }
      f.fseek(static_cast<int64_t>(start), SEEK_SET);
    }
    // The buffer takes the record size the file states, so a record longer than 810 bytes is
    // stepped over whole and its extra bytes are ignored.
    ForeignRecord rec(record);
    run_.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
      if (lay_.old_records)
        take_old(r);
      else
        take_new(r);
      // A take function that skips a record returns early and leaves def_ holding the previous
      // area. Only pending_ tells the two cases apart, and without the reset below a skipped
      // record would add that area again.
      if (pending_) run_.add_record_area(r, path, n, def_);
      pending_ = false;
      return true;
    });
  }

  // The attribute marks of the message kinds, on top of the kind's.
  static void apply_kinds(AreaDef& def, unsigned kinds) {
    // Kind 3 adds read-only and leaves the private mark as new_area() set it; a value above 3
    // changes neither.
    if (kinds == 1) ImportRun::set_attr(def, 0, ATTR_PVT, true);
    if (kinds == 0 || kinds == 2) ImportRun::set_attr(def, 0, ATTR_PVT, false);
    if (kinds == 3) ImportRun::set_attr(def, 1, ATTR1_RO, true);
  }

  void take_old(const ForeignRecord& r) {
    const unsigned board = r.u16(80);
    // Old records are read as Hudson areas only, so one without a usable board is dropped even
    // when its active bit is set.
    if (!(r.u8(94) & 1) || !counts(board)) return;
    def_ = run_.new_area(r.u8(95) & 1 ? AREA_LOCAL : AREA_ECHO);
    def_.msgbase_type = MT_HUDSON;
    def_.board = board;
    apply_kinds(def_, r.u8(125));
    def_.aka = address(r.u16(82));
    def_.set_desc(r.terminated(25, 55).c_str());
    std::string tag = r.terminated(0, 25);
    // The second field is consulted only when the first is empty. A tag that fills all 25 bytes
    // without a zero is kept as cut, not replaced.
    if (tag.empty()) tag = r.terminated(129, 68);
    def_.set_echoid_always(tag.c_str());
    // The origin takes the rest of the record, 768 - 197 = 571 bytes.
    def_.set_origin(r.terminated(197, kOldRecord - 197).c_str());
    pending_ = true;
  }

  void take_new(const ForeignRecord& r) {
    if (!(r.u8(106) & 1)) return;
    def_ = run_.new_area(r.u8(107) & 1 ? AREA_LOCAL : AREA_ECHO);
    const unsigned board = r.u16(172);
    const std::string jam = r.terminated(111, 61);
    // A board takes precedence over a JAM path when a record has both. With neither, the area
    // keeps the message base type that new_area() gave it.
    if (board != 0) {
      // Boards past 200 are dropped by the area list, as for every importer.
      def_.msgbase_type = MT_HUDSON;
      def_.board = board;
    } else if (!jam.empty()) {
      def_.msgbase_type = MT_JAM;
      def_.set_path(ImportRun::area_path(jam).c_str());
    }
    apply_kinds(def_, r.u8(809));
    def_.aka = address(r.u16(233));
    def_.group = 'Z';
    const uint32_t groups = r.u32(235);
    // The lowest set bit wins: 0x0C has bits 2 and 3 set and gives 'C'. Bits 0 to 24 map to 'A' to
    // 'Y', and the 'Z' set above remains when none of them is set.
    for (unsigned bit = 0; bit < 25; ++bit)
      if (groups & (1u << bit)) {
        def_.group = 'A' + bit;
        break;
      }
    def_.set_desc(r.terminated(55, 51).c_str());
    def_.set_echoid_always(r.terminated(4, 51).c_str());
    def_.set_origin(r.terminated(174, 59).c_str());
    pending_ = true;
  }

  // The run, the directory and the layout are held by reference, so they must outlive the reader.
  ImportRun& run_;
  const std::string& dir_;
  const Layout& lay_;
  ftn_addr addrs_[32]{};
  // Meaningful only while pending_ is true; otherwise it is a leftover from an earlier record.
  AreaDef def_;
  bool pending_ = false;
};

}  // namespace

// Reads the whole of FMAIL.CFG before its layout is known, which is why the buffer has the size of
// the largest one. The version in its first two bytes separates the old layout from the later
// ones, and the revision in FMAIL.AR then chooses between those.
void kareafile::read_fmail(char* text) {
  ImportRun run(*this, "FMail", text);
  const std::string dir = run.directory({"FMAIL"});
  const std::string cfg_path = ImportRun::join(dir, "FMAIL.CFG");
  kfile f;
  // FMail's files are read without progress lines.
  if (!run.open(f, cfg_path, "rb", false)) return;
  // A shorter file leaves the rest of the buffer zero.
  ForeignRecord cfg(k116.cfg_size);
  cfg.read(f);
  f.close();
  if (cfg.filled() < 2) {
    run.damaged(cfg_path, "the file holds no version number; nothing of FMail is read");
    return;
  }
  const Layout* lay = &kOld;
  // The major version is the high byte: 0.92 gives 92 and stays with the old layout, while 1.00
  // gives 256.
  if (cfg.u8(0) * 256u + cfg.u8(1) >= 94) {
    // From 0.94 on the revision in the area file's header tells the layout.
    const std::string ar_path = ImportRun::join(dir, "FMAIL.AR");
    kfile ar;
    ForeignRecord head(kAreaHeader);
    // The revision occupies bytes 32 and 33, so 34 bytes are enough here; read_areas() later
    // insists on the full header.
    if (!run.open(ar, ar_path, "rb", false) || head.read(ar) < 34) {
      run.say("\n\376 Error: FMAIL.AR cannot be read, so the layout of this FMail %u.%02u is not known - Skipping.",
              cfg.u8(0), cfg.u8(1));
      return;
    }
    const unsigned revision = head.u16(32);
    // For example, 0x102 selects the 1.00 layout and 0x116 the 1.16 one, while 0x0FF and 0x200 are
    // refused.
    if (revision >= 0x100 && revision <= 0x10F) {
      lay = &k100;
    } else if (revision >= 0x110 && revision <= 0x1FF) {
      lay = &k116;
    } else {
      run.say("\n\376 Error: Unknown FMail config revision %04Xh - Skipping.", revision);
      return;
    }
  }
  FMailReader reader(run, dir, *lay);
  reader.read(cfg, cfg_path);
}
