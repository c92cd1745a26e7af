#include "config/config_chain.h"

#include "foundation/util/paths.h"
#include "platform/file.h"

ChainedFile::ChainedFile(ConfigChain& chain, const std::string& path) : chain_(chain) {
  platform::path_info info;
  if (path.empty() || platform::stat_path(native_path(path).c_str(), &info) != 0) return;
  if (!info.is_regular) {
    result_ = Result::not_plain;
    return;
  }
  for (const auto& id : chain_)
    if (id.first == info.device && id.second == info.inode) {
      result_ = Result::open_already;
      return;
    }
  chain_.emplace_back(info.device, info.inode);
  result_ = Result::entered;
}

ChainedFile::~ChainedFile() {
  if (result_ == Result::entered) chain_.pop_back();
}
