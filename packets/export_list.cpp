/*
 * Reads and trims the lists of messages waiting for export. ExportListPath names the list,
 * ReadExportListFile fetches its text and ParseExportList turns that into entries. After the
 * export, SettleExportList takes the handled entries out. Parsing and settling share parse_line,
 * so both agree on which lines count.
 */
#include "packets/export_list.h"

#include <cstdlib>

#include "config/kestro_cfg.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "packets/packet_files.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

constexpr size_t kLineMax = 255;

bool parse_line(const std::string& line, ExportListLine& out) {
  if (line.size() > kLineMax) return false;
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0) return false;
  const char* number = line.c_str() + blank + 1;
  while (*number == ' ') ++number;
  // Insisting on a digit keeps out signs, which strtoull would accept: "-1" would wrap to a huge
  // value.
  if (*number < '0' || *number > '9') return false;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(number, &end, 10);
  // An overflowing number comes back from strtoull as its maximum, so this range check refuses it
  // too.
  if (n == 0 || n > 0xFFFFFFFFull) return false;
  out.echoid = line.substr(0, blank);
  out.msgno = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

std::vector<ExportListLine> ParseExportList(std::string_view text) {
  std::vector<ExportListLine> out;
  for (const std::string& line : packet_lines(text)) {
    ExportListLine l;
    if (parse_line(line, l)) out.push_back(std::move(l));
  }
  return out;
}

std::string ExportListPath(ExportList which) {
  if (!CFG) return std::string();
  const char* name = which == ExportList::kQwk ? "ZODIVIR.LST" : "DEDOVUVO.LST";
  return platform::resolve_path_case(native_path(add_path(CFG->home_dir.c_str(), generated_name(name).c_str())));
}

bool ReadExportListFile(const std::string& path, std::string& text) {
  text.clear();
  if (path.empty() || !platform::path_exists(path.c_str())) return true;
  kfile f;
  if (!f.fopen(path.c_str(), "rb", CFG ? CFG->share_mode : platform::share_deny_none)) return false;
  return f.read_rest(text);
}

bool SettleExportList(const std::string& path, const ExportListDone& done) {
  std::string text;
  // Read afresh, so lines appended since the export's own reading are kept.
  if (!ReadExportListFile(path, text)) return false;
  std::string kept;
  for (const std::string& line : packet_lines(text)) {
    // A line no export can read is of no use to the next one either.
    ExportListLine l;
    // Matching uses the parsed number: "AREA 007" is dropped when `done` holds {AREA, 7}.
    if (!parse_line(line, l) || done.count({l.echoid, l.msgno})) continue;
    kept += line;
    kept += '\n';
  }
  if (kept == text) return true;
  // A failed removal still counts as success if the file is gone anyway.
  if (kept.empty()) return platform::remove_file(path.c_str()) == 0 || !platform::path_exists(path.c_str());
  return replace_file(path.c_str(), kept.data(), kept.size());
}
