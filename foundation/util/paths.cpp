/*
 * Turns configured DOS-style paths into Linux ones, joins and vets file names, and carries out
 * whole-file operations through the platform layer. The operations that take a path first send it
 * through native_path, which relies on apply_drive_map, so changing the drive map changes which
 * files later calls reach. That map is the one state kept between calls and has no lock. The
 * joining functions never consult it: a drive letter survives a join and is resolved when the
 * result is used. The string forms hold the path rules, and the joining buffer forms copy their
 * finished result out.
 */
#include "foundation/util/paths.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_case.h"

namespace {

// Never destroyed: at-exit handlers still open files through it.
std::array<std::string, 26>& drive_map() {
  // Slot 0 stands for A and slot 25 for Z. An empty string marks a letter without a target.
  static auto* map = new std::array<std::string, 26>;
  return *map;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_sep(char c) { return c == '/' || c == '\\'; }
bool is_blank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

bool has_drive(std::string_view path) {
  // "C:" alone and the drive-relative "C:FILE" count as having a drive too; no separator is needed
  // behind the colon.
  return path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
}

void slashes(std::string& s) {
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
}

std::string text(const char* p) { return p ? std::string(p) : std::string(); }

// Copies s into out (size bytes). A result that does not fit is not cut into
// another file's name: out becomes empty, which names nothing.
char* store_whole(char* out, const std::string& s, size_t size) {
  if (out == nullptr || size == 0) return out;
  // The terminator needs a byte as well: with size 260 a text of 259 characters is stored and one
  // of 260 is not.
  if (s.size() >= size) {
    out[0] = '\0';
  } else {
    std::memcpy(out, s.c_str(), s.size() + 1);
  }
  return out;
}

// Bounded copy: at most size - 1 characters, always terminated.
char* bounded_copy(char* out, const char* source, size_t size) {
  if (out == nullptr || size == 0) return out;
  size_t n = source ? std::strlen(source) : 0;
  // The zero size was turned away above, so size - 1 can't wrap around.
  if (n > size - 1) n = size - 1;
  // memmove allows source and out to overlap, so a buffer may be copied onto itself.
  if (n) std::memmove(out, source, n);
  out[n] = '\0';
  return out;
}

// The path behind a mapped drive's colon as DOS resolves it on that drive:
// "." parts dropped and ".." taking back the part before it, never past the
// drive's root (DOS keeps "C:\..\X" at "C:\X"), so a mapped path stays
// inside the folder its drive maps to. Separators and a separator at either
// end are kept; a path without "." or ".." parts is returned unchanged.
std::string inside_drive(std::string_view rest) {
  std::vector<std::string_view> parts;
  bool dotted = false;
  for (size_t p = 0; p < rest.size();) {
    size_t e = p;
    while (e < rest.size() && !is_sep(rest[e])) ++e;
    const std::string_view part = rest.substr(p, e - p);
    if (part == "." || part == "..") {
      dotted = true;
      // With nothing left to take back, ".." is simply dropped. "\A\..\..\B" pushes A, pops it,
      // ignores the second ".." and pushes B, which gives "\B".
      if (part == ".." && !parts.empty()) parts.pop_back();
    } else if (!part.empty()) {
      parts.push_back(part);
    }
    // Steps over the separator. For the last part e equals the size, so p ends one past it and the
    // loop stops.
    p = e + 1;
  }
  if (!dotted) return std::string(rest);
  // A rebuilt path uses one kind of separator throughout, the backslash if the input held any.
  // Empty parts were not collected, so doubled separators collapse here, while a path without dots
  // keeps them.
  const char sep = rest.find('\\') != std::string_view::npos ? '\\' : '/';
  std::string out;
  if (!rest.empty() && is_sep(rest.front())) out += sep;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  // Looks at the last character of the input: "\A\.\" keeps its closing separator and gives "\A\",
  // while "\A\." gives "\A".
  if (!parts.empty() && is_sep(rest.back())) out += sep;
  return out;
}

}  // namespace

// ---- drive letters ------------------------------------------------------------

void set_drive_map(char drive, std::string_view target) {
  if (!is_letter(drive)) return;
  // Upper-casing sends both cases to one slot: 'c' becomes 'C', index 2. The target is copied, so
  // the caller's text may go away afterwards.
  drive_map()[upper(drive) - 'A'] = std::string(target);
}

void clear_drive_map() {
  for (auto& e : drive_map()) e.clear();
}

std::string apply_drive_map(std::string_view path) {
  if (!has_drive(path)) return std::string(path);
  const std::string& target = drive_map()[upper(path[0]) - 'A'];
  if (target.empty()) return std::string(path);
  // A letter target, "D" or "D:", swaps just the first character, so "C:\X" becomes "D:\X" and its
  // dots stay unresolved. A single character that is no letter leaves the path as it was.
  if (target.size() == 1 || (target.size() == 2 && target[1] == ':')) {
    if (!is_letter(target[0])) return std::string(path);
    std::string out(path);
    out[0] = target[0];
    return out;
  }
  // The dots are resolved before the prefix is attached; done afterwards, ".." could take parts
  // off the prefix itself. With "/srv/fido" for C, "C:\..\MAIL" gives "/srv/fido\MAIL", whose
  // backslash native_path turns later.
  std::string rest = inside_drive(path.substr(2));
  std::string out = target;
  bool ends = is_sep(out.back());
  bool starts = !rest.empty() && is_sep(rest[0]);
  // Exactly one separator must end up at the seam: one is removed if both sides bring it, and one
  // is added if neither does, so "C:MAIL" becomes "/srv/fido/MAIL".
  if (ends && starts) {
    rest.erase(0, 1);
  } else if (!ends && !starts && !rest.empty()) {
    out += '/';
  }
  return out + rest;
}

std::string native_path(std::string_view path) {
  // The map has to be applied while the letter is still in front; once the drive is erased below,
  // nothing tells which entry the path belonged to.
  std::string out = apply_drive_map(path);
  slashes(out);
  // Reached by unmapped letters, letters mapped to another letter, and prefixes that themselves
  // begin with a drive. "C:FILE" becomes "FILE", relative to the current directory.
  if (has_drive(out)) {
    out.erase(0, 2);
    if (out.empty()) out.assign(1, '.');  // the current directory of that drive
  }
  return out;
}

std::string generated_name(std::string_view name) { return platform::generated_name(name); }

// ---- joining ------------------------------------------------------------------

std::string add_path(const char* base, const char* name) {
  std::string b = text(base), n = text(name);
  // The order of the tests decides the result. With base "/m/area", ".JHR" gives "/m/area.JHR",
  // but "area.cfg" gives "/m/area", since that base already names the file. A name with a
  // separator wins before the base is looked at.
  if (n.find_first_of("/\\") != std::string::npos) return n;
  if (!b.empty() && ((!n.empty() && n[0] == '.') || is_sep(b.back()))) return b + n;
  if (!b.empty()) return b;
  return n;
}

char* add_path_copy(char* out, const char* base, const char* name, size_t size) {
  // The joined string is complete before out is written, so out may be the same buffer as base or
  // name.
  return store_whole(out, add_path(base, name), size);
}

std::string make_pathname(const char* base, const char* name) {
  std::string b = text(base), n = text(name);
  // Stays true for an empty name as well, so null, empty and blank names all return "".
  bool blank = true;
  for (char c : n) {
    if (!is_blank(c)) blank = false;
  }
  if (blank) return {};
  size_t first = 0;
  while (first < b.size() && is_blank(b[first])) ++first;
  size_t last = b.size();
  while (last > first && is_blank(b[last - 1])) --last;
  // For a base of nothing but blanks, first and last meet at its end and the base becomes empty,
  // leaving the name alone. The name itself is not trimmed.
  b = b.substr(first, last - first);
  slashes(b);
  slashes(n);
  if (has_drive(n)) return n;
  std::string out = b;
  if (!out.empty() && out.back() != '/') out += '/';
  return out + n;
}

char* make_pathname(char* out, const char* base, const char* name, size_t size) {
  return store_whole(out, make_pathname(base, name), size);
}

std::string& add_backslash(std::string& path) {
  slashes(path);
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

char* add_backslash(char* path, size_t size) {
  if (path == nullptr) return path;
  size_t n = std::strlen(path);
  for (size_t i = 0; i < n; ++i) {
    if (path[i] == '\\') path[i] = '/';
  }
  // Needs room for the separator and the terminator. With size 260 a path of 258 characters gets
  // its '/', and one of 259 stays without.
  if (n > 0 && path[n - 1] != '/' && n + 1 < size) {
    path[n] = '/';
    path[n + 1] = '\0';
  }
  return path;
}

std::string& strip_backslash(std::string& path) {
  slashes(path);
  // The length test keeps "/" as the root. One separator goes per call, so "/a//" becomes "/a/".
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

char* strip_backslash(char* path) {
  if (path == nullptr) return path;
  size_t n = std::strlen(path);
  for (size_t i = 0; i < n; ++i) {
    if (path[i] == '\\') path[i] = '/';
  }
  if (n > 1 && path[n - 1] == '/') path[n - 1] = '\0';
  return path;
}

char* copy_dir_path(char* out, const char* path, size_t size) {
  // A null path is copied as "", which add_backslash then leaves empty.
  bounded_copy(out, path, size);
  return add_backslash(out, size);
}

char* copy_path(char* out, const char* path, size_t size) { return bounded_copy(out, path, size); }

const char* file_name_part(const char* path) {
  // The fill patterns of released (0xFF) and uninitialised (0xEE) memory,
  // read back as a name pointer, point nowhere and are not followed.
  const uintptr_t v = reinterpret_cast<uintptr_t>(path);
  if (path == nullptr || v == UINTPTR_MAX || v == 0xFFFFFFFFu || v == 0xEEEEEEEEu ||
      v == static_cast<uintptr_t>(0xEEEEEEEEEEEEEEEEull)) {
    return "<invalid>";
  }
  // The result points into the caller's text and lives no longer than it. A path that ends with a
  // separator yields an empty name.
  const char* part = path;
  for (const char* p = path; *p; ++p) {
    if (is_sep(*p)) part = p + 1;
  }
  return part;
}

std::string safe_file_name(const char* name) {
  if (name == nullptr) return {};
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // A climb out of the directory is an attack, not a path to strip.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Whole parts are compared, so "a..b" passes, while "A/../B" is refused even though it climbs
    // no higher than its start.
    if (path.compare(start, end - start, "..") == 0) return {};
    start = end + 1;
  }
  size_t cut = path.rfind('/');
  std::string bare = cut == std::string::npos ? path : path.substr(cut + 1);
  // Only a drive in front is dropped; a colon further on is part of the name
  // (a Linux sender's "12:30.log").
  if (has_drive(bare)) bare.erase(0, 2);
  // Tested again after the drive is gone: "C:.." is a single part that the loop above lets
  // through, and it turns into ".." only here.
  if (bare.empty() || bare == "." || bare == "..") return {};
  // The bytes are read as unsigned; as signed values, those from 128 up would be negative and
  // count as control characters.
  for (unsigned char c : bare) {
    if (c < 32 || c == 127) return {};
  }
  return bare;
}

std::string path_inside(const char* base, const char* name) {
  std::string path = text(name);
  slashes(path);
  // The separators were unified first, so a leading backslash is caught here too. Such names are
  // refused, not stripped as in safe_file_name.
  if (path.empty() || path[0] == '/' || has_drive(path)) return {};
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return {};
    start = end + 1;
  }
  for (unsigned char c : path) {
    if (c < 32 || c == 127) return {};
  }
  // make_pathname still gives "" for a name of blanks only.
  return make_pathname(base, path.c_str());
}

bool is_invalid_path(const char* path) {
  if (path == nullptr || *path == '\0') return true;
  static const char kInvalid[] = "::INVALID::";
  size_t n = std::strlen(path);
  if (n != sizeof kInvalid - 1) return false;
  // Only the caller's text is raised to upper case, so kInvalid has to stay in capitals.
  for (size_t i = 0; i < n; ++i) {
    if (upper(path[i]) != kInvalid[i]) return false;
  }
  return true;
}

// ---- files and directories ----------------------------------------------------

bool file_exists(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  return platform::path_exists(native_path(path).c_str());
}

bool is_directory(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  std::string_view p(path);
  // A bare drive root is answered without a look at the disk or the drive map.
  if (p.size() == 3 && has_drive(p) && is_sep(p[2])) return true;
  std::string name = native_path(p);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  platform::path_info info;
  return platform::stat_path(name.c_str(), &info) == 0 && info.is_directory;
}

int64_t file_length(int handle) { return platform::handle_length(handle); }

int64_t stream_length(std::FILE* stream) {
  if (stream == nullptr) return 0;
  long pos = std::ftell(stream);
  // A stream that can't tell its position, such as a pipe, counts as length 0.
  if (pos < 0) return 0;
  if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(stream);
  // The position is put back before end is judged, so a failed ftell doesn't leave the stream at
  // its end.
  std::fseek(stream, pos, SEEK_SET);
  return end < 0 ? 0 : end;
}

int64_t disk_free(const char* path) {
  return platform::free_disk_space(native_path(path ? path : ".").c_str());
}

int make_dir(const char* path) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  return platform::make_directory(native_path(path).c_str());
}

int stream_chsize(std::FILE* stream, int64_t length) {
  if (stream == nullptr) {
    errno = EBADF;
    return -1;
  }
  // Bytes still in the stream's buffer would otherwise be written after the cut and could lengthen
  // the file again.
  if (std::fflush(stream) != 0) return -1;
  return platform::truncate_file(platform::stream_handle(stream), length);
}

int commit_handle(int handle) { return platform::commit_file(handle); }

int force_delete(const char* path) {
  if (path == nullptr || *path == '\0') return ENOENT;
  return platform::remove_file(native_path(path).c_str()) == 0 ? 0 : errno;
}

int touch_file(const char* path) {
  if (path == nullptr || *path == '\0') return ENOENT;
  std::string name = native_path(path);
  int fd = platform::open_file(name.c_str(), platform::open_rdwr | platform::open_binary,
                               platform::share_deny_all, platform::perm_rw);
  if (fd != -1) {
    int r = platform::set_handle_mtime(fd, static_cast<int64_t>(std::time(nullptr)));
    // errno is saved before the close, which may overwrite it.
    int e = errno;
    platform::close_file(fd);
    return r == 0 ? 0 : e;
  }
  // Only a missing file leads on to creation. Any other failure is returned, so an existing file
  // that can't be opened is not tried a second time.
  if (errno != ENOENT) return errno;
  // Not there: make it. Without truncation, so a file that another program
  // created in the meantime stays as it is.
  fd = platform::open_file(name.c_str(), platform::open_wronly | platform::open_creat,
                           platform::share_deny_none, platform::perm_rw);
  if (fd == -1) return errno;
  platform::close_file(fd);
  return 0;
}

bool is_dir_writable(const char* directory) {
  std::string dir = native_path(directory && *directory ? directory : ".");
  std::string probe;
  int fd = platform::create_unique(dir, "ktmp", ".tmp", &probe);
  if (fd == -1) return false;
  // The answer is that of the one-byte lock, not of the creation alone: a directory where files
  // can be made but not locked counts as not writable.
  bool ok = platform::lock_region(fd, 0, 1) == 0;
  if (ok) platform::unlock_region(fd, 0, 1);
  platform::close_file(fd);
  platform::remove_file(probe.c_str());
  return ok;
}

int wipe_file(const char* path) {
  if (path == nullptr || *path == '\0') return ENOENT;
  std::string name = native_path(path);
  int fd = platform::open_file(name.c_str(), platform::open_rdwr | platform::open_binary,
                               platform::share_deny_all, platform::perm_rw);
  if (fd == -1) return errno;
  // Holds the first failure. Later errors don't replace it, and cutting and deleting are still
  // tried after a failed overwrite, so a non-zero result doesn't mean the file is still there.
  int error = 0;
  int64_t length = platform::handle_length(fd);
  if (length < 0) error = errno;
  unsigned char block[512];
  // Filled once and used for every write, so the pattern repeats each 512 bytes.
  for (unsigned char& b : block) b = static_cast<unsigned char>(std::rand() % 256);
  // Exactly the old length is covered; growing the file could only fail on
  // a full disk.
  if (error == 0 && platform::seek_file(fd, 0, SEEK_SET) != 0) error = errno;
  for (int64_t done = 0; error == 0 && done < length;) {
    // The last piece is shortened to fit: a file of 1300 bytes is written as 512, 512 and 276.
    size_t n = static_cast<size_t>(length - done < 512 ? length - done : 512);
    int64_t w = platform::write_file(fd, block, n);
    if (w != static_cast<int64_t>(n)) {
      // A short write need not set errno; EIO then keeps the failure from being returned as 0.
      error = errno ? errno : EIO;
      break;
    }
    done += w;
  }
  // The new bytes must reach the disk before the file is cut, or the old
  // ones stay there.
  if (error == 0 && platform::commit_file(fd) != 0) error = errno;
  if (platform::truncate_file(fd, 0) != 0 && error == 0) error = errno;
  platform::close_file(fd);
  if (platform::remove_file(name.c_str()) != 0 && error == 0) error = errno;
  return error;
}

int expand_env_vars(std::string& text) {
  constexpr int kMaxReplacements = 64;
  constexpr size_t kMaxName = 50;
  int count = 0;
  size_t from = 0;
  while (count < kMaxReplacements) {
    size_t open = text.find('%', from);
    if (open == std::string::npos) break;
    size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    std::string name = text.substr(open + 1, close - open - 1);
    if (name.size() > kMaxName) {
      // The search moves past both percent signs. A later replacement sets it back to the start,
      // where the long name is skipped anew.
      from = close + 1;  // too long for a name: left as it stands
      continue;
    }
    const char* value = std::getenv(name.c_str());
    std::string form = "%" + name + "%";
    std::string repl = value ? value : "";
    std::string out;
    size_t pos = 0;
    // One pass replaces every occurrence of this form and builds a new string, so inserted values
    // are not searched until the next round.
    for (size_t at; (at = text.find(form, pos)) != std::string::npos; pos = at + form.size()) {
      out.append(text, pos, at - pos);
      out += repl;
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
    ++count;
    // Starts over because a value may bring in new forms. If A is "%B%" and B is "q", "%A%/x"
    // becomes "%B%/x", then "q/x", and the count is 2. The limit on count ends the loop for a
    // value that contains its own form.
    from = 0;
  }
  return count;
}

int expand_env_vars(char* text, size_t size) {
  if (text == nullptr || size == 0) return 0;
  std::string s(text);
  int count = expand_env_vars(s);
  // The expansion runs at full length and is cut only here, so the count includes names whose
  // values no longer fit.
  bounded_copy(text, s.c_str(), size);
  return count;
}
