// ME2: the mail editor's area description file, whose LOCAL lines are local
// *.MSG areas and whose other lines describe echo tags, then the
// AREAS.BBS-format files the rest of the line names, whose entries take
// those descriptions.
#include <string>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kLineLimit = 254;
constexpr size_t kDescLen = 44;

// The next quoted text at p: blanks skipped, then one character (the
// opening quote, whatever it is), then up to the next single quote or the
// end of the line. p ends behind the closing quote.
std::string quoted(const char*& p) {
  p = strskipws(p);
  if (*p) ++p;
  const char* start = p;
  while (*p && *p != '\'') ++p;
  std::string text(start, static_cast<size_t>(p - start));
  if (*p) ++p;
  return text;
}

// The first text left-aligned in 33 characters, then the second in 5, at
// most 44 in all, however long the texts.
std::string tag_description(std::string first, const std::string& second) {
  if (first.size() < 33) first.resize(33, ' ');
  first += second;
  if (first.size() < 38) first.resize(38, ' ');
  if (first.size() > kDescLen) first.resize(kDescLen);
  return first;
}

}  // namespace

void kareafile::read_me2(char* text) {
  const char* p = strskipws(text ? text : "");
  if (!*p) return;
  const char* end = strskiptows(p);
  const std::string name(p, static_cast<size_t>(end - p));
  // The area-file text begins behind the word and its terminating blank.
  std::string areas(*end ? end + 1 : end);

  ImportRun run(*this, "ME2", areas.c_str());
  const std::string path = ImportRun::join(areapath ? *areapath : std::string(), name.c_str());
  kfile f;
  if (!run.open(f, path, "rt")) return;
  TextLines lines(f, true);
  std::string line;
  while (next_config_line(lines, line, kLineLimit, "*;")) {
    const char* q = line.c_str();
    const char* word_end = strskiptows(q);
    const std::string word(q, static_cast<size_t>(word_end - q));
    const bool local = strnicmpw("LOCAL", word.c_str(), 6) == 0 && (*word_end == ' ' || *word_end == '\t');
    q = word_end;
    const std::string first = quoted(q);
    const std::string second = quoted(q);
    if (local) {
      AreaDef def = run.new_area(AREA_LOCAL);
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
      def.set_desc(first.c_str());
      def.set_path(ImportRun::area_path(second).c_str());
      run.add(def);
    } else {
      echo_list.add_desc(word.c_str(), tag_description(first, second).c_str());
    }
  }
  f.close();
  read_areasbbs(areas.data());
}
