#include "platform/path_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace platform {

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `directory` that equals `name` ignoring case; the smallest in
// byte order when several do, so the choice does not depend on the order the
// system lists them in. Empty when none does.
std::string find_in_directory(const std::string& directory, std::string_view name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view candidate(e->d_name);
    if (candidate == "." || candidate == "..") continue;
    if (!same_name_ignoring_case(candidate, name)) continue;
    if (best.empty() || candidate < best) best.assign(candidate);
  }
  ::closedir(dir);
  return best;
}

// Names with few letters (message files such as "12.msg", extensions) have
// few spellings: trying each of them costs a handful of look-ups however
// large the directory, where reading it would cost one entry each. Gives
// the smallest spelling that exists, as find_in_directory would; empty when
// none does. Only for names of at most kMaxProbeLetters letters.
constexpr int kMaxProbeLetters = 4;

bool probe_spellings(const std::string& directory, std::string_view name, std::string* found) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters.push_back(i);
    if (letters.size() > static_cast<size_t>(kMaxProbeLetters)) return false;
  }
  // The path is built once; each spelling changes only its letters.
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  const size_t at = path.size();
  path.append(name.data(), name.size());
  std::string best;
  for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
    for (size_t k = 0; k < letters.size(); ++k) {
      char c = fold(name[letters[k]]);
      path[at + letters[k]] = (mask >> k) & 1 ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string_view spelled(path.data() + at, name.size());
    if (spelled == name) continue;  // tried already
    if (!entry_exists(path)) continue;
    if (best.empty() || spelled < best) best.assign(spelled);
  }
  *found = best;
  return true;
}

}  // namespace

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::string generated_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = fold(c);
  return out;
}

std::string resolve_path_case(std::string_view path) {
  std::string given(path);
  if (given.empty() || entry_exists(given)) return given;

  std::string out;
  size_t pos = 0;
  if (given[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool matching = true;  // false once a part matched nothing: the rest is new
  while (pos <= given.size()) {
    size_t end = given.find('/', pos);
    if (end == std::string::npos) end = given.size();
    std::string_view part(given.data() + pos, end - pos);
    bool last = end == given.size();
    if (matching && !part.empty() && part != "." && part != "..") {
      std::string candidate = out + std::string(part);
      if (!entry_exists(candidate)) {
        // The directory read so far, without its trailing separator.
        std::string dir = out;
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        std::string found;
        if (!probe_spellings(dir, part, &found)) found = find_in_directory(dir, part);
        if (found.empty()) {
          matching = false;
        } else {
          part = {};
          out += found;
          if (!last) out += '/';
          pos = end + 1;
          continue;
        }
      }
    }
    out.append(part);
    if (!last) out += '/';
    pos = end + 1;
  }
  return out;
}

}  // namespace platform
