/*
 * Turns the option, environment and directory values in ConfigSearchPlaces into one complete file
 * path. ProcessConfigPlaces gathers them, and FindConfigFile works from that struct and the file
 * system alone, so a caller can pass places of its own. The first source to give a path wins, and
 * the completion at the end runs on it whether or not the file exists.
 */
#include "app/config_search.h"

#include <cstdlib>

#include "foundation/util/paths.h"
#include "platform/process.h"
#include "services/options.h"

namespace {

std::string with_separator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool TryConfigFile(std::string& dir, const char* name) {
  if (!file_exists(add_path(dir.c_str(), name).c_str())) return false;
  dir += name;
  return true;
}

ConfigLocation FindConfigFile(const ConfigSearchPlaces& places) {
  std::string path;
  bool found = false;
  if (!places.option.empty()) {
    path = native_path(places.option);
    found = true;
  }
  if (!found) {
    for (const std::string* v : {&places.env_ktr2, &places.env_kestro, &places.env_ktr}) {
      if (v->empty()) continue;
      std::string dir = with_separator(native_path(*v));
      if (TryConfigFile(dir, "KTR2.CFG") || TryConfigFile(dir, "KESTRO.CFG")) {
        path = dir;
        found = true;
      }
      // Leaves after the first variable with a value, found or not: if KTR2 names a directory
      // without either file, KESTRO and KTR are not tried.
      break;
    }
  }
  if (!found) {
    std::string dir = with_separator(places.current_dir);
    if (TryConfigFile(dir, "KTR2.CFG") || TryConfigFile(dir, "KESTRO.CFG")) {
      path = dir;
      found = true;
    }
  }
  if (!found) path = places.program_dir;

  // Directory, name and extension, each completed when missing.
  const size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // With "/home/u/" as the current directory, "sub/my" becomes "/home/u/sub/" here and ends as
  // "/home/u/sub/my.CFG".
  if (dir.empty() || dir[0] != '/') dir = with_separator(places.current_dir) + dir;
  const size_t dot = file.rfind('.');
  std::string name = dot == std::string::npos ? file : file.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : file.substr(dot);
  // ".alt" ends as "KESTRO.alt", and "my." as "my.CFG".
  if (name.empty()) name = "KESTRO";
  if (ext.empty() || ext == ".") ext = ".CFG";

  ConfigLocation loc;
  loc.home_dir = dir;
  loc.cfg_file = dir + name + ext;
  return loc;
}

ConfigSearchPlaces ProcessConfigPlaces() {
  ConfigSearchPlaces p;
  p.option = OPTIONS.config_path;
  p.env_ktr2 = env("KTR2");
  p.env_kestro = env("KESTRO");
  p.env_ktr = env("KTR");
  p.current_dir = platform::current_directory();
  p.program_dir = platform::executable_directory();
  return p;
}
