#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/path_case.h"

namespace platform {

dir_reader::~dir_reader() { close(); }

bool dir_reader::open(const std::string& directory) {
  close();
  directory_ = resolve_path_case(directory.empty() ? std::string(".") : directory);
  DIR* d = ::opendir(directory_.c_str());
  if (d == nullptr) return false;
  handle_ = d;
  return true;
}

namespace {

// Fills the details of the entry `name` of the directory `dirfd` refers to
// (AT_FDCWD with a full path works as well). False when it has gone.
bool describe(int dirfd, const char* path, const char* name, dir_entry* entry) {
  struct stat st;
  uint32_t attributes = 0;
  // One look at the entry itself; only a link needs a second, at what it
  // names (a folder of 100,000 files is read with one call per file).
  if (::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const bool link = S_ISLNK(st.st_mode);
  if (link && ::fstatat(dirfd, path, &st, 0) != 0) {
    // A dangling link is still a name in the directory; one that went away
    // since it was listed is not.
    if (::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    st.st_size = 0;
    attributes |= attr_system;
  } else if (S_ISDIR(st.st_mode)) {
    attributes |= attr_directory;
  } else if (S_ISREG(st.st_mode)) {
    attributes |= attr_archive;
  } else {
    attributes |= attr_system;
  }
  if ((st.st_mode & S_IWUSR) == 0) attributes |= attr_readonly;
  if (name[0] == '.' && !(name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
    attributes |= attr_hidden;
  }
  entry->name = name;
  entry->size = (attributes & attr_directory) ? 0 : static_cast<int64_t>(st.st_size);
  entry->mtime = st.st_mtim.tv_sec;
  entry->attributes = attributes;
  entry->is_link = link;
  return true;
}

}  // namespace

bool find_entry(const std::string& directory, const std::string& name, dir_entry* entry) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  std::string dir = directory.empty() ? std::string(".") : directory;
  if (dir.back() != '/') dir += '/';
  std::string path = resolve_path_case(dir + name);
  size_t slash = path.rfind('/');
  std::string on_disk = slash == std::string::npos ? path : path.substr(slash + 1);
  return describe(AT_FDCWD, path.c_str(), on_disk.c_str(), entry);
}

bool dir_reader::next(dir_entry* entry) {
  if (handle_ == nullptr) return false;
  DIR* d = static_cast<DIR*>(handle_);
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) return false;
    if (describe(::dirfd(d), e->d_name, e->d_name, entry)) return true;
  }
}

bool dir_reader::next_name(std::string* name, bool* plain_file) {
  if (handle_ == nullptr) return false;
  DIR* d = static_cast<DIR*>(handle_);
  errno = 0;
  struct dirent* e = ::readdir(d);
  if (e == nullptr) return false;
  name->assign(e->d_name);
  if (e->d_type != DT_UNKNOWN) {
    *plain_file = e->d_type == DT_REG;
  } else {
    struct stat st;
    *plain_file = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  }
  return true;
}

void dir_reader::close() {
  if (handle_ != nullptr) {
    ::closedir(static_cast<DIR*>(handle_));
    handle_ = nullptr;
  }
}

}  // namespace platform
