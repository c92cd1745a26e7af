// Opus: SYSMSG.DAT, a record of a fixed part and counted parts per area, or,
// without it, one SYSTEM*.DAT record per area. Every area is a *.MSG
// directory of the configured type.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/crc.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kFixedPart = 142;
constexpr size_t kSystemRecord = 512;

uint32_t kind_of(uint16_t flags) { return flags & 0x0001 ? AREA_NET : flags & 0x0020 ? AREA_ECHO : AREA_LOCAL; }

// Reads one counted part of `n` bytes; false when the file ends inside it
// (the text then holds what there was).
bool read_part(kfile& f, size_t n, std::string& text) {
  text.assign(n, '\0');
  const size_t got = n ? f.fread(text.data(), 1, n) : 0;
  text.resize(strnlen(text.data(), got));
  return got == n;
}

void read_sysmsg(ImportRun& run, const std::string& path) {
  kfile f;
  if (!run.open(f, path, "rb")) return;
  const int64_t length = stream_length(f.stream());
  ForeignRecord fixed(kFixedPart);
  for (size_t n = 1;; ++n) {
    const size_t got = fixed.read(f);
    if (got == 0) return;
    if (!fixed.whole()) {
      run.damaged(path, "area record %zu is cut short inside its fixed part; the records before it are read", n);
      return;
    }
    std::string parts[4];  // path, description, a text not used, origin
    size_t cut_in = 4;     // the part the file ends in, 4 for none
    for (size_t i = 0; i < 4 && cut_in == 4; ++i)
      if (!read_part(f, fixed.u8(118 + i), parts[i])) cut_in = i;
    const bool whole = cut_in == 4;
    if (cut_in == 0) {
      // Part of a path names a directory nobody set up.
      run.damaged(path, "area record %zu is cut short inside its path; it is not used", n);
      return;
    }
    const std::string name = fixed.terminated(0, 32);
    const std::string tag = fixed.terminated(32, 94 - 32);
    AreaDef def = run.new_area(kind_of(fixed.u16(94)));
    def.msgbase_type = static_cast<uint32_t>(run.af.fidomsgtype);
    def.set_path(ImportRun::area_path(parts[0]).c_str());
    def.set_desc(parts[1].c_str());
    def.set_origin(parts[3].c_str());
    def.set_echoid_always(tag.empty() ? name.c_str() : tag.c_str());
    const ftn_addr addr = fixed.addr(110);
    if (addr.net != 0) def.aka = addr;
    run.add(def);
    if (!whole) {
      run.damaged(path, "area record %zu is cut short; what it held is used", n);
      return;
    }
    // The parts the importer does not read: four counted ones, a table of
    // 4-byte entries and a last one.
    const int64_t skip = static_cast<int64_t>(fixed.u8(122)) + fixed.u8(123) + fixed.u8(124) + fixed.u8(125) +
                         4 * static_cast<int64_t>(fixed.u8(126)) + fixed.u16(128);
    const int64_t next = f.ftell() + skip;
    if (next > length) {
      run.damaged(path, "the parts of area record %zu run past the end of the file", n);
      return;
    }
    f.fseek(next, SEEK_SET);
  }
}

void read_system_files(ImportRun& run, const std::string& dir) {
  std::vector<std::string> names;
  kdir d;
  d.path(ImportRun::join(dir, "SYSTEM*.DAT").c_str());
  for (bool found = d.first(); found; found = d.next()) names.emplace_back(d.name());
  d.close();
  // The directory's own order differs from disk to disk; area order and
  // automatic echo ids should not.
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(ktr_detail::ascii_upper(static_cast<unsigned char>(c)));
    return s;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  for (const std::string& name : names) {
    const std::string path = ImportRun::join(dir, name.c_str());
    kfile f;
    if (!run.open(f, path, "rb")) continue;
    ForeignRecord rec(kSystemRecord);
    if (rec.read(f) != kSystemRecord) {
      run.damaged(path, "the file ends at byte %zu, inside its %zu-byte record; it is not used", rec.filled(),
                  kSystemRecord);
      continue;
    }
    const auto desc = rec.terminated_whole(336, 50);
    const auto area = rec.terminated_whole(386, 94);
    const std::string tag = rec.terminated(480, 32);
    if (!desc || !area) {
      run.damaged(path, "its description or path has no end; it is not used");
      continue;
    }
    if (desc->empty() || area->empty()) continue;
    AreaDef def = run.new_area(kind_of(rec.u16(4)));
    def.msgbase_type = static_cast<uint32_t>(run.af.fidomsgtype);
    def.set_path(ImportRun::area_path(*area).c_str());
    def.set_desc(desc->c_str());
    def.set_echoid_always(tag.c_str());
    run.add(def);
  }
}

}  // namespace

void kareafile::read_opus(char* text) {
  ImportRun run(*this, "OPUS", text);
  const std::string dir = run.directory({"OPUS"});
  const std::string sysmsg = ImportRun::join(dir, "SYSMSG.DAT");
  if (ImportRun::exists(sysmsg))
    read_sysmsg(run, sysmsg);
  else
    read_system_files(run, dir);
}
