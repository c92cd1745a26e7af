/*
 * Turns names written in DOS or Unix style into native paths, and tells option words from file
 * names. CfgFullPathIn maps the drive letter before it decides whether the base is needed, and
 * CfgFullPath supplies the home directory, or an empty base while CFG is unset.
 */
#include "config/cfg_paths.h"

#include <cstring>

#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "foundation/util/paths.h"

// With C mapped to D, "c:\mail" becomes "D:\mail". A path without a drive letter, or any path
// while CFG is unset, comes back unchanged.
std::string MapPathDrive(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return path;
  char d = path[0];
  if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 32);
  if (d < 'A' || d > 'Z' || !CFG) return path;
  std::string out = path;
  out[0] = static_cast<char>(CFG->drive_map[static_cast<unsigned char>(d)]);
  return out;
}

std::string CfgFullPath(const char* name) { return CfgFullPathIn(CFG ? CFG->home_dir : std::string(), name); }

std::string CfgFullPathIn(const std::string& base, const char* name) {
  std::string n = name ? name : "";
  if (!n.empty() && n[0] == '/') return n;
  // A DOS path from the root ("\FIDO\KESTRO.INC") is a full path as well,
  // once its backslashes are separators.
  if (!n.empty() && n[0] == '\\') return native_path(n);
  const std::string mapped = MapPathDrive(n);
  if (mapped.size() >= 2 && mapped[1] == ':') return native_path(mapped);
  return make_pathname(base.c_str(), mapped.c_str());
}

// A leading slash is ambiguous: "/etc/hosts" is a path because of its second slash, and "/name"
// counts as an option only if no such file exists.
bool IsOptionWord(const char* word) {
  if (!word) return false;
  if (word[0] == '-') return true;
  if (word[0] != '/') return false;
  if (std::strchr(word + 1, '/')) return false;
  return !file_exists(word);
}

const char* FindOptionWord(const char* text, const char* name) {
  const size_t n = std::strlen(name);
  const char* p = text ? text : "";
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (p == start) break;
    std::string word(start, p);
    // Only the start of the word after its option sign is compared, so "-Quiet" matches the name
    // "q". The result points into the caller's text, at the sign.
    if (word.size() > n && IsOptionWord(word.c_str())) {
      std::string head = word.substr(1, n);
      if (CfgEqualNoCase(head.c_str(), name)) return start;
    }
  }
  return nullptr;
}

bool HasOptionWord(const char* text, const char* name) { return FindOptionWord(text, name) != nullptr; }
