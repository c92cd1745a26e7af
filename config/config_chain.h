// OpenPlainFile: the one open through which every file of another program
// is read (the importers' files, echo lists), and ChainedFile: one text
// configuration of another program (Squish's,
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

class kfile;

// The outcome of OpenPlainFile.
enum class PlainOpen { opened, missing, not_plain, failed };

// Opens `path` (DOS or Linux form) for reading with the share mode `share`:
// a stream in `mode` ("rb" or "rt") or, when `mode` is null, a bare handle.
// Only a plain file opens: a device (which may never end, as /dev/zero), a
// FIFO (whose open would wait for a writer for ever), a socket or a
// directory gives not_plain without being read or waited for. missing when
// nothing has the name, failed when it could not be opened otherwise.
PlainOpen OpenPlainFile(kfile& f, const std::string& path, const char* mode, int share);

// Reports a file refused as no plain file, as INCLUDE does: "\n\376 <file>:
// AREAFILE at line <n> ignored: <path> is not a plain file." (without the
// file and line outside a read), counted as a configuration error.
void ReportNotPlainFile(const std::string& path);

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
