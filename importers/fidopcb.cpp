// FidoPCB: FIDOPCB.CFG, keyword lines known by the keyword hash of their
// first word: the netmail, matrix and lost-mail directories, the system
// address, an origin, the PCBoard path and the echo conferences, which
// become PCBoard-format areas.
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/tokens.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

// Keywords known only by their hash.
constexpr uint16_t kOriginText = 0x5B36;
constexpr uint16_t kNetmailDir = 0x6A39;
constexpr uint16_t kLostDir = 0x7C78;
constexpr uint16_t kMatrixDir = 0x7F80;
constexpr uint16_t kBaseName = 0x90E4;  // the last conference's base, in place of "MSGS"

struct Conference {
  std::string tag;        // at most 80 characters
  std::string directory;  // ends in a separator, or holds the whole base path
  bool named_base = false;
};

struct Settings {
  ftn_addr address{};
  std::string origin, netmail, lost, matrix;
  std::vector<Conference> conferences;
};

std::string directory_of(const char* value) {
  std::string dir = value;
  if (dir.size() > 259) dir.resize(259);
  return add_backslash(dir);
}

void take_line(kareafile& af, ImportRun& run, const std::string& path, size_t n, char* line, Settings& s) {
  char* token;
  char* rest = line;
  const uint16_t hash = get_token_crc(token, rest);
  switch (hash) {
    case keyword_hash("AREA"): {
      char* word;
      get_token(word, rest);  // the conference number
      char* tag;
      get_token(tag, rest);
      char* dir;
      get_token(dir, rest);
      if (!*dir) {
        // The base would be "MSGS" in whatever directory we run in.
        // Reports name the line, never its text: the file is the other
        // program's, and may hold passwords or bytes for no terminal.
        run.damaged(path, "line %zu: the conference names no directory; it was passed over", n);
        return;
      }
      Conference c;
      c.tag = std::string(tag).substr(0, 80);
      c.directory = directory_of(dir);
      s.conferences.push_back(std::move(c));
      return;
    }
    case keyword_hash("ORIGIN"): s.address.reset_parse(rest); return;
    case kOriginText: s.origin = std::string(rest).substr(0, 79); return;
    case kNetmailDir: s.netmail = directory_of(rest); return;
    case kLostDir: s.lost = directory_of(rest); return;
    case kMatrixDir: s.matrix = directory_of(rest); return;
    case keyword_hash("PCBOARD"): run.fill_base_path(af.pcboardpath, rest); return;
    case kBaseName: {
      if (s.conferences.empty()) return;
      Conference& c = s.conferences.back();
      const std::string joined = c.directory + rest;
      if (joined.size() > 259) {
        // A cut path names another base.
        run.damaged(path, "line %zu: the base of the conference before it would be longer than 259 characters; it "
                    "stays as it was", n);
        return;
      }
      c.directory = joined;
      c.named_base = true;
      return;
    }
    default: return;
  }
}

AreaDef pcb_area(const ImportRun& run, uint32_t kind, const ftn_addr& addr, const std::string& base,
                 const std::string& origin) {
  AreaDef def = run.new_area(kind);
  def.msgbase_type = MT_PCBOARD;
  def.aka = addr;
  def.set_path(ImportRun::area_path(base).c_str());
  def.set_origin(origin.c_str());
  return def;
}

void add_areas(const ImportRun& run, const Settings& s) {
  AreaDef net = run.new_area(AREA_NET);
  net.msgbase_type = static_cast<uint32_t>(run.af.fidomsgtype);
  net.aka = s.address;
  net.set_path(ImportRun::area_path(s.netmail).c_str());
  net.set_desc("FidoPCB Mailer Netmail");
  net.set_echoid("NETMAIL");
  run.add(net);
  if (!s.matrix.empty()) {
    AreaDef def = pcb_area(run, AREA_NET, s.address, s.matrix + "MATRIX", s.origin);
    def.set_desc("FidoPCB Matrix Board");
    def.set_echoid("MATRIX");
    run.add(def);
  }
  if (!s.lost.empty()) {
    AreaDef def = pcb_area(run, AREA_ECHO, s.address, s.lost + "LOST", s.origin);
    def.set_desc("FidoPCB Lost Mail Board");
    def.set_echoid("LOST");
    run.add(def);
  }
  for (const Conference& c : s.conferences) {
    AreaDef def = pcb_area(run, AREA_ECHO, s.address, c.named_base ? c.directory : c.directory + "MSGS", s.origin);
    def.set_echoid_always(c.tag.c_str());
    run.add(def);
  }
}

}  // namespace

void kareafile::read_fidopcb(char* text) {
  ImportRun run(*this, "FidoPCB", text);
  const std::string path = ImportRun::join(run.directory({"FIDOPCB"}), "FIDOPCB.CFG");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  Settings s;
  TextLines lines(f, false);
  std::string line;
  for (size_t n = 1; lines.next(line); ++n) {
    const std::string trimmed = trim_controls(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    std::string work = trimmed;
    take_line(*this, run, path, n, work.data(), s);
  }
  add_areas(run, s);
}
