// What the readers of the tossers' text configurations (Squish's SQUISH.CFG,
// timEd's TIMED.CFG) share: opening each file inside the chain of included
// files, walking its lines as the program itself does, and the option texts
// of their area lines.
#pragma once

#include <string>

#include "foundation/util/ftn_addr.h"
#include "importers/config_chain.h"
#include "importers/import_run.h"

class kfile;

// Opens `path` for reading ("rb") as a file of the chain `link` was made
// for, with the progress line and the dependency. A file that does not exist
// or does not open is passed over silently (false); one that is no plain
// file, or is being read already further up the chain, is reported on one
// line naming it (false).
bool open_text_config(ImportRun& run, const ChainedFile& link, kfile& f, const std::string& path);

// Hands each line of the open file to take(line), a writable text: without
// its leading and trailing characters of code 32 or below (so the CR of a CR
// LF line end and a ^Z stay out of paths and origins), every line whole
// however long; empty lines and those beginning with ';' are comments and
// are not handed over.
template <class Take>
void for_each_config_line(kfile& f, Take take);

// The options of an area line: every text "-x" that stands anywhere in the
// rest of the line (among a node list, too), the letter in either case,
// found in one pass.
class AreaOptions {
 public:
  explicit AreaOptions(const char* rest);
  // True when "-c" (or "-C") stands in the rest.
  bool has(char c) const { return seen_[index(c)]; }
  // The area address: `primary` with the text behind the first "-p" parsed
  // over it; zero when the rest holds no "-p".
  ftn_addr address(const ftn_addr& primary) const;

 private:
  static unsigned index(char c);
  bool seen_[256] = {};
  const char* address_ = nullptr;
};

// ---- implementation ----

template <class Take>
void for_each_config_line(kfile& f, Take take) {
  TextLines lines(f, false);
  std::string line;
  while (lines.next(line)) {
    std::string work = trim_controls(line);
    if (work.empty() || work[0] == ';') continue;
    take(work.data());
  }
}
