// PCBoard: PCBOARD.DAT (line 31 names the conference list, line 324 the
// directory of the PCBFIDO mail processor), PCBFIDO's configuration of
// version 2 (PCBFIDO.CFG alone) or 3 (PCBFIDO.CFG with AREAS.DAT, AKAS.DAT
// and ORIGINS.DAT), and the conference list with its extension file: every
// conference with a message base becomes a PCBoard-format area whose board
// is the conference number.
#include <cstdint>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"
#include "msgbase/pcboard/pcboard_setup.h"
#include "platform/file.h"

namespace {

// Every file of this importer is opened deny-none, whatever the configured
// share mode: the BBS keeps them open.
constexpr int kShare = platform::share_deny_none;
// Record N of the extension file belongs to record N of the conference list, so both files are
// read in step.
constexpr size_t kAddRecord = 256;

// v2 layout of PCBFIDO.CFG.
constexpr size_t kEntry2 = 243;
// Bytes passed over between the last conference entry and the netmail block. With 10 entries the
// block begins at 4 + 10 * 243 + 1168 = 3602.
constexpr size_t kSkip2 = 1168;
constexpr size_t kNetBlock2 = 396;
// Bytes between the netmail block and the count of address texts: with 10 entries that count lies
// at 3602 + 396 + 230 = 4228.
constexpr size_t kSkipAfterNet2 = 230;
constexpr size_t kAddressText = 43;
// In version 3 the block follows the version word directly, with no entries before it, so it is
// read without a seek.
constexpr size_t kNetBlock3 = 594;

// What PCBFIDO tells about one conference.
struct FidoConf {
  // The key fido_conference() searches by; it equals the conference's position in the list,
  // counted from 0.
  unsigned number = 0;
  std::string tag, path, origin;
  ftn_addr aka{};
};

// The readers of both versions fill a local Fido and move it into place at their end, so a file
// given up halfway leaves version at 0 and no half-read data.
struct Fido {
  int version = 0;  // 0: none read
  std::string netmail;
  ftn_addr netmail_aka{};
  std::vector<FidoConf> conferences;
};

// Makes one word of a name: "Fido Echo" becomes "Fido_Echo".
std::string blanks_to_underscores(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

// Reads the open file at its offset `at` into a record of `size` bytes;
// false when the file ends before the record does.
bool read_at(kfile& f, int64_t at, ForeignRecord& rec) {
  // The seek is absolute, so callers need not care where the last read ended; afterwards the file
  // stands right behind the record.
  f.fseek(at, SEEK_SET);
  return rec.read(f) == rec.size();
}

// Collects what PCBFIDO knows in fido_, then adds areas through run_. The PCBFIDO data must be
// complete before the conferences are read, because add_conference() looks each one up there.
class PcbReader {
 public:
  explicit PcbReader(ImportRun& run) : run_(run) {}

  void read(const std::string& dir) {
    const std::string dat_path = add_path(dir.c_str(), "PCBOARD.DAT");
    PcbDatLines dat;
    {
      // The file object lives only in this block; just the lines kept in dat are needed
      // afterwards.
      kfile f;
      if (!run_.open(f, dat_path, "rt", true, kShare)) return;
      dat.read(f);
    }
    std::string fido_dir = dat.line(324);
    if (!fido_dir.empty()) read_fido(add_backslash(fido_dir));
    add_netmail();
    read_conferences(dir, dat.line(31));
  }

 private:
  void read_fido(const std::string& dir) {
    const std::string path = add_path(dir.c_str(), "PCBFIDO.CFG");
    kfile f;
    if (!run_.open(f, path, "rb", true, kShare)) return;
    ForeignRecord version(2);
    version.read(f);
    // The file now stands at offset 2, where both readers go on. With a version other than 2 or 3
    // fido_ keeps version 0 and the import continues without it.
    if (version.u16(0) == 2) read_fido2(f, path);
    if (version.u16(0) == 3) read_fido3(f, path, dir);
  }

  void read_fido2(kfile& f, const std::string& path) {
    const int64_t length = f.filelength();
    ForeignRecord count(2);
    count.read(f);
    // The 4 covers the version and count words. The casts keep the sum in 64 bits, so a large
    // count cannot wrap and slip past the length check below.
    const int64_t net_at = 4 + static_cast<int64_t>(count.u16(0)) * kEntry2 + kSkip2;
    const int64_t addr_at = net_at + kNetBlock2 + kSkipAfterNet2;
    // This one check covers the entries, the netmail block and the address count, which is why the
    // results of the read_at() calls below are not tested.
    if (addr_at + 2 > length) {
      run_.damaged(path, "its %u conference entries and the netmail block run past the end of the file; nothing of "
                         "it is used", count.u16(0));
      return;
    }
    Fido fido;
    fido.version = 2;
    ForeignRecord entry(kEntry2);
    for (unsigned i = 0; i < count.u16(0); ++i) {
      read_at(f, 4 + static_cast<int64_t>(i) * kEntry2, entry);
      FidoConf c;
      c.number = entry.u16(0);
      c.tag = blanks_to_underscores(entry.terminated(2, 60));
      c.path = entry.terminated(62, 66);
      c.aka.parse(entry.terminated(128, 25).c_str());
      c.origin = entry.terminated(153, 90);
      // Asked after all four texts are taken, so one text without an end is enough to drop the
      // entry. The message counts entries from 1.
      if (entry.text_cut())
        run_.pass_over_cut(path, "conference entry", i + 1);
      else
        fido.conferences.push_back(c);
    }
    ForeignRecord net(kNetBlock2);
    read_at(f, net_at, net);
    fido.netmail = net.terminated(132, kNetBlock2 - 132);
    ForeignRecord m(2);
    read_at(f, addr_at, m);
    // Three texts behind a count at 4228 need 4228 + 2 + 3 * 43 = 4359 bytes. A shorter file costs
    // only the addresses: the conferences and the netmail path are still used, and the netmail
    // address stays unset.
    if (addr_at + 2 + static_cast<int64_t>(m.u16(0) * kAddressText) > length) {
      run_.damaged(path, "its %u address texts run past the end of the file; none of them is used", m.u16(0));
    } else {
      ForeignRecord text(kAddressText);
      // The count was read last, so the file stands at the first text and plain reads walk through
      // the rest.
      for (unsigned i = 0; i < m.u16(0); ++i) {
        text.read(f);
        std::string a = text.terminated(0, kAddressText);
        // The first address also becomes that of the netmail area; every one, the first included,
        // goes to CfgAddressStr.
        if (i == 0) fido.netmail_aka.reset_parse(a.c_str());
        CfgAddressStr(a.data());
      }
    }
    fido_ = std::move(fido);
  }

  // The entries of one of the three further files of version 3: each file
  // begins with its own version, which must be 3; false when the file is
  // not used.
  template <class Take>
  bool read_table(const std::string& dir, const char* name, size_t size, Take take) {
    const std::string path = add_path(dir.c_str(), name);
    kfile f;
    if (!run_.open(f, path, "rb", true, kShare)) return false;
    ForeignRecord version(2);
    if (version.read(f) < 2 || version.u16(0) != 3) return false;
    // Cannot be negative, as the version word was read whole. With 92-byte entries a body of 200
    // bytes gives two entries and a message about entry 3.
    const int64_t body = f.filelength() - 2;
    if (body % static_cast<int64_t>(size) != 0)
      run_.damaged(path, "the file ends inside entry %lld; the entries before it are read",
                   static_cast<long long>(body / static_cast<int64_t>(size) + 1));
    ForeignRecord entry(size);
    for (int64_t i = 0; i < body / static_cast<int64_t>(size); ++i) {
      entry.read(f);
      // The index counts from 0, as do the references between the tables.
      take(entry, static_cast<size_t>(i));
    }
    return true;
  }

  // Joins three tables: AREAS.DAT names the address and origin of each conference by index, so its
  // entries wait as links until AKAS.DAT and ORIGINS.DAT are read. A table that is not used leaves
  // its list empty, and the fields taken from it stay unset.
  void read_fido3(kfile& f, const std::string& path, const std::string& dir) {
    ForeignRecord net(kNetBlock3);
    if (net.read(f) < net.size()) {
      run_.damaged(path, "the file ends inside its netmail block; nothing of PCBFIDO is used");
      return;
    }
    f.close();
    Fido fido;
    fido.version = 3;
    fido.netmail = net.terminated(132, kNetBlock3 - 132);
    struct Link {
      unsigned number, aka, origin;
      std::string tag;
    };
    std::vector<Link> links;
    read_table(dir, "AREAS.DAT", 81, [&](const ForeignRecord& e, size_t i) {
      Link l{e.u16(0), e.u16(62), e.u16(64), e.terminated(2, 60)};
      if (e.text_cut())
        run_.pass_over_cut(add_path(dir.c_str(), "AREAS.DAT"), "entry", i + 1);
      else
        links.push_back(l);
    });
    std::vector<ftn_addr> akas;
    bool have_netmail_aka = false;
    read_table(dir, "AKAS.DAT", 92, [&](const ForeignRecord& e, size_t) {
      // Every entry is kept, since a skipped one would shift the indices the links hold.
      akas.push_back(e.addr(0));
      // The first entry with this byte set gives the netmail address; later ones do not replace
      // it.
      if (e.u8(8) && !have_netmail_aka) {
        fido.netmail_aka = e.addr(0);
        have_netmail_aka = true;
      }
      std::string text = e.addr(0).make_string();
      CfgAddressStr(text.data());
    });
    std::vector<std::string> origins;
    read_table(dir, "ORIGINS.DAT", 150, [&](const ForeignRecord& e, size_t) { origins.push_back(e.terminated(0, 150)); });
    for (const Link& l : links) {
      FidoConf c;
      c.number = l.number;
      c.tag = l.tag;
      // Indices past their file name no entry.
      if (l.aka < akas.size()) c.aka = akas[l.aka];
      if (l.origin < origins.size()) c.origin = origins[l.origin];
      // The path stays empty in version 3, so add_conference() keeps the one from the conference
      // list.
      fido.conferences.push_back(c);
    }
    fido_ = std::move(fido);
  }

  void add_netmail() {
    // Needs both a PCBFIDO that was read and a netmail directory in it. The area is of the
    // configured *.MSG type, unlike the conferences.
    if (!fido_.version || fido_.netmail.empty()) return;
    AreaDef def = run_.new_area(AREA_NET);
    def.msgbase_type = static_cast<uint32_t>(run_.af.fidomsgtype);
    def.set_path(ImportRun::area_path(fido_.netmail).c_str());
    def.aka = fido_.netmail_aka;
    def.set_desc("PCBoard Netmail (*.MSG)");
    def.set_echoid("NETMAIL.MSG");
    run_.add(def);
  }

  const FidoConf* fido_conference(unsigned n) const {
    // With two entries for one number the first wins. The pointer stays good because fido_ no
    // longer changes once conferences are read.
    for (const FidoConf& c : fido_.conferences)
      if (c.number == n) return &c;
    return nullptr;
  }

  void read_conferences(const std::string& dir, const std::string& base) {
    const std::string list_path = add_path(dir.c_str(), (base + ".@@@").c_str());
    const std::string add_file = add_path(dir.c_str(), (base + ".ADD").c_str());
    kfile list, ext;
    // Both files are required: if either does not open, no conference is added.
    if (!run_.open(list, list_path, "rb", true, kShare) || !run_.open(ext, add_file, "rb", true, kShare)) return;
    PcbConferenceList confs;
    switch (confs.start(list)) {
      case PcbConferenceList::Status::cut:
        run_.damaged(list_path, "the file holds no record length; no conference is read");
        return;
      case PcbConferenceList::Status::short_records:
        run_.damaged(list_path, "its record length %zu is below the %zu bytes that hold a message base; no conference "
                                "is read", confs.record_length(), PcbConferenceList::kMinRecord);
        return;
      case PcbConferenceList::Status::ok: break;
    }
    PcbConference c;
    ForeignRecord add(kAddRecord);
    for (unsigned n = 0;; ++n) {
      // Zero is the end of the list, a negative result a record cut short, anything else a
      // conference.
      const int got = confs.next(list, c);
      if (got == 0) break;
      if (got < 0) {
        run_.damaged(list_path, "conference %u is cut short; the conferences before it are read", n);
        break;
      }
      // An extension file shorter than the list gives zeros, never the
      // record before.
      add.read(ext);
      // The tests come after both reads, so a skipped conference still uses up its extension
      // record and its number.
      if (c.text_cut) {
        run_.pass_over_cut(list_path, "conference", n);
        continue;
      }
      // A conference without a path in the list is skipped even if PCBFIDO names one for it.
      if (c.name.empty() || c.path.empty()) continue;
      add_conference(n, c, add);
    }
  }

  void add_conference(unsigned n, const PcbConference& c, const ForeignRecord& add) const {
    const unsigned type = add.u8(127);
    // The list's echo flag decides only when the type byte is none of 1 to 5.
    uint32_t kind = c.echo_flag ? AREA_ECHO : AREA_LOCAL;
    if (type == 1 || type == 3) kind = AREA_EMAIL;
    if (type == 2 || type == 4) kind = AREA_NEWS;
    if (type == 5) kind = AREA_ECHO;
    AreaDef def = run_.new_area(kind);
    if (add.u8(1)) ImportRun::set_attr(def, 1, ATTR1_RO, true);
    if (c.private_flag) ImportRun::set_attr(def, 0, ATTR_PVT, true);
    def.msgbase_type = MT_PCBOARD;
    def.board = n;
    std::string path = c.path;
    // The extension record carries on the name where the list's field ends, so the two are joined
    // without a blank.
    const std::string text = c.name + add.terminated(208, kAddRecord - 208);
    def.set_desc(text.c_str());
    std::string echoid = blanks_to_underscores(text);
    // PCBFIDO overrules the list: its tag replaces the one made from the name, its path only when
    // it has one.
    if (const FidoConf* f = fido_conference(n)) {
      echoid = f->tag;
      def.aka = f->aka;
      def.set_origin(f->origin.c_str());
      if (!f->path.empty()) path = f->path;
    }
    def.set_path(ImportRun::area_path(path).c_str());
    def.set_echoid_always(echoid.c_str());
    // The fresh area serves only as a pattern for kind and default attributes and is not added
    // itself.
    if (CfgEqualNoCase(def.echoid.c_str(), "NETMAIL")) {
      const AreaDef net = run_.new_area(AREA_NET);
      def.area_kind = net.area_kind;
      def.default_attr = net.default_attr;
    }
    run_.add(def);
  }

  ImportRun& run_;
  Fido fido_;
};

}  // namespace

void kareafile::read_pcboard(char* text) {
  ImportRun run(*this, "PCBoard", text);
  std::string dir = pcboardpath ? *pcboardpath : std::string();
  // Words on the line come before the configured path; the default directory is the last resort,
  // when neither gives one.
  if (!run.words().empty()) dir = run.directory({});
  if (dir.empty()) dir = run.default_directory({"PCBOARD"});
  // The files are joined by the rule that takes a directory only with its
  // separator.
  add_backslash(dir);
  run.fill_base_path(pcboardpath, dir);
  PcbReader reader(run);
  reader.read(dir);
}
