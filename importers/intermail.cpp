// InterMail: FD.SYS (addresses, origin lines, the netmail, bad-mail and
// duplicates areas, the Hudson and system directories) and the folder file
// of the system directory, IMFOLDER.CFG or the older FOLDER.CFG. InterMail
// sets every attribute of its areas itself: the configured defaults are not
// laid under them.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kFdSys = 14699;
// Twenty origin lines end before the netmail flags at 7795; 108 addresses
// fit in the 14699 bytes.
constexpr size_t kOrigins = 20;
constexpr size_t kAddresses = 108;
constexpr size_t kImFolder = 186;
constexpr size_t kFolder = 122;

constexpr uint32_t kPassed = 0x20000000u;
constexpr uint32_t kHudsonFolder = 0x10000000u;

struct FdSys {
  ForeignRecord rec{kFdSys};
  std::string path;
  const ImportRun* run = nullptr;

  ftn_addr address(size_t n) const { return n < kAddresses ? rec.addr(13829 + 8 * n) : ftn_addr{}; }
  std::string origin(size_t n) const { return n < kOrigins ? text(6560 + 61 * n, 61) : std::string(); }
  // A text of the file up to the next field; one without its end is
  // reported and empty.
  std::string text(size_t off, size_t width) const {
    if (auto t = rec.terminated_whole(off, width)) return *t;
    run->damaged_once(path, "the text at byte %zu has no end; it is not used", off);
    return {};
  }
};

uint32_t format_of(uint8_t byte) {
  switch (byte) {
    case 0: return MT_OPUS;
    case 1: return MT_HUDSON;
    case 3: return MT_PCBOARD;
    case 4: return MT_JAM;
    default: return 0;
  }
}

uint32_t kind_of(uint32_t flags) {
  if (flags & 0x08000000u) return AREA_NET;
  if (flags & 0x40000000u) return AREA_LOCAL;
  if (flags & 0x80000000u) return AREA_ECHO;
  return 0;
}

// A definition of `kind` without any default attributes.
AreaDef bare_area(uint32_t kind) {
  AreaDef def;
  def.reset();
  def.area_kind = kind;
  return def;
}

void add_netmail(const ImportRun& run, const FdSys& fd) {
  AreaDef def = bare_area(AREA_NET);
  def.msgbase_type = MT_OPUS;
  def.aka = fd.address(0);
  const uint16_t attr = fd.rec.u16(6554);
  ImportRun::set_attr(def, 0, ATTR_PVT, (attr & 0x0001) != 0);
  ImportRun::set_attr(def, 0, ATTR_CRA, (attr & 0x0002) != 0);
  ImportRun::set_attr(def, 0, ATTR_KS, (attr & 0x0080) != 0);
  ImportRun::set_attr(def, 1, ATTR1_RO, (fd.rec.u32(7795) & 0x20) != 0);
  def.set_path(ImportRun::area_path(fd.text(9477, 13829 - 9477)).c_str());
  def.set_desc("InterMail Netmail");
  def.set_echoid("NETMAIL");
  run.add(def);
}

// One folder in the layout of an IMFOLDER.CFG record, which the bad-mail
// and duplicates groups of FD.SYS share: path, format, tag, origin number,
// description, address number, board, flags.
struct Folder {
  std::string path, tag, desc;
  uint32_t type = 0, flags = 0;
  uint16_t board = 0;
  uint8_t origin = 0, address = 0;
  bool whole = true;  // no text without its end
};

Folder folder_at(const ForeignRecord& r, size_t at) {
  Folder f;
  const auto path = r.terminated_whole(at, 65);
  const auto tag = r.terminated_whole(at + 66, 39);
  const auto desc = r.terminated_whole(at + 106, 41);
  f.whole = path && tag && desc;
  if (f.whole) {
    f.path = *path;
    f.tag = *tag;
    f.desc = *desc;
  }
  f.type = format_of(r.u8(at + 65));
  f.origin = r.u8(at + 105);
  f.address = r.u8(at + 147);
  f.board = r.u16(at + 148);
  f.flags = r.u32(at + 158);
  return f;
}

// A folder of `kind` with only its own flags for attributes: private by
// 0x10 (`with_private`), read-only by 0x20.
void add_folder(const ImportRun& run, const FdSys& fd, const Folder& f, uint32_t kind, bool with_private) {
  AreaDef def = bare_area(kind);
  def.msgbase_type = f.type;
  def.board = f.board;
  if (f.type != MT_HUDSON) def.set_path(ImportRun::area_path(f.path).c_str());
  if (with_private && (f.flags & 0x10)) ImportRun::set_attr(def, 0, ATTR_PVT, true);
  if (f.flags & 0x20) ImportRun::set_attr(def, 1, ATTR1_RO, true);
  def.aka = fd.address(f.address);
  def.set_desc(f.desc.c_str());
  if (!f.tag.empty()) def.set_echoid_always(f.tag.c_str());
  def.set_origin(fd.origin(f.origin).c_str());
  run.add(def);
}

}  // namespace

void kareafile::read_intermail(char* text) {
  ImportRun run(*this, "InterMail", text);
  const std::string dir = run.directory({"IM"});
  FdSys fd;
  fd.run = &run;
  fd.path = ImportRun::join(dir, "FD.SYS");
  kfile f;
  if (!run.open(f, fd.path, "rb")) return;
  run.read_block(f, fd.path, fd.rec);
  f.close();
  const uint16_t revision = fd.rec.u16(5);
  if (fd.rec.terminated(0, 5) != "JoHo" || fd.rec.u8(4) != 0 || revision != 0x0100) {
    run.say("* Error: InterMail revision %04X is not supported - Skipping.\n", revision);
    return;
  }
  run.fill_base_path(hudsonpath, fd.text(8311, 8898 - 8311));
  add_netmail(run, fd);
  for (size_t at : {8898, 9084}) {
    const Folder special = folder_at(fd.rec, at);
    if (!special.whole) run.damaged_once(fd.path, "the text at byte %zu has no end; it is not used", at);
    add_folder(run, fd, special, AREA_ECHO, false);
  }

  std::string system = fd.text(9406, 9477 - 9406);
  if (!system.empty()) add_backslash(system);
  std::string path = add_path(system.c_str(), "IMFOLDER.CFG");
  const bool im = ImportRun::exists(path);
  if (!im) path = add_path(system.c_str(), "FOLDER.CFG");
  kfile ff;
  if (!run.open(ff, path, "rb")) return;
  ForeignRecord rec(im ? kImFolder : kFolder);
  run.read_records(ff, path, rec, "folder", [&](const ForeignRecord& r, size_t n) {
    Folder f;
    if (im) {
      f = folder_at(r, 0);
      if (f.type == 0 || (f.flags & kPassed)) return true;
    } else {
      // Without echo tags: the area list finds them by path in the echo
      // list, or makes them up.
      f.flags = r.u32(107);
      if (f.flags & kPassed) return true;
      const auto folder = r.terminated_whole(0, 65);
      const auto desc = r.terminated_whole(65, 41);
      f.whole = folder && desc;
      if (f.whole) {
        f.path = *folder;
        f.desc = *desc;
      }
      f.type = f.flags & kHudsonFolder ? MT_HUDSON : MT_OPUS;
      f.origin = r.u8(106);
      f.address = r.u8(119);
      f.board = r.u16(120);
    }
    if (!f.whole) {
      run.pass_over_cut(path, "folder record", n);
      return true;
    }
    add_folder(run, fd, f, kind_of(f.flags), true);
    return true;
  });
}
