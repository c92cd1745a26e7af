/*
 * Splits an importer's argument line into directory and file name, opens a configuration file
 * unless the chain is already reading it, and picks the dash options out of an area line.
 */
#include "importers/text_config.h"

#include <cstring>
#include <string>

#include "config/cfg_paths.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "importers/import_run.h"

ConfigLocation config_location(const std::string& args, const char* default_name) {
  ConfigLocation at{std::string(), default_name};
  for (const std::string& word : split_words(args)) {
    if (!IsOptionWord(word.c_str())) {
      // The last directory named counts.
      at.dir = word;
      add_backslash(at.dir);
    } else if (word[1] == 'c' || word[1] == 'C') {
      // Both "-cMY.CFG" and "-c=MY.CFG" give MY.CFG; a bare "-c" leaves the name empty.
      at.name = word.substr(word.size() > 2 && word[2] == '=' ? 3 : 2);
    }
  }
  return at;
}

bool open_text_config(ImportRun& run, const ChainedFile& link, kfile& f, const std::string& path) {
  if (link.result() == ChainedFile::Result::open_already) {
    run.damaged(path, "it is being read already (it includes itself); it was not read again");
    return false;
  }
  // A missing file or one that is no plain file is not in the chain; the
  // open records it and reports the second.
  return run.open(f, path, "rb");
}

unsigned AreaOptions::index(char c) {
  // The unsigned cast keeps characters above 127 inside the 256 entries of seen_.
  unsigned u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? u + 32 : u;
}

AreaOptions::AreaOptions(const char* rest) {
  for (const char* p = std::strchr(rest, '-'); p; p = std::strchr(p + 1, '-')) {
    if (!p[1]) break;
    seen_[index(p[1])] = true;
    // address_ points into the caller's text, which must therefore outlive this object; a later
    // "-p" does not replace the first.
    if (index(p[1]) == 'p' && !address_) address_ = p + 2;
  }
}

ftn_addr AreaOptions::address(const ftn_addr& primary) const {
  if (!address_) return ftn_addr{};
  ftn_addr a = primary;
  a.parse(address_);
  return a;
}
