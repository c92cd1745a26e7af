// The area-list export: every area as an AREADEF or AREASEP line, aligned
// in columns, for users who INCLUDE it in their configuration.
#include <algorithm>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/cfg_quote.h"
#include "config/kestro_cfg.h"
#include "foundation/util/attr.h"
#include "foundation/util/error_text.h"
#include "foundation/util/klog.h"
#include "foundation/util/replace_file.h"
#include "platform/path_case.h"

namespace {

// The bits are tested in a fixed order, so a kind with several set takes the first match: email
// before news, net, echo and local. No known bit gives Echo. Each word fills five characters,
// which lets the type column line up without pad().
const char* kind_word(uint32_t kind) {
  if (kind & AREA_EMAIL) return "EMail";
  if (kind & AREA_NEWS) return "News ";
  if (kind & AREA_NET) return "Net  ";
  if (kind & AREA_ECHO) return "Echo ";
  if (kind & AREA_LOCAL) return "Local";
  return "Echo ";
}

// Each word fills six characters, so the path column starts at the same place on every AREADEF
// line. A type without a case is written as Opus.
const char* type_word(uint32_t type) {
  switch (type) {
    case MT_HUDSON: return "Hudson";
    case MT_KESTBASE: return "Kest  ";
    case MT_JAM: return "Jam   ";
    case MT_SQUISH: return "Squish";
    case MT_OPUS: return "Opus  ";
    case MT_FTS1: return "Fts1  ";
    case MT_EZYCOM: return "Ezycom";
    case MT_PCBOARD: return "Pcb   ";
    case MT_WILDCAT: return "WCat  ";
    case MT_XBBS: return "XBBS  ";
    default: return "Opus  ";
  }
}

// Values from 0x8000 up are numbered groups, so 0x8005 gives "#5". Below that only the codes of A
// to Z give a letter; anything else, a lower-case letter included, gives "0".
std::string group_text(uint32_t group) {
  if (group >= 0x8000) {
    std::string s = "#";
    s += std::to_string(group - 0x8000);
    return s;
  }
  if (group >= 'A' && group <= 'Z') return std::string(1, static_cast<char>(group));
  return "0";
}

// The columns of one line.
struct Row {
  bool separator = false;
  // For a separator type, path, aka, attrs and origin stay empty, and the writer must skip them.
  std::string echoid, desc, group, kind, type, path, aka, attrs, origin;
};

Row row_of(const kmb_area& d) {
  Row r;
  r.separator = d.msgbase_type == MT_SEPARATOR;
  r.echoid = ConfigWord(d.echo_id());
  r.desc = ConfigWord(d.description(), true);
  r.group = group_text(d.group);
  r.kind = kind_word(d.area_kind);
  // The kind ends a separator's line, so the padding from kind_word is trimmed: "News " becomes
  // "News".
  if (r.separator) {
    while (!r.kind.empty() && r.kind.back() == ' ') r.kind.pop_back();
    return r;
  }
  r.type = type_word(d.msgbase_type);
  r.path = ConfigWord(d.base_path());
  const AkaEntry* main = MainAka();
  // An area without an address of its own (no address was configured yet)
  // has the main address too: an empty column would shift the ones after it.
  if (d.aka.net == 0 || (main && main->addr == d.aka))
    r.aka.assign(1, '.');
  else
    r.aka = d.aka.make_string();
  // The brackets keep this column present even when the attribute text is empty.
  r.attrs.assign(1, '(');
  r.attrs += attr_text(d.default_attr);
  r.attrs += ')';
  // Index 0 or one past the table leaves the origin empty, which shifts nothing because it is the
  // last column.
  if (d.origin_index != 0 && CFG && d.origin_index < CFG->origins.size())
    r.origin = ConfigWord(CFG->origins[d.origin_index], true);
  return r;
}

// Text longer than the width is written whole, never cut. With right set the spaces come first:
// "#5" in width 3 becomes " #5".
void pad(std::string& out, const std::string& text, size_t width, bool right = false) {
  if (right && text.size() < width) out.append(width - text.size(), ' ');
  out += text;
  if (!right && text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace

std::string AreaExportPath() { return CfgFullPath(platform::generated_name("KESTAREA.INC").c_str()); }

// Works in two passes, because a column's width is known only after every row has been built.
bool AreaList::write_areadef_file(const char* file_name) {
  std::vector<Row> rows;
  rows.reserve(items_.size());
  size_t w_echoid = 0, w_desc = 0, w_group = 0, w_path = 0, w_aka = 0, w_attrs = 0;
  for (const Area* a : items_) {
    rows.push_back(row_of(*a->driver));
    const Row& r = rows.back();
    w_echoid = std::max(w_echoid, r.echoid.size());
    w_desc = std::max(w_desc, r.desc.size());
    w_group = std::max(w_group, r.group.size());
    // Separators have no path, aka or attributes, so they count only towards the first three
    // widths.
    if (r.separator) continue;
    w_path = std::max(w_path, r.path.size());
    w_aka = std::max(w_aka, r.aka.size());
    w_attrs = std::max(w_attrs, r.attrs.size());
  }
  std::string text;
  for (const Row& r : rows) {
    text += r.separator ? "AREASEP " : "AREADEF ";
    pad(text, r.echoid, w_echoid);
    text += ' ';
    pad(text, r.desc, w_desc);
    text += ' ';
    pad(text, r.group, w_group, true);
    text += ' ';
    text += r.kind;
    if (!r.separator) {
      text += ' ';
      text += r.type;
      text += ' ';
      pad(text, r.path, w_path);
      text += ' ';
      pad(text, r.aka, w_aka);
      text += ' ';
      pad(text, r.attrs, w_attrs);
      text += ' ';
      text += r.origin;
    }
    text += '\n';
  }
  int error = 0;
  // The complete text is handed over in one call, after all formatting is done.
  if (!replace_file(file_name, text.data(), text.size(), &error)) {
    LOG.printf("! The area list could not be exported.");
    // If the failure left error at zero, code 5 stands in so that the log line still carries a
    // reason.
    LOG.printf(": %s: %s", file_name, os_error_string(os_error_from_errno(error ? error : 5)));
    return false;
  }
  return true;
}
