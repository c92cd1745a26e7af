// IMAIL: IMAIL.CF (version, structure revision, addresses, paths) and
// IMAIL.AR (area records without a header), in the layouts of structure
// revisions 4, 5 and 6.
#include <cstdint>
#include <string>

#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

// What differs between the structure revisions.
struct Revision {
  size_t cf_size, addr_table, netmail, hudson, jamlog;
  // Length of an IMAIL.AR record and offsets inside it. The path must stand directly before flags,
  // and the origin text directly before group, because take_area gets both widths by subtraction.
  size_t record, group, aka, base, board, path, flags;
  bool group_letter;
};

// In all three rows flags minus path gives 80; group minus 112 gives 64, 64 and 78.
constexpr Revision kRev4{6002, 41, 2371, 2771, 5310, 2194, 176, 177, 194, 195, 196, 276, true};
constexpr Revision kRev5{12632, 41, 9001, 9401, 11940, 2228, 176, 177, 228, 229, 230, 310, false};
constexpr Revision kRev6{12289, 47, 8997, 9557, 10357, 4608, 190, 191, 242, 243, 244, 324, false};

constexpr size_t kDirWidth = 80;

// read() loads IMAIL.CF into cf_ and then walks IMAIL.AR. cf_ has to stay filled for that second
// step, because area records hold address numbers that address() looks up in it.
class ImailReader {
 public:
  ImailReader(ImportRun& run, const Revision& rev) : run_(run), rev_(rev), cf_(rev.cf_size) {}

  void read(const std::string& dir, const std::string& cf_path) {
    kfile f;
    if (!run_.open(f, cf_path, "rb")) return;
    // A shorter file leaves the rest of the buffer zero.
    cf_.read(f);
    f.close();
    run_.fill_base_path(run_.af.jampath, cf_.terminated(rev_.jamlog, kDirWidth));
    run_.fill_base_path(run_.af.hudsonpath, cf_.terminated(rev_.hudson, kDirWidth));
    const std::string netmail = cf_.terminated(rev_.netmail, kDirWidth);
    if (!strisblank(netmail.c_str())) {
      AreaDef def = run_.new_area(AREA_NET);
      def.msgbase_type = static_cast<uint32_t>(run_.af.fidomsgtype);
      def.set_path(ImportRun::area_path(netmail).c_str());
      def.aka = address(1);
      def.set_desc("IMAIL Netmail");
      def.set_echoid("NETMAIL");
      run_.add(def);
    }
    if (cf_.text_cut()) run_.damaged(cf_path, "a path of the file is longer than its field; it was cut");
    read_areas(ImportRun::join(dir, "IMAIL.AR"));
  }

 private:
  // Address number n counts from 1; 0 is none. Numbers whose entry lies
  // past the bytes the file gave read as zero, which is none as well.
  ftn_addr address(unsigned n) const { return n == 0 ? ftn_addr{} : cf_.addr(rev_.addr_table + 8 * (n - 1)); }

  void read_areas(const std::string& path) {
    kfile f;
    if (!run_.open(f, path, "rb")) return;
    ForeignRecord rec(rev_.record);
    // The lambda returns true for skipped records too, since false would end the reading of the
    // file.
    run_.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
      AreaDef def;
      if (take_area(r, def)) run_.add_record_area(r, path, n, def);
      return true;
    });
  }

  bool take_area(const ForeignRecord& r, AreaDef& def) const {
    const uint32_t flags = r.u32(rev_.flags);
    // A record counts when bit 0x01 is set and bit 0x20 is clear: flags 0x01 pass, 0x21 and 0x00
    // do not.
    if (!(flags & 0x01) || (flags & 0x20)) return false;
    const unsigned base = r.u8(rev_.base);
    // A base byte of 0xA2 splits into type 0xA0, a net area, and low half 2, a Squish base.
    const unsigned type = ForeignRecord::bits(base, 4, 4) << 4;
    def = run_.new_area(type == 0x90 ? AREA_LOCAL : type == 0xA0 ? AREA_NET : AREA_ECHO);
    const std::string tag = r.terminated(0, 51);
    switch (ForeignRecord::bits(base, 0, 4)) {
      case 1: def.msgbase_type = static_cast<uint32_t>(run_.af.fidomsgtype); break;
      case 2: def.msgbase_type = MT_SQUISH; break;
      case 4: def.msgbase_type = MT_JAM; break;
      case 3: {
        const unsigned board = r.u8(rev_.board);
        // Board numbers run from 1 to 200; 0 or 201 drops the whole area with a warning.
        if (board < 1 || board > 200) {
          CfgPrintf("\n\376 Warning: Invalid board %u (%s) in IMAIL.AR - skipped.", board, tag.c_str());
          return false;
        }
        def.msgbase_type = MT_HUDSON;
        def.board = board;
        break;
      }
      default: return false;
    }
    // A Hudson area is found by its board number, so its path field is left unread and cannot mark
    // the record as cut.
    if (def.msgbase_type != MT_HUDSON)
      def.set_path(ImportRun::area_path(r.terminated(rev_.path, rev_.flags - rev_.path)).c_str());
    def.aka = address(r.u8(rev_.aka));
    const unsigned group = r.u8(rev_.group);
    // Revision 4 stores a letter, put in upper case; the others store a number, moved up by 0x8000
    // so that group 5 becomes 0x8005 and cannot equal a letter.
    if (rev_.group_letter)
      def.group = toupper_nat(static_cast<unsigned char>(group));
    else
      def.group = 0x8000 + group;
    def.set_desc(r.terminated(51, 61).c_str());
    def.set_echoid_always(tag.c_str());
    def.set_origin(r.terminated(112, rev_.group - 112).c_str());
    return true;
  }

  ImportRun& run_;
  const Revision& rev_;
  ForeignRecord cf_;
};

}  // namespace

void kareafile::read_imail(char* text) {
  ImportRun run(*this, "IMAIL", text);
  const std::string dir = run.directory({"IMAIL"});
  const std::string path = ImportRun::join(dir, "IMAIL.CF");
  // Four bytes are enough to choose the layout. The block below ends this handle before
  // reader.read() opens the file again, that time with a progress line.
  ForeignRecord head(4);
  {
    kfile f;
    if (!run.open(f, path, "rb", false)) return;
    head.read(f);
  }
  const unsigned major = head.u8(0), minor = head.u8(1), rev_major = head.u8(2), rev_minor = head.u8(3);
  // Every version from 1.60 on; the structure revision decides the layout.
  const bool version_ok = major > 1 || (major == 1 && minor >= 60);
  const Revision* rev = rev_major == 4 ? &kRev4 : rev_major == 5 ? &kRev5 : rev_major == 6 ? &kRev6 : nullptr;
  // A file under four bytes fails on whole(); version 1.59 fails, while 1.60 and 2.00 pass if the
  // revision is 4, 5 or 6.
  if (!head.whole() || !version_ok || !rev) {
    run.say("\n\376 Error: IMAIL %u.%02u (structure revision %u.%02u) is not supported - Skipping.", major, minor,
            rev_major, rev_minor);
    return;
  }
  ImailReader reader(run, *rev);
  reader.read(dir, path);
}
