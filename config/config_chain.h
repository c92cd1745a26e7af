// ChainedFile: one text configuration of another program (Squish's,
// timEd's) entered into the chain of the files being read at this moment,
// one inside another through INCLUDE lines and timEd's SQUISHCFG. A file
// that is already open in the chain is refused, so one that includes itself,
// directly or through others, is read once instead of until the stack or
// the file handles run out; and, as the configuration reader does, only
// plain files are read (a device such as /dev/zero never ends).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The files of the chain by identity (device, inode), whatever their names.
using ConfigChain = std::vector<std::pair<uint64_t, uint64_t>>;

class ChainedFile {
 public:
  enum class Result { entered, missing, not_plain, open_already };

  // Enters `path` into `chain` when it names a plain file that is not in the
  // chain yet; result() tells what happened. `chain` must outlive this.
  ChainedFile(ConfigChain& chain, const std::string& path);
  // Takes the file out of the chain again when it was entered.
  ~ChainedFile();
  ChainedFile(const ChainedFile&) = delete;
  ChainedFile& operator=(const ChainedFile&) = delete;

  Result result() const { return result_; }

 private:
  ConfigChain& chain_;
  Result result_ = Result::missing;
};
