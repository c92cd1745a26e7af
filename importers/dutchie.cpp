// Dutchie: DUTCHIE.ARE, one echo area a line: the *.MSG directory, the
// description with '_' for blanks, and one or two words more of which the
// last is the echo tag.
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"


void kareafile::read_dutchie(char* text) {
  ImportRun run(*this, "Dutchie", text);
  const std::string path = ImportRun::join(run.directory({"DUTCHIE"}), "DUTCHIE.ARE");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  TextLines lines(f, false);
  std::string raw;
  for (size_t n = 1; lines.next(raw); ++n) {
    // A ^Z is a control character, so a line that holds only one is empty.
    const std::string line = trim_controls(raw);
    if (line.empty() || line[0] == ';' || line[0] == '-' || strnicmpw("PASSTHRU", line.c_str(), 8) == 0) continue;
    const std::vector<std::string> words = split_words(line);
    if (words.size() < 3) {
      run.damaged(path, "line %zu holds no echo tag (fewer than three words); it was passed over", n);
      continue;
    }
    AreaDef def = run.new_area(AREA_ECHO);
    def.msgbase_type = MT_FTS1;
    def.set_path(ImportRun::area_path(words[0]).c_str());
    def.set_desc(words[1].c_str());
    for (char& c : def.desc)
      if (c == '_') c = ' ';
    def.set_echoid_always(words.size() >= 4 ? words[3].c_str() : words[2].c_str());
    run.add(def);
  }
}
