// GEcho: SETUP.GE (paths, addresses, user names and the special boards of
// the Hudson base; from version 1.10 on the boards are 16-bit and the
// address table holds 32 entries, in other places) and AREAFILE.GE (a
// header, then one record per area followed by its connection entries).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kSetupSize = 5764;
constexpr size_t kMinRecord = 243;  // the format byte stands at 242
constexpr size_t kConnection = 9;
constexpr unsigned kLastOrigin = 74;  // line 75 would end past the bytes read

bool counts(unsigned board) { return board >= 1 && board <= 200; }

bool blank(const std::string& text) { return strisblank(text.c_str()); }

// The fields of SETUP.GE by the version that placed them.
class Setup {
 public:
  explicit Setup(const ForeignRecord& b) : b_(b), version_(b.u8(3860) * 100u + b.u8(3861)) {}

  unsigned version() const { return version_; }
  bool is_new() const { return version_ >= 110; }

  size_t address_count() const { return is_new() ? 32 : 11; }
  ftn_addr address(size_t i) const {
    return i < address_count() ? b_.addr((is_new() ? 5067 : 32) + 8 * i) : ftn_addr{};
  }
  unsigned netmail_board() const { return b_.u8(9); }
  unsigned recovery_board() const { return b_.u8(12); }
  unsigned bad_board() const { return is_new() ? b_.u16(5495) : b_.u8(10); }
  unsigned dupe_board() const { return is_new() ? b_.u16(5497) : b_.u8(11); }
  unsigned received_board() const { return is_new() ? b_.u16(5491) : b_.u8(4115); }
  unsigned sent_board() const { return is_new() ? b_.u16(5493) : b_.u8(4116); }
  unsigned pm_board(size_t j) const { return is_new() ? b_.u16(5471 + 2 * j) : b_.u8(4099 + j); }
  unsigned user_net_board(size_t j) const { return is_new() ? b_.u16(5451 + 2 * j) : b_.u8(4128 + j); }
  unsigned address_board(size_t j) const { return is_new() ? b_.u16(5387 + 2 * j) : b_.u8(4117 + j); }
  std::string user(size_t j) const { return b_.terminated(252 + 36 * j, 36); }
  // Origin line n (from 1) of the table; "" for numbers past the bytes read.
  std::string origin(unsigned n) const { return n >= 1 && n <= kLastOrigin ? b_.terminated(1160 + 61 * n, 61) : ""; }

  // The texts, each up to the next field of the file.
  std::string hudson_dir() const { return b_.terminated(612, 53); }
  std::string netmail_dir() const { return b_.terminated(665, 556); }
  std::string received_dir() const { return b_.terminated(3701, 53); }
  std::string sent_dir() const { return b_.terminated(3754, 106); }
  std::string bad_dir() const { return b_.terminated(3863, 229); }
  std::string personal_dir() const { return b_.terminated(4739, 328); }
  std::string jam_log_dir() const { return b_.terminated(5499, kSetupSize - 5499); }
  bool opus_style() const { return b_.u16(4092) & 0x8000; }

 private:
  const ForeignRecord& b_;
  unsigned version_;
};

class GEchoReader {
 public:
  GEchoReader(ImportRun& run, const Setup& setup) : run_(run), s_(setup) {}

  void read(const ForeignRecord& setup, const std::string& setup_path, const std::string& dir) {
    run_.fill_base_path(run_.af.hudsonpath, s_.hudson_dir());
    // The JAM log directory fills JAMPATH once, through the drive map; it
    // is not put over the setting again afterwards.
    run_.fill_base_path(run_.af.jampath, s_.jam_log_dir());
    choose_msg_format();
    add_builtins();
    // The paths and names; an origin line is whatever its 61 bytes hold.
    if (setup.text_cut()) run_.damaged(setup_path, "a text of the file is longer than its field; it was cut");
    read_areas(ImportRun::join(dir, "AREAFILE.GE"));
  }

 private:
  void choose_msg_format() {
    msg_ = static_cast<uint32_t>(run_.af.fidomsgtype);
    if (s_.version() < 102) return;
    msg_ = s_.opus_style() ? MT_OPUS : MT_FTS1;
    if (msg_ == MT_FTS1 && run_.af.fidomsgtype == MT_OPUS) {
      CfgPrintf("\n\376 Warning - FTS-1 format is used for *.MSG. For better compatibility set this");
      CfgPrintf("\n\376 in GSETUP: Miscellanous->GEcho Options->MSG compatibilty = Opus (not Fido).");
      CfgPrintf("\n\376 To disable this warning, set FIDOMSGTYPE FTS1 in your Kestro setup.");
    }
  }

  void hudson(uint32_t kind, unsigned board, const std::string& desc, const std::string& echoid,
              const ftn_addr& aka) {
    AreaDef def = run_.new_area(kind);
    def.msgbase_type = MT_HUDSON;
    def.board = board;
    def.aka = aka;
    def.set_desc(desc.c_str());
    def.set_echoid(echoid.c_str());
    run_.add(def);
  }

  void msg(uint32_t kind, const std::string& dir, const char* desc, const char* echoid) {
    AreaDef def = run_.new_area(kind);
    def.msgbase_type = msg_;
    def.set_path(ImportRun::area_path(dir).c_str());
    def.aka = s_.address(0);
    def.set_desc(desc);
    def.set_echoid(echoid);
    run_.add(def);
  }

  void add_builtins() {
    const ftn_addr a0 = s_.address(0);
    if (counts(s_.netmail_board()))
      hudson(AREA_NET, s_.netmail_board(), "GEcho Netmail (HMB)", "NETMAIL", a0);
    else if (!blank(s_.netmail_dir()))
      msg(AREA_NET, s_.netmail_dir(), "GEcho Netmail", "NETMAIL");
    if (counts(s_.bad_board()))
      hudson(AREA_ECHO, s_.bad_board(), "GEcho Bad Msgs (HMB)", "ECHO_BAD", a0);
    else if (!blank(s_.bad_dir()))
      msg(AREA_ECHO, s_.bad_dir(), "GEcho Bad Msgs", "ECHO_BAD");
    if (s_.version() < 120 && counts(s_.dupe_board()))
      hudson(AREA_ECHO, s_.dupe_board(), "GEcho Dupe Msgs (HMB)", "ECHO_DUPES", a0);
    if (counts(s_.recovery_board()))
      hudson(AREA_ECHO, s_.recovery_board(), "GEcho Recovered Msgs (HMB)", "ECHO_RECOVERED", a0);
    // The Hudson boards of received and sent netmail are echo areas; the
    // directories that stand for them are net areas.
    if (counts(s_.received_board()))
      hudson(AREA_ECHO, s_.received_board(), "GEcho Received Netmail (HMB)", "NET_RECEIVED", a0);
    else if (!blank(s_.received_dir()))
      msg(AREA_NET, s_.received_dir(), "GEcho Received Netmail", "NET_RECEIVED");
    if (counts(s_.sent_board()))
      hudson(AREA_ECHO, s_.sent_board(), "GEcho Sent Netmail (HMB)", "NET_SENT", a0);
    else if (!blank(s_.sent_dir()))
      msg(AREA_NET, s_.sent_dir(), "GEcho Sent Netmail", "NET_SENT");
    for (size_t j = 10; j-- > 0;)
      if (counts(s_.pm_board(j)))
        hudson(AREA_ECHO, s_.pm_board(j), "GEcho PM for " + s_.user(j), "ECHO_PM" + std::to_string(j), a0);
    if (!blank(s_.personal_dir())) msg(AREA_ECHO, s_.personal_dir(), "GEcho Personal Mail", "ECHO_PERSONAL");
    for (size_t j = 10; j-- > 0;)
      if (counts(s_.user_net_board(j)))
        hudson(AREA_NET, s_.user_net_board(j), "GEcho Netmail for " + s_.user(j), "NET_USER" + std::to_string(j), a0);
    for (size_t j = s_.address_count(); j-- > 0;) {
      const ftn_addr a = s_.address(j);
      if (a.net != 0 && counts(s_.address_board(j)))
        hudson(AREA_NET, s_.address_board(j), "GEcho Netmail, " + a.make_string(), "NET_AKA" + std::to_string(j), a);
    }
  }

  void read_areas(const std::string& path) {
    kfile f;
    if (!run_.open(f, path, "rb")) return;
    ForeignRecord head(6);
    head.read(f);
    if (!head.whole()) {
      run_.damaged(path, "the file ends inside its 6-byte header; no area is read");
      return;
    }
    const size_t start = head.u16(0), record = head.u16(2), connections = head.u16(4);
    if (record < kMinRecord) {
      run_.damaged(path, "its record size %zu is below the %zu bytes of an area record; no area is read", record,
                   kMinRecord);
      return;
    }
    if (start < 6 || static_cast<int64_t>(start) > f.filelength()) {
      run_.damaged(path, "its header size %zu puts the first area outside the file; no area is read", start);
      return;
    }
    f.fseek(static_cast<int64_t>(start), SEEK_SET);
    // Each area is its record and its connection entries, which are not
    // used.
    ForeignRecord rec(record + kConnection * connections);
    run_.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
      AreaDef def;
      if (take_area(r, def)) run_.add_record_area(r, path, n, def);
      return true;
    });
  }

  // Fills `def` from one area record; false for an area that is passed over.
  bool take_area(const ForeignRecord& r, AreaDef& def) const {
    if (r.u16(227) & (0x04 | 0x10)) return false;
    const unsigned type = r.u8(241);
    def = run_.new_area(type == 1 ? AREA_NET : type == 2 ? AREA_LOCAL : AREA_ECHO);
    const unsigned board = r.u16(224);
    const std::string path = r.terminated(112, 51);
    const std::string mapped = ImportRun::area_path(path);
    switch (r.u8(242)) {
      case 1:
        if (!counts(board)) return false;
        def.msgbase_type = MT_HUDSON;
        def.board = board;
        break;
      case 2:
      case 3:
      case 5:
        if (blank(path)) return false;
        def.msgbase_type = r.u8(242) == 2 ? msg_ : r.u8(242) == 3 ? MT_JAM : MT_SQUISH;
        def.set_path(mapped.c_str());
        break;
      case 4:
      case 6:
        def.msgbase_type = r.u8(242) == 4 ? MT_PCBOARD : MT_WILDCAT;
        def.board = board;
        def.set_path(mapped.c_str());
        break;
      default:
        if (s_.version() >= 102) return false;
        // Before 1.02 the format byte did not exist: the board or the *.MSG
        // flag tells.
        if (counts(board)) {
          def.msgbase_type = MT_HUDSON;
          def.board = board;
        } else if ((r.u16(227) & 0x400) && !blank(path)) {
          def.msgbase_type = msg_;
          def.set_path(mapped.c_str());
        }
        break;
    }
    def.group = s_.version() >= 120 ? r.u8(226) + 0x8001u : r.u8(226);
    const ftn_addr a = s_.address(r.u8(230));
    if (a.net != 0) def.aka = a;
    def.set_desc(r.terminated(51, 61).c_str());
    def.set_echoid_always(r.terminated(0, 51).c_str());
    const unsigned n = r.u8(229);
    // Origin numbers past the table's lines give the area's own line.
    def.set_origin(n != 0 && n <= kLastOrigin ? s_.origin(n).c_str() : r.terminated(163, 61).c_str());
    return true;
  }

  ImportRun& run_;
  const Setup& s_;
  uint32_t msg_ = 0;
};

}  // namespace

void kareafile::read_gecho(char* text) {
  ImportRun run(*this, "GEcho", text);
  std::string dir;
  if (!run.words().empty()) {
    dir = run.directory({});
  } else if (const char* ge = std::getenv("GE"); ge && *ge) {
    // GE holds the directory and, after a blank, GEcho's own options.
    dir = std::string(ge).substr(0, std::string(ge).find_first_of(" \t"));
    add_backslash(dir);
  } else {
    dir = run.default_directory({});
  }
  const std::string path = ImportRun::join(dir, "SETUP.GE");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  ForeignRecord setup(kSetupSize);
  setup.read(f);
  f.close();
  if (setup.filled() < 2) {
    run.damaged(path, "the file holds no revision number; nothing of GEcho is read");
    return;
  }
  if (setup.u16(0) != 2) {
    run.say("\n\376 Error: GEcho system file revision level %u is not supported - Skipping.", setup.u16(0));
    return;
  }
  const Setup s(setup);
  GEchoReader reader(run, s);
  reader.read(setup, path, dir);
}
