// Maximus: MAX.PRM (the address table; in version 3 also the name of the
// area file, in its string heap) and the area file, AREA.DAT of version 2
// (records of one length) or MAREA.DAT of version 3 (a signature, then
// records of a fixed part, override entries and a string heap).
#include <cstdint>
#include <string>

#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "importers/kareafile.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kPrm2Fixed = 793;
constexpr size_t kPrm2Addresses = 137;
constexpr size_t kPrm3Fixed = 829;
constexpr size_t kMinRecord2 = 830;  // the area flags stand at 828
constexpr size_t kMinFixed3 = 46;    // the base type stands at 44
constexpr uint32_t kSignature3 = 0x1A49023F;

bool rooted(const std::string& path) {
  return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// A path of the Maximus files: one with a drive or from the root stands as
// it is, any other lies in the Maximus directory.
std::string in_maximus_dir(const std::string& dir, const std::string& path) {
  return rooted(path) ? path : dir + path;
}

// The format of a base type: *.MSG (version 2 also by 0), Squish, or none.
uint32_t msg_format(const kareafile& af, unsigned type, bool zero_is_msg) {
  if (type == 1 || (type == 0 && zero_is_msg)) return static_cast<uint32_t>(af.fidomsgtype);
  return type == 2 ? static_cast<uint32_t>(MT_SQUISH) : 0u;
}

void read_max2(ImportRun& run, const std::string& dir, const std::string& area_file) {
  ForeignRecord prm(kPrm2Fixed);
  {
    kfile f;
    // Without MAX.PRM the areas have no addresses.
    if (run.open(f, ImportRun::join(dir, "MAX.PRM"), "rb")) prm.read(f);
  }
  kfile f;
  if (!run.open(f, area_file, "rb")) return;
  ForeignRecord first(6);
  first.read(f);
  const size_t length = first.u16(4);
  if (!first.whole() || length < kMinRecord2) {
    run.damaged(area_file, "its record length %zu is below the %zu bytes of an area record; no area is read", length,
                kMinRecord2);
    return;
  }
  // Record n lies at n times the length, the first one included.
  f.fseek(0, SEEK_SET);
  ForeignRecord rec(length);
  run.read_records(f, area_file, rec, "area", [&](const ForeignRecord& r, size_t n) {
    const std::string desc = r.terminated(170, 160);
    const uint32_t format = msg_format(run.af, ForeignRecord::bits(r.u16(48), 0, 4), true);
    if (strisblank(desc.c_str()) || !format) return true;
    const unsigned flags = r.u16(828);
    AreaDef def = run.new_area(flags & 0x0820 ? AREA_ECHO : flags & 0x0001 ? AREA_NET : AREA_LOCAL);
    def.msgbase_type = format;
    def.set_path(ImportRun::area_path(r.terminated(50, 80)).c_str());
    // An index outside the table of the fixed part names no address.
    const int index = r.i16(396);
    if (index >= 0 && kPrm2Addresses + 8 * (static_cast<size_t>(index) + 1) <= kPrm2Fixed)
      def.aka = prm.addr(kPrm2Addresses + 8 * static_cast<size_t>(index));
    def.set_desc(desc.c_str());
    def.set_echoid_always(r.terminated(130, 40).c_str());
    def.set_origin(r.terminated(330, 66).c_str());
    if (r.text_cut())
      run.damaged(area_file, "area record %zu holds a text longer than its field; it was passed over", n);
    else
      run.add(def);
    return true;
  });
}

// The texts of a version-3 record, from its heap: the last `size` bytes of
// the record.
class Heap {
 public:
  Heap(const ForeignRecord& rec, size_t start, size_t size) : rec_(rec), start_(start), size_(size) {}
  // The text at heap offset `off`; false (and `bad` set) for an offset past
  // the heap or a text that runs to the heap's end without its zero.
  bool text(size_t off, std::string& out, const char*& bad) const {
    if (off >= size_) {
      bad = "a text offset past its heap";
      return false;
    }
    const std::string t = rec_.terminated(start_ + off, size_ - off);
    if (t.size() == size_ - off) {
      bad = "a text that runs to the end of its heap";
      return false;
    }
    out = t;
    return true;
  }

 private:
  const ForeignRecord& rec_;
  size_t start_, size_;
};

// The area file MAX.PRM of version 3 names, or "" (reported) when its heap
// cannot give it.
std::string max3_area_file(ImportRun& run, const std::string& dir) {
  const std::string prm_path = ImportRun::join(dir, "MAX.PRM");
  kfile f;
  if (!run.open(f, prm_path, "rb")) return {};
  const int64_t length = f.filelength();
  ForeignRecord fixed(kPrm3Fixed);
  fixed.read(f);
  if (!fixed.whole()) {
    run.damaged(prm_path, "the file ends inside its %zu-byte fixed part; no area is read", kPrm3Fixed);
    return {};
  }
  const int64_t heap_size = length - fixed.u16(2);
  if (heap_size < 0) {
    run.damaged(prm_path, "its heap would begin at byte %u, past the end of the file; no area is read", fixed.u16(2));
    return {};
  }
  ForeignRecord heap_bytes(static_cast<size_t>(heap_size));
  heap_bytes.read(f);
  const Heap heap(heap_bytes, 0, heap_bytes.filled());
  std::string name;
  const char* bad = nullptr;
  if (!heap.text(fixed.u16(823), name, bad)) {
    run.damaged(prm_path, "the name of the area file is %s; no area is read", bad);
    return {};
  }
  return in_maximus_dir(dir, name + ".DAT");
}

void read_max3(ImportRun& run, const std::string& dir) {
  const std::string area_file = max3_area_file(run, dir);
  if (area_file.empty()) return;
  kfile f;
  if (!run.open(f, area_file, "rb")) return;
  ForeignRecord sig(4);
  if (sig.read(f) < 4 || sig.u32(0) != kSignature3) return;
  const int64_t length = f.filelength();
  int64_t at = 4;
  for (size_t n = 1; at < length; ++n) {
    ForeignRecord sizes(6);
    sizes.read(f);
    const size_t fixed = sizes.u16(0), overrides = sizes.u16(2), heap = sizes.u16(4);
    const size_t total = fixed + 8 * overrides + heap;
    if (!sizes.whole() || fixed < kMinFixed3) {
      run.damaged(area_file, "area record %zu has a fixed part of %zu bytes, below %zu; it and the records after it "
                             "are not read", n, fixed, kMinFixed3);
      return;
    }
    if (at + static_cast<int64_t>(total) > length) {
      run.damaged(area_file, "area record %zu (%zu bytes) runs past the end of the file; it and the records after it "
                             "are not read", n, total);
      return;
    }
    f.fseek(at, SEEK_SET);
    ForeignRecord r(total);
    r.read(f);
    at += static_cast<int64_t>(total);
    const unsigned flags = r.u16(24);
    if (flags & 0x4000) continue;
    const Heap texts(r, total - heap, heap);
    std::string path, name, tag, desc, origin;
    const char* bad = nullptr;
    const bool read = texts.text(r.u16(12), path, bad) &&
                      (strisblank(path.c_str()) ||
                       (texts.text(r.u16(8), name, bad) && texts.text(r.u16(14), tag, bad) &&
                        texts.text(r.u16(16), desc, bad) && texts.text(r.u16(18), origin, bad)));
    if (!read) {
      run.damaged(area_file, "area record %zu holds %s; it and the records after it are not read", n, bad);
      return;
    }
    const uint32_t format = msg_format(run.af, r.u16(44), false);
    if (strisblank(path.c_str()) || !format) continue;
    AreaDef def = run.new_area(flags & 0x0030 ? AREA_ECHO : flags & 0x0008 ? AREA_NET : AREA_LOCAL);
    if (flags & 0x0800) ImportRun::set_attr(def, 1, ATTR1_RO, true);
    def.msgbase_type = format;
    def.set_path(ImportRun::area_path(in_maximus_dir(dir, path)).c_str());
    def.aka = r.addr(26);
    def.set_desc((desc.empty() ? name : desc).c_str());
    def.set_echoid_always(tag.c_str());
    def.set_origin(origin.c_str());
    run.add(def);
  }
}

}  // namespace

void kareafile::read_maximus(char* text) {
  ImportRun run(*this, "Maximus", text);
  std::string env_dir = directory_of_env_file("MAXIMUS");
  if (env_dir.empty() && !std::getenv("MAXIMUS")) env_dir = areapath ? *areapath : std::string();
  const std::string given = run.words().empty() ? env_dir : run.words().back();
  std::string dir;
  std::string area_file;
  bool v3 = false;
  if (is_directory(given.c_str())) {
    dir = given;
    add_backslash(dir);
  } else if (ImportRun::exists(given)) {
    // A file named on the line is a version-2 area file, whatever its name.
    area_file = given;
    const size_t sep = given.find_last_of("\\/");
    dir = sep == std::string::npos ? std::string() : given.substr(0, sep + 1);
  } else {
    dir = env_dir;
  }
  if (area_file.empty()) {
    v3 = ImportRun::exists(ImportRun::join(dir, "MAREA.DAT"));
    if (!v3) area_file = ImportRun::join(dir, "AREA.DAT");
  }
  run.fill_base_path(squish_path, dir);
  if (v3)
    read_max3(run, dir);
  else
    read_max2(run, dir, area_file);
}
