// EchoListClass: the echo entries (tag, path or board, description) that the
// area-file importers read from AREAS.BBS-format files, and the description
// entries some importers add, kept for the whole compile so that an area
// defined elsewhere without an echo id can get one by its path.
//
// An echo entry's path field holds a decimal board number ("%u"), a Squish
// base path behind a '$', a JAM base path behind a '!', or a *.MSG directory
// ending in a separator; drive letters have been through the drive map.
//
// The importers fill it and the configuration compiler (AreaList::add_area)
// looks entries up by path, so it lives with the configuration. Look-ups by
// path and by tag are hashed, so a large list costs no scan per area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/util/crc.h"

class EchoListClass {
 public:
  struct EchoEntry {
    std::string tag;   // at most 80 characters
    std::string path;  // at most 259
    std::string desc;  // at most 44
  };
  struct DescEntry {
    std::string tag;   // at most 80
    std::string desc;  // at most 44
  };

  // Appends one echo entry. A path whose leading decimal number is not 0
  // becomes that number (a board); one that begins with '$' or '!' keeps the
  // mark, loses one trailing separator and has the drive behind the mark
  // mapped; any other gets a trailing separator and its drive mapped. A
  // description (null: none) is cut to 44 characters without trailing
  // blanks; without one the description list is asked by tag.
  void add_echo(const char* tag, const char* path, const char* desc);
  // Appends one description entry (tag at most 80, description 44).
  void add_desc(const char* tag, const char* desc);
  // The description of the first description entry whose tag equals `tag`
  // ignoring ASCII case, or null.
  const std::string* find_desc(const char* tag) const;

  // For an area without echo id: the first echo entry whose path names the
  // same base as `path` (compared without '!' or '$' in front, without a
  // trailing separator, '\' and '/' alike, ignoring ASCII case). Its tag goes
  // to `tag`, and its description to `desc` when `desc` is empty or blank.
  // Returns 1 when found, 0 when not (or when the list is empty).
  int find_by_path(std::string& tag, const std::string& path, std::string& desc) const {
    if (echoes_.empty()) return 0;
    // The index is brought up to date here, so that importers that never
    // look an entry up (AREAS.BBS itself) do not pay for it.
    for (; indexed_ < echoes_.size(); ++indexed_) by_path_.emplace(path_key(echoes_[indexed_].path), indexed_);
    auto it = by_path_.find(path_key(std::string_view(path).substr(0, 259)));
    if (it == by_path_.end()) return 0;
    const EchoEntry& e = echoes_[it->second];
    tag = e.tag;
    if (desc.find_first_not_of(" \t\r\n") == std::string::npos) desc = e.desc;
    return 1;
  }

  // The entry at `index` (below echo_count()), or null when the list is
  // empty.
  const EchoEntry* get_echo(size_t index) const { return echoes_.empty() ? nullptr : &echoes_[index]; }
  size_t echo_count() const { return echoes_.size(); }
  size_t desc_count() const { return descs_.size(); }

  // Empties both lists.
  void free_all() {
    echoes_.clear();
    echoes_.shrink_to_fit();
    descs_.clear();
    descs_.shrink_to_fit();
    by_path_.clear();
    indexed_ = 0;
    desc_by_tag_.clear();
  }

  // The form in which two paths of one base compare equal.
  static std::string path_key(std::string_view path) {
    if (!path.empty() && (path[0] == '!' || path[0] == '$')) path.remove_prefix(1);
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    std::string key(path);
    for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(ktr_detail::ascii_upper(static_cast<unsigned char>(c)));
    return key;
  }

 private:
  static std::string tag_key(std::string_view tag) {
    std::string key(tag);
    for (char& c : key) c = static_cast<char>(ktr_detail::ascii_upper(static_cast<unsigned char>(c)));
    return key;
  }

  std::vector<EchoEntry> echoes_;
  std::vector<DescEntry> descs_;
  // The first echo entry per path key, of the first indexed_ entries.
  mutable std::unordered_map<std::string, size_t> by_path_;
  mutable size_t indexed_ = 0;
  std::unordered_map<std::string, size_t> desc_by_tag_;  // first description per tag
};
