// Portal: the configuration PORTAL.CFG (PORTALnn.CFG for task nn; the
// program's own command line in POPCMDLINE may name the task, the home
// directory or the file) with the netmail, bad-message and duplicates
// areas, and the echo records of PORTAL.ARE. Portal prints no progress
// lines of its files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kPortalCfg = 10240;
// The address numbers are bytes: 256 entries from 646.
constexpr size_t kAddresses = 256;
constexpr size_t kAreaRecord = 1024;

// The letter must be given in upper case; its lower-case form matches too, so 'T' accepts "-T5"
// and "-t5".
bool starts_with_switch(const std::string& word, char letter) {
  return word.size() >= 2 && word[0] == '-' && (word[1] == letter || word[1] == letter + ('a' - 'A'));
}

}  // namespace

void kareafile::read_portal(char* text) {
  ImportRun run(*this, "Portal", text);
  std::string dir;
  if (!run.words().empty()) {
    dir = run.words().front();
    add_backslash(dir);
  }
  unsigned task = 0;
  std::string cfg_name;
  // Read after the line's own words, so a home directory given here replaces the one from the
  // line. Among repeated switches the last counts.
  if (const char* cmdline = std::getenv("POPCMDLINE")) {
    for (const std::string& word : split_words(cmdline)) {
      if (starts_with_switch(word, 'T')) {
        // "-T5" gives task 5 and with it PORTAL05.CFG; without digits the task is 0, which means
        // PORTAL.CFG.
        task = static_cast<unsigned>(std::strtoul(word.c_str() + 2, nullptr, 10));
      } else if (starts_with_switch(word, 'H')) {
        dir = word.substr(2);
        add_backslash(dir);
      } else if (!IsOptionWord(word.c_str())) {
        // A file named here is opened as it stands, without the directory in front; PORTAL.ARE is
        // still sought in that directory.
        cfg_name = word;
      }
    }
  }
  if (dir.empty() && areapath) dir = *areapath;
  std::string cfg_path = cfg_name;
  if (cfg_path.empty()) {
    // Ample for any task: 6 letters, at most 10 digits, 4 for the extension and the terminator
    // make 21.
    char name[32];
    if (task)
      std::snprintf(name, sizeof name, "PORTAL%02u.CFG", task);
    else
      std::snprintf(name, sizeof name, "PORTAL.CFG");
    cfg_path = ImportRun::join(dir, name);
  }

  kfile cf;
  // Without the configuration there are no addresses to give, so the echo records are not read
  // either.
  if (!run.open(cf, cfg_path, "rb", false)) return;
  ForeignRecord cfg(kPortalCfg);
  run.read_block(cf, cfg_path, cfg);
  cf.close();
  auto address = [&](size_t n) { return n < kAddresses ? cfg.addr(646 + 8 * n) : ftn_addr{}; };
  // A text without an end comes back empty, which add_builtin() takes as no directory, so that
  // area is left out and the others go on.
  auto text_at = [&](size_t off, size_t width) {
    if (auto t = cfg.terminated_whole(off, width)) return *t;
    run.damaged_once(cfg_path, "the directory at byte %zu has no end; it is not used", off);
    return std::string();
  };
  // Byte 645 is an index into the address table; the built-in areas and echoes without a number of
  // their own use this address.
  const ftn_addr main = address(cfg.u8(645));

  auto add_builtin = [&](uint32_t kind, const std::string& area_dir, uint8_t board, const char* desc,
                         const char* echoid) {
    AreaDef def = run.new_area(kind);
    def.aka = main;
    // A board number other than 0 makes a Hudson area and the directory is ignored; with 0 the
    // area needs a directory that is not blank.
    if (board) {
      def.msgbase_type = MT_HUDSON;
      def.board = board;
    } else {
      if (strisblank(area_dir.c_str())) return;
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
      def.set_path(ImportRun::area_path(area_dir).c_str());
    }
    def.set_desc(desc);
    def.set_echoid(echoid);
    run.add(def);
  };
  // A number from 1 to 200 puts netmail on that Hudson board; 0 or 201 and above falls back to the
  // directory at 6265. Each width reaches to the next offset used, here 6426 - 6265 = 161 bytes.
  const uint8_t board = cfg.u8(6836);
  if (board >= 1 && board <= 200)
    add_builtin(AREA_NET, "", board, "Portal Net Mail Board", "NETMAIL");
  else
    add_builtin(AREA_NET, text_at(6265, 6426 - 6265), 0, "Portal Net Mail", "NETMAIL");
  add_builtin(AREA_ECHO, text_at(6426, 6506 - 6426), 0, "Portal Bad Msgs", "ECHO_BAD");
  add_builtin(AREA_ECHO, text_at(6506, 6836 - 6506), 0, "Portal Saved Dupes", "ECHO_DUPES");

  const std::string path = ImportRun::join(dir, "PORTAL.ARE");
  kfile f;
  if (!run.open(f, path, "rb", false)) return;
  ForeignRecord rec(kAreaRecord);
  unsigned without_path = 0;
  run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
    // A record whose first byte is 0 is passed over without a message.
    if (r.u8(0) == 0) return true;
    const auto tag = r.counted_whole(80, 33);
    const auto origin = r.counted_whole(179, 51);
    const auto desc = r.counted_whole(467, 41);
    // All three texts must fit their fields; one that does not drops the whole record.
    if (!tag || !origin || !desc) {
      run.pass_over_cut(path, "area record", n);
      return true;
    }
    AreaDef def = run.new_area(AREA_ECHO);
    def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
    const uint8_t number = r.u8(510);
    // Here 0 stands for the main address, not for entry 0 of the table; 3 takes the address at 646
    // + 8 * 3 = 670.
    def.aka = number ? address(number) : main;
    def.set_desc(desc->c_str());
    def.set_echoid_always(tag->c_str());
    def.set_origin(origin->c_str());
    // The record says nothing of where the area's messages lie: the area
    // list drops a *.MSG area without a directory. Made-up paths would name
    // directories nobody set up.
    run.add(def);
    // Counts only records that reached this point, not the empty or cut ones, for the one message
    // at the end.
    ++without_path;
    return true;
  });
  if (without_path)
    CfgPrintf("\n\376 Portal: %s: %u echo areas name no message base and are not added", path.c_str(),
              without_path);
}
