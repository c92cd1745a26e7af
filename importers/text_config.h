// What the readers of the tossers' text configurations (Squish's SQUISH.CFG,
// timEd's TIMED.CFG) share: opening each file inside the chain of included
// files, walking its lines as the program itself does, and the option texts
// of their area lines.
#pragma once

#include <string>

#include "config/config_chain.h"
#include "foundation/util/ftn_addr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/tokens.h"
#include "importers/import_run.h"

// Where a tosser's text configuration is, as its AREAFILE line (or timEd's
// SQUISHCFG line) names it.
struct ConfigLocation {
  std::string dir;   // the last word that is no switch, with a separator; "" for none
  std::string name;  // `default_name`, or what "-c" (or "-c=") gives
};
ConfigLocation config_location(const std::string& args, const char* default_name);

// Opens `path` for reading ("rb") as a file of the chain `link` was made
// for, through ImportRun::open (progress line, dependency, plain files
// only). A file that does not exist or does not open is passed over
// silently (false); one that is no plain file, or is being read already
// further up the chain, is reported on one line naming it (false).
[[nodiscard]] bool open_text_config(ImportRun& run, const ChainedFile& link, kfile& f, const std::string& path);

// Reads one file of a tosser's text configuration, entered into `chain`
// while it is read (see open_text_config), and hands each line to
// take(hash, rest): the keyword hash of its first word and the writable rest
// behind it, cut at its comment. Lines come from next_config_line, taken
// whole however long: without their leading and trailing characters of code
// 32 or below (so the CR of a CR LF line end and a ^Z stay out of paths and
// origins); empty lines and those beginning with ';' are comments.
template <class Take>
void read_text_config(ImportRun& run, ConfigChain& chain, const std::string& path, Take take);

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
void read_text_config(ImportRun& run, ConfigChain& chain, const std::string& path, Take take) {
  const ChainedFile link(chain, path);
  kfile f;
  if (!open_text_config(run, link, f, path)) return;
  TextLines lines(f, false);
  std::string work;
  while (next_config_line(lines, work, std::string::npos, ";")) {
    char* keyword;
    char* rest = work.data();
    const uint16_t hash = get_token_crc(keyword, rest);
    take(hash, rest);
  }
}
