/*
 * Turns raw tag, path and description texts into length-limited entries, with paths in a form that
 * lookups can compare. Descriptions added earlier fill in for echoes that bring none, so add_desc
 * must run before the add_echo that needs it.
 */
#include "config/echo_list.h"

#include <cstdlib>
#include <cstring>

#include "config/cfg_paths.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"

namespace {

std::string cut(const char* text, size_t n) { return text ? std::string(text, strnlen(text, n)) : std::string(); }

// The drive letter of s[at..] through the drive map; most paths have none,
// and are left as they stand without a copy.
void map_drive(std::string& s, size_t at) {
  if (s.size() < at + 2 || s[at + 1] != ':') return;
  s.replace(at, std::string::npos, MapPathDrive(s.substr(at)));
}

// The path field of an echo entry (see add_echo).
std::string entry_path(const char* path) {
  const char* p = path ? path : "";
  // Parsing stops at the first non-digit, so "12 x" gives board "12"; "0" and "C:\MSG" both give 0
  // and go on as paths.
  const long board = std::strtol(p, nullptr, 10);
  if (board != 0) return std::to_string(static_cast<uint32_t>(board));
  std::string s(p, strnlen(p, 259));
  if (!s.empty() && (s[0] == '$' || s[0] == '!')) {
    strip_backslash(s);
    map_drive(s, 1);
    return s;
  }
  add_backslash(s);
  map_drive(s, 0);
  return s;
}

}  // namespace

void EchoListClass::add_echo(const char* tag, const char* path, const char* desc) {
  EchoEntry e;
  e.tag = cut(tag, 80);
  e.path = entry_path(path);
  if (desc) {
    std::string d = strskipws(desc);
    if (d.size() >= 45) {
      d.resize(44);
      strtrim(d);
    }
    e.desc = d;
  } else if (const std::string* found = find_desc(e.tag.c_str())) {
    e.desc = *found;
  }
  echoes_.push_back(std::move(e));
}

void EchoListClass::add_desc(const char* tag, const char* desc) {
  DescEntry d;
  d.tag = cut(tag, 80);
  d.desc = cut(desc, 44);
  // The size before push_back is the new entry's index; emplace keeps an existing key, so the
  // first of two equal tags wins.
  desc_by_tag_.emplace(tag_key(d.tag), descs_.size());
  descs_.push_back(std::move(d));
}

const std::string* EchoListClass::find_desc(const char* tag) const {
  auto it = desc_by_tag_.find(tag_key(tag ? tag : ""));
  return it == desc_by_tag_.end() ? nullptr : &descs_[it->second].desc;
}
