/*
 * Keeps a list of files with their recorded state and tells whether a file has changed since.
 * Recording and checking both go through DescribeDependency, so the two states compare field by
 * field. A hash index finds a path without a scan and is rebuilt when it no longer fits the list.
 */
#include "config/file_dependencies.h"

#include <unordered_map>

#include "config/cfg_paths.h"
#include "foundation/util/paths.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

std::vector<FileDependency> g_list;
// Where each path stands in the list. The list is handed out by reference
// (callers may clear it), so an index entry is trusted only when the entry
// it points at still holds that path.
std::unordered_map<std::string, size_t> g_index;

void rebuild_index() {
  g_index.clear();
  for (size_t i = 0; i < g_list.size(); ++i) g_index.emplace(g_list[i].path, i);
}

FileDependency* find(const std::string& path) {
  auto it = g_index.find(path);
  // The range test comes before the access, since a cleared list leaves index numbers past its
  // end. A miss rebuilds too, so null means the path is not in the list.
  if (it == g_index.end() || it->second >= g_list.size() || g_list[it->second].path != path) {
    rebuild_index();
    it = g_index.find(path);
    if (it == g_index.end()) return nullptr;
  }
  return &g_list[it->second];
}

}  // namespace

std::vector<FileDependency>& CfgDependencies() { return g_list; }

void SetCfgDependencies(std::vector<FileDependency> list) {
  g_list = std::move(list);
  rebuild_index();
}

FileDependency DescribeDependency(const char* path, uint8_t flag) {
  FileDependency d;
  d.path = path ? path : "";
  d.flag = flag;
  platform::path_info info;
  if (!d.path.empty() && platform::stat_path(native_path(d.path).c_str(), &info) == 0) {
    d.stamp = unix_to_file_stamp(platform::utc_to_local_seconds(info.mtime));
    d.size = info.size;
    d.mtime = info.mtime;
    d.mtime_nsec = info.mtime_nsec;
    d.ctime = info.ctime;
    d.ctime_nsec = info.ctime_nsec;
  }
  return d;
}

void AddFileDependency(const char* path, uint8_t flag) {
  FileDependency d = DescribeDependency(path, flag);
  if (FileDependency* known = find(d.path)) {
    *known = std::move(d);
    return;
  }
  // The size before push_back is the entry's place, and the path is copied as the key before d is
  // moved from.
  g_index[d.path] = g_list.size();
  g_list.push_back(std::move(d));
}

void AddFileDependencyOpt(const char* path, const char* options) {
  if (!HasOptionWord(options, "NOCHK")) AddFileDependency(path, 0);
}

int DependencyChanged(const FileDependency& entry) {
  // A file missing both times has equal defaults and gives 0; one created empty since then goes
  // from size -1 to 0 and gives 1.
  const FileDependency now = DescribeDependency(entry.path.c_str(), entry.flag);
  return now.stamp != entry.stamp || now.size != entry.size || now.mtime != entry.mtime ||
                 now.mtime_nsec != entry.mtime_nsec || now.ctime != entry.ctime ||
                 now.ctime_nsec != entry.ctime_nsec
             ? 1
             : 0;
}
