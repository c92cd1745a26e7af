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

bool dir_reader::next(dir_entry* entry) {
  if (handle_ == nullptr) return false;
  DIR* d = static_cast<DIR*>(handle_);
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) return false;
    struct stat st;
    uint32_t attributes = 0;
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0) {
      // A dangling link is still a name in the directory; one that went away
      // since it was listed is not.
      if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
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
    if (e->d_name[0] == '.' && !(e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0'))) {
      attributes |= attr_hidden;
    }
    entry->name = e->d_name;
    entry->size = (attributes & attr_directory) ? 0 : static_cast<int64_t>(st.st_size);
    entry->mtime = st.st_mtim.tv_sec;
    entry->attributes = attributes;
    return true;
  }
}

void dir_reader::close() {
  if (handle_ != nullptr) {
    ::closedir(static_cast<DIR*>(handle_));
    handle_ = nullptr;
  }
}

}  // namespace platform
