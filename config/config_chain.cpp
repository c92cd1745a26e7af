/*
 * Opens other programs' files and tracks which configurations are being read. Each ChainedFile
 * pushes its file's identity on construction and pops the last entry on destruction, so nested
 * objects must end in reverse order.
 */
#include "config/config_chain.h"

#include <cerrno>

#include "config/cfg_reader.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "platform/file.h"

PlainOpen OpenPlainFile(kfile& f, const std::string& path, const char* mode, int share) {
  if (path.empty()) return PlainOpen::missing;
  const int access = platform::open_rdonly | platform::open_plain;
  const int got = mode ? f.open_with_stream(path.c_str(), access, mode, share) : f.open(path.c_str(), access, share);
  if (got != -1) return PlainOpen::opened;
  // Tested before the errno values, or a refused device would come out as missing or failed.
  if (platform::is_not_plain_file(f.status())) return PlainOpen::not_plain;
  // ENOTDIR means a leading part of the path is no directory, so nothing can have the name.
  return f.status() == ENOENT || f.status() == ENOTDIR ? PlainOpen::missing : PlainOpen::failed;
}

void ReportNotPlainFile(const std::string& path) {
  if (CfgCurrentLine() == 0)
    CfgPrintf("\n\376 AREAFILE ignored: %s is not a plain file.", path.c_str());
  else
    CfgPrintf("\n\376 %s: AREAFILE at line %u ignored: %s is not a plain file.", CfgCurrentFile(), CfgCurrentLine(),
              path.c_str());
  ++CfgErrorCount;
}

ChainedFile::ChainedFile(ConfigChain& chain, const std::string& path) : chain_(chain) {
  platform::path_info info;
  // Any stat failure, even a denied permission, leaves the initial result, missing.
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
  // A refused object pushed nothing: with A and B open, a second A popping here would remove B.
  if (result_ == Result::entered) chain_.pop_back();
}
