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

// The position behind the first occurrence of `option` in `rest`, ignoring
// ASCII case, or null.
const char* find_option(const char* rest, const char* option);

// The area address of an area line's options: `primary` with the text
// behind "-p" (either case) parsed over it; zero when the options hold none.
ftn_addr option_address(const ftn_addr& primary, const char* rest);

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
