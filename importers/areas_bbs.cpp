// AREAS.BBS-format files (the echo-area list that many FidoNet tossers keep,
// and that crashexport writes from a crashmail configuration): every entry
// becomes an echo area of the board, Squish base, JAM base or *.MSG
// directory that its first word names.
#include <cstdlib>
#include <cstring>

#include "config/cfg_paths.h"
#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

bool starts_nocase(const char* text, const char* word) {
  return strnicmpw(word, text, std::strlen(word)) == 0;
}

// One line of the file: an entry goes to the echo list, an origin line to
// `origin`; anything else is passed over.
void take_line(kareafile& af, std::string& line, std::string& origin) {
  char* p = strskipws(line.data());
  if (!*p || std::strchr(";%-#", *p) || starts_nocase(p, "P ") || starts_nocase(p, "PASSTHRU")) return;
  const char* desc = nullptr;
  if (char* semi = std::strchr(p, ';')) {
    *semi = '\0';
    char* d = strskipws(semi + 1);
    strtrim(d);
    desc = d;
  }
  // A '!' past the first character makes an origin line; one in front marks
  // a JAM base, whose line is never an origin line, whatever its tag holds
  // (crashexport writes "!<path> <tag>", and a tag may hold a '!').
  if (char* bang = *p == '!' ? nullptr : std::strchr(p + 1, '!')) {
    origin.assign(p, static_cast<size_t>(bang - p));
    if (origin.size() > 79) origin.resize(79);
    return;
  }
  char* path = p;
  char* q = strskiptows(p);
  if (*q) *q++ = '\0';
  char* tag = strskipws(q);
  if (!*tag) return;
  *strskiptows(tag) = '\0';
  // Only the tag is upper-cased: the path is a file name, which on Linux
  // names another file in another case.
  for (char* c = tag; *c; ++c) *c = static_cast<char>(toupper_nat(static_cast<unsigned char>(*c)));
  af.echo_list.add_echo(tag, path, desc);
}

}  // namespace

void kareafile::load_areas_bbs(const char* file, std::string& origin, const char* options) {
  std::string name = file ? file : "";
  if (name.size() > 259) name.resize(259);
  // A full path (a Linux one, or a DOS one from the root) stands as it is;
  // only a relative name lies in AREAPATH.
  const std::string path = CfgFullPathIn(areapath ? *areapath : std::string(), name.c_str());
  // The options are the whole line's, for the NOCHK test.
  ImportRun run(*this, "AREAS.BBS", options);
  kfile f;
  if (!run.open(f, path, "rt")) return;
  TextLines text(f, true);
  std::string line;
  while (text.next(line)) take_line(*this, line, origin);
}

void kareafile::read_areasbbs(char* text) {
  ImportRun run(*this, "AREAS.BBS", text);
  std::string origin;
  for (const std::string& file : run.words()) {
    load_areas_bbs(file.c_str(), origin, run.args().c_str());
    // Every entry the list holds now, also those of earlier files and lines;
    // the area list merges the ones it has seen before.
    for (size_t i = 0; i < echo_list.echo_count(); ++i) {
      const EchoListClass::EchoEntry& e = *echo_list.get_echo(i);
      AreaDef def = run.new_area(AREA_ECHO);
      def.board = static_cast<uint32_t>(std::strtoul(e.path.c_str(), nullptr, 10));
      if (def.board >= 1 && def.board <= 200) {
        def.msgbase_type = MT_HUDSON;
      } else if (def.board >= 201 && def.board <= 500) {
        def.msgbase_type = MT_KESTBASE;
      } else {
        // The entry's path went through the drive map when it was listed.
        const char mark = e.path.empty() ? '\0' : e.path[0];
        def.msgbase_type = mark == '$' ? MT_SQUISH : mark == '!' ? MT_JAM : static_cast<uint32_t>(fidomsgtype);
        def.set_path(mark == '$' || mark == '!' ? e.path.c_str() + 1 : e.path.c_str());
      }
      def.set_desc(e.desc.c_str());
      def.set_echoid_always(e.tag.c_str());
      def.set_origin(origin.c_str());
      run.add(def);
    }
  }
}
