// Paths and whole-file operations of the class library.
//
// Configured paths are DOS-style on input ("C:\FIDO\MAIL\"). native_path
// turns such a path into a Linux one: the drive letter goes through the drive
// map (or is dropped when the map does not name it) and every backslash
// becomes '/'. Every function here that touches the file system applies it,
// and the case rule of platform/path_case.h, so callers may pass configured
// paths as they stand.
//
// The two joining rules that every configured file goes through are kept
// exactly, with '/' as the separator:
//  - add_path(base, name): a configured path or file name plus a default file
//    name. A name holding a separator is taken as it is; else a base that ends
//    with a separator, or a name that begins with '.', is joined to the name
//    without inserting anything; else a non-empty base names the file itself;
//    an empty base gives the name.
//  - make_pathname(base, name): a name relative to a base directory, joined
//    with one separator; a name with a drive is taken as it is.
//
// Names the program makes up itself are spelled through generated_name (lower
// case) before they are joined to a configured path; configured names are
// never passed through it, so they keep the user's spelling:
//     add_path(cfg.area_path, generated_name(".JHR"))
//
// Fixed buffers: the record layouts hold paths of 260 bytes (kPathSize). The
// buffer forms never write more than `size` bytes and always terminate. A
// joined path that does not fit is stored as "" rather than cut, since a cut
// path names another file; a plain copy (copy_path) is cut.
#ifndef KTR_FOUNDATION_UTIL_PATHS_H_
#define KTR_FOUNDATION_UTIL_PATHS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline constexpr size_t kPathSize = 260;  // bytes of a stored path (259 characters)

// ---- drive letters ------------------------------------------------------------

// Sets the target of a drive letter (either case): another letter ("D" or
// "D:") keeps the path DOS-style with that letter; anything longer names a
// directory prefix ("/srv/fido") that takes the place of the letter and its
// colon. An empty target removes the entry (the letter is then dropped by
// native_path). The configuration fills this map; by default it is empty.
void set_drive_map(char drive, std::string_view target);
// Removes every entry.
void clear_drive_map();

// The path with its leading drive letter replaced through the map: a letter
// entry replaces the letter, a prefix entry replaces letter and colon with
// the prefix (joined with one separator). Behind a prefix, "." and ".."
// parts are resolved as DOS does on a drive: ".." at the drive's root stays
// there, so "C:\..\..\ETC" names "<prefix>/ETC", never a place above the
// prefix. A path without a drive letter, or with an unmapped one, is
// returned unchanged.
std::string apply_drive_map(std::string_view path);

// The Linux path of a DOS-style path: apply_drive_map, then every '\' becomes
// '/', then a drive letter that is left ("C:") is dropped. So "C:\FIDO\MAIL"
// names "/FIDO/MAIL". A Linux path passes unchanged.
std::string native_path(std::string_view path);

// A name the program makes up itself, in the spelling it is created under:
// ASCII letters lower case (see platform/path_case.h).
std::string generated_name(std::string_view name);

// ---- joining ------------------------------------------------------------------

// The joining rule above.
std::string add_path(const char* base, const char* name);
// add_path copied into out (size bytes). Returns out.
char* add_path_copy(char* out, const char* base, const char* name, size_t size = kPathSize);

// The relative-path rule: an empty or blank name gives ""; the base is
// trimmed of white space at both ends; '\' becomes '/' in both; a name with a
// drive (a letter and a colon in front) is the result; else base, a '/' when
// the base is not empty and does not end with one, and the name (even one
// that begins with '/').
std::string make_pathname(const char* base, const char* name);
// The same into out (size bytes). Returns out.
char* make_pathname(char* out, const char* base, const char* name, size_t size = kPathSize);

// Every '\' becomes '/'; a '/' is appended unless the path ends with one.
// An empty path stays empty: it means the current directory, which "/"
// would not. The buffer form keeps the text within size bytes (the separator
// is not added when it does not fit). Returns path.
char* add_backslash(char* path, size_t size = kPathSize);
std::string& add_backslash(std::string& path);

// Every '\' becomes '/'; one trailing '/' is removed, except from "/" alone,
// which stays the root.
char* strip_backslash(char* path);
std::string& strip_backslash(std::string& path);

// Bounded copy of path into out (size bytes), then add_backslash. Returns out.
char* copy_dir_path(char* out, const char* path, size_t size = kPathSize);
// Bounded copy of path into out. Returns out.
char* copy_path(char* out, const char* path, size_t size = kPathSize);

// The part after the last '/' or '\' (the whole text without one); "<invalid>"
// for a null pointer and for the pointer values that released or
// uninitialised memory holds (all 0xFF or all 0xEE bytes, 32 or 64 bits).
const char* file_name_part(const char* path);

// The name a file named by a message or a packet may be given in the
// directory it is meant for: the bare name, without any drive or directory
// in front ("C:\DL\ARC.ZIP" gives "ARC.ZIP"). "" when the name may not be
// used at all: empty, "." or "..", holding control characters, or with a
// ".." part anywhere (a climb out of the directory). Create the file
// exclusively (platform::create_exclusive) so nothing is overwritten.
std::string safe_file_name(const char* name);

// The path of `name` inside the directory `base` (joined as make_pathname
// does), for a file that a text names and that must lie in a directory of
// the configuration: "" when the name is empty, begins with a separator or a
// drive, or holds a ".." part or a control character. Sub-directories are
// allowed; what they hold is the configuration's.
std::string path_inside(const char* base, const char* name);

// True when the path is empty or equals "::INVALID::" ignoring case.
bool is_invalid_path(const char* path);

// ---- files and directories ----------------------------------------------------

// True when the path is not empty and names an existing file or directory.
bool file_exists(const char* path);

// True when the path names a directory; a trailing separator is ignored and a
// drive root ("C:\", "C:/") is always one. False when nothing is there.
bool is_directory(const char* path);

// Length of an open handle / stream, the position kept: -1 (handle) or 0
// (stream, also for a null stream) when it cannot be found.
int64_t file_length(int handle);
int64_t stream_length(std::FILE* stream);

// Free bytes on the file system that holds `path`, or -1.
int64_t disk_free(const char* path);

// Creates a directory; 0 or -1 (errno).
int make_dir(const char* path);

// A stream of path opened with fopen's mode and a share mode, or null. It is
// a plain C stream: DOS text reaches the caller as it is (kfile::fopen reads
// CR LF and ^Z as text).
std::FILE* fsopen(const char* path, const char* mode, int share);

// Sets the length of the file under a stream (flushed first); 0 or -1.
int stream_chsize(std::FILE* stream, int64_t length);

// Writes the data of an open handle through to the disk; 0 or -1.
int commit_handle(int handle);

// Deletes a file for good: 0, or the errno of the failure.
int force_delete(const char* path);

// An existing file: its last-write time becomes now (opened read-write with
// deny-all sharing; a failed open does nothing). A missing file is created
// empty. For semaphore files. 0 when the stamp was set or the file made, else
// the errno.
int touch_file(const char* path);

// True when a file can be created and region-locked in `directory` (with or
// without a trailing separator). The probe file gets a new unique name and is
// created exclusively, so no existing file and no symbolic link is ever
// touched; it is deleted again in every case.
bool is_dir_writable(const char* directory);

// Overwrites the whole file with pseudo-random bytes (written through to the
// disk), cuts it to length 0 and deletes it (a file that cannot be opened is left alone). 0 when the file
// was wiped and deleted, else the errno of the step that failed.
int wipe_file(const char* path);

// Replaces %NAME% forms in text by the values of those environment variables
// (empty when unset; "%%" becomes ""); every occurrence of one form counts
// once. The text lives in a buffer of size bytes; what would not fit is cut.
// A value that reproduces %-forms is expanded again, at most 64 times in all,
// and names longer than 50 characters are left as they stand, so the
// expansion always ends. Returns the number of names replaced.
int expand_env_vars(char* text, size_t size);
int expand_env_vars(std::string& text);

#endif  // KTR_FOUNDATION_UTIL_PATHS_H_
