/*
 * Keeps echo entries and descriptions in the order they are added, with a keyed index beside each
 * list. A description given to add_desc reaches an echo only if it is stored before add_echo runs,
 * since the lookup is made once, there. Paths are first brought into one form, and the path key is
 * built from that.
 */
#include "importers/echo_list.h"

#include <cstdlib>

#include "config/cfg_paths.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"

namespace {

std::string cut(const char* text, size_t n) {
  std::string s = text ? text : "";
  if (s.size() > n) s.resize(n);
  return s;
}

// The path field of an echo entry (see add_echo).
std::string entry_path(const char* path) {
  const char* p = path ? path : "";
  // A path that begins with a nonzero number counts as a board: "12" and "12abc" both become "12".
  const long board = std::strtol(p, nullptr, 10);
  if (board != 0) return std::to_string(static_cast<uint32_t>(board));
  std::string s = cut(p, 259);
  if (!s.empty() && (s[0] == '$' || s[0] == '!')) {
    const char mark = s[0];
    std::string rest = s.substr(1);
    strip_backslash(rest);
    return std::string(1, mark) + MapPathDrive(rest);
  }
  add_backslash(s);
  return MapPathDrive(s);
}

}  // namespace

void EchoListClass::add_echo(const char* tag, const char* path, const char* desc) {
  EchoEntry e;
  // Cut to the same 80 characters as in add_desc, so an overlong tag still finds its description.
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
  // The key and the position must be taken before the entry is moved into the list.
  by_path_.emplace(path_key(e.path), echoes_.size());
  echoes_.push_back(std::move(e));
}

void EchoListClass::add_desc(const char* tag, const char* desc) {
  DescEntry d;
  d.tag = cut(tag, 80);
  d.desc = cut(desc, 44);
  desc_by_tag_.emplace(tag_key(d.tag), descs_.size());
  descs_.push_back(std::move(d));
}

const std::string* EchoListClass::find_desc(const char* tag) const {
  auto it = desc_by_tag_.find(tag_key(tag ? tag : ""));
  return it == desc_by_tag_.end() ? nullptr : &descs_[it->second].desc;
}
