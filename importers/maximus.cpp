// Maximus: MAX.PRM (the address table; in version 3 also the name of the
// area file, in its string heap) and the area file, AREA.DAT of version 2
// (records of one length) or MAREA.DAT of version 3 (a signature, then
// records of a fixed part, override entries and a string heap).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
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
    run.add_record_area(r, area_file, n, def);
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
    const std::string_view t = rec_.terminated_view(start_ + off, size_ - off);
    if (t.size() == size_ - off) {
      bad = "a text that runs to the end of its heap";
      return false;
    }
    out.assign(t);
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

// The bytes of an open file, read in large pieces: MAREA.DAT's records are
// short and many, and each read of a stream costs its lock.
class FileWindow {
 public:
  FileWindow(kfile& f, int64_t length) : f_(f), length_(length) {}
  // Bytes [at, at + n) of the file, valid until the next call; null when the
  // file ends before them.
  const uint8_t* get(int64_t at, size_t n) {
    if (at < 0 || at + static_cast<int64_t>(n) > length_) return nullptr;
    if (at < start_ || at + static_cast<int64_t>(n) > start_ + static_cast<int64_t>(buf_.size())) {
      buf_.resize(std::max(n, kPiece));
      f_.fseek(at, SEEK_SET);
      buf_.resize(f_.fread(buf_.data(), 1, buf_.size()));
      start_ = at;
      if (buf_.size() < n) return nullptr;
    }
    return buf_.data() + (at - start_);
  }

 private:
  static constexpr size_t kPiece = 1 << 20;
  kfile& f_;
  int64_t length_;
  int64_t start_ = 0;
  std::vector<uint8_t> buf_;
};

void read_max3(ImportRun& run, const std::string& dir) {
  const std::string area_file = max3_area_file(run, dir);
  if (area_file.empty()) return;
  kfile f;
  if (!run.open(f, area_file, "rb")) return;
  ForeignRecord sig(4);
  if (sig.read(f) < 4 || sig.u32(0) != kSignature3) return;
  const int64_t length = f.filelength();
  FileWindow window(f, length);
  ForeignRecord sizes(6);
  ForeignRecord r(0);
  // Kept from record to record, so that their room is reused.
  std::string path, name, tag, desc, origin;
  int64_t at = 4;
  for (size_t n = 1; at < length; ++n) {
    const uint8_t* head = window.get(at, 6);
    if (!head) {
      run.damaged(area_file, "the file ends inside the sizes of area record %zu; the records before it are read", n);
      return;
    }
    sizes.assign(head, 6);
    const size_t fixed = sizes.u16(0), overrides = sizes.u16(2), heap = sizes.u16(4);
    const size_t total = fixed + 8 * overrides + heap;
    if (fixed < kMinFixed3) {
      run.damaged(area_file, "area record %zu has a fixed part of %zu bytes, below %zu; it and the records after it "
                             "are not read", n, fixed, kMinFixed3);
      return;
    }
    const uint8_t* bytes = window.get(at, total);
    if (!bytes) {
      run.damaged(area_file, "area record %zu (%zu bytes) runs past the end of the file; it and the records after it "
                             "are not read", n, total);
      return;
    }
    // One buffer for all records, grown to the longest; the heap is found
    // by the record's own sizes, the bytes past them read as zero.
    if (r.size() < total) r = ForeignRecord(total);
    r.assign(bytes, total);
    at += static_cast<int64_t>(total);
    const unsigned flags = r.u16(24);
    if (flags & 0x4000) continue;
    const Heap texts(r, total - heap, heap);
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
    dir = directory_part(given);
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
