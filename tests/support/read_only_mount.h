// A directory made read-only by a read-only bind mount of itself while one
// of these lives, as a base on a read-only disk is met (the tests run as
// root); ok() is false where the mount cannot be made, and the test then
// skips.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/tmux_session.h"

namespace ktr_test {

class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::string& dir) : dir_(TmuxSession::quote(dir)) {
    if (std::system(("mount --bind " + dir_ + " " + dir_ + " 2>/dev/null").c_str()) != 0) return;
    mounted_ = true;
    ok_ = std::system(("mount -o remount,ro,bind " + dir_ + " 2>/dev/null").c_str()) == 0;
  }
  ~ReadOnlyMount() {
    if (mounted_) std::system(("umount " + dir_).c_str());
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  bool ok_ = false;
};

}  // namespace ktr_test
