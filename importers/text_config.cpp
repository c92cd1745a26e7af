#include "importers/text_config.h"

#include <string>

#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/import_run.h"

bool open_text_config(ImportRun& run, const ChainedFile& link, kfile& f, const std::string& path) {
  switch (link.result()) {
    case ChainedFile::Result::missing: return false;
    case ChainedFile::Result::not_plain:
      run.damaged(path, "it is no plain file; it was not read");
      return false;
    case ChainedFile::Result::open_already:
      run.damaged(path, "it is being read already (it includes itself); it was not read again");
      return false;
    case ChainedFile::Result::entered: break;
  }
  return run.open(f, path, "rb");
}

const char* find_option(const char* rest, const char* option) {
  const char* at = strifind(option, rest);
  return at ? at + std::char_traits<char>::length(option) : nullptr;
}

ftn_addr option_address(const ftn_addr& primary, const char* rest) {
  const char* text = find_option(rest, "-p");
  if (!text) return ftn_addr{};
  ftn_addr a = primary;
  a.parse(text);
  return a;
}
