// kareafile: the area-file import object (global AFILE). Before each
// AREAFILE line the configuration compiler fills its settings slots
// (FillAreafileSettings, config/areafile_settings.h); then dispatch runs the
// importer the line names, which reads the other program's files and hands
// one AreaDef per area to AddArea.
//
// The object belongs to the configuration, which fills its slots and calls
// dispatch; the importers (importers/) sit above it and implement its
// reading operations. dispatch therefore goes through the importer entry
// that install_importers() (importers/kareafile.cpp) sets and that the
// creation of the global objects calls once.
//
// The importers are member operations of this one object, one source file
// each (importers/<program>.cpp), all written on the conventions of
// importers/import_run.h. Every importer takes the writable argument text of
// its line (after the program's name), gives no result, reports problems
// with a printed line and goes on; it never stops the compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_chain.h"
#include "config/echo_list.h"
#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"

struct AreaDef;
class kareafile;

// One row of the dispatch table: the program's name as the AREAFILE line
// spells it (any case; null for a row known only by its hash), its keyword
// hash, and its importer (null while that importer is not built: the line
// is then reported as having no importer).
struct AreafileImporter {
  const char* keyword;
  uint16_t hash;
  void (kareafile::*read)(char* text);
};

class kareafile {
 public:
  // Runs the importer of hash on the rest of an AREAFILE line. Returns 1
  // when an importer took the line, 0 when none of that name exists.
  using Entry = int (*)(kareafile& self, uint16_t hash, char* rest);
  // Takes each area definition in place of AddArea.
  using AreaSink = void (*)(AreaDef& def);

  kareafile() = default;
  kareafile(const kareafile&) = delete;
  kareafile& operator=(const kareafile&) = delete;

  int dispatch(uint16_t hash, char* rest) { return entry_ ? entry_(*this, hash, rest) : 0; }

  // Makes dispatch reach the importers (importers/kareafile.cpp).
  void install_importers();
  // Makes dispatch reach `entry` instead (tests stand in for an importer).
  void set_entry(Entry entry) { entry_ = entry; }

  // The row of the dispatch table for a keyword hash, or null.
  static const AreafileImporter* find_importer(uint16_t hash);
  // The whole table (33 rows): its first row; `count` receives the rows.
  static const AreafileImporter* importer_table(size_t& count);

  // ---- the importers (the dispatch table's rows) ----
  // AREAS.BBS-format files named by the text; also called directly by quick
  // install with one file name (after FillAreafileSettings).
  void read_areasbbs(char* text);
  void read_dbridge(char* text);
  void read_dutchie(char* text);
  void read_ezycom(char* text);
  void read_frontdoor(char* text);
  void read_fastecho(char* text);
  void read_fidopcb(char* text);
  void read_fmail(char* text);
  void read_gecho(char* text);
  void read_imail(char* text);
  void read_squish(char* text);
  void read_maximus(char* text);
  void read_timed(char* text);
  void read_pcboard(char* text);

  // Reads one Squish configuration file (`full`, in the Squish directory
  // `dir`) and every file it includes: area lines become areas, ORIGIN sets
  // `origin` for the area lines after it, ADDRESS lines add addresses,
  // AREASBBS lines run read_areasbbs. `args` is the AREAFILE line's text,
  // for the NOCHK test.
  void read_squish_cfg(const std::string& dir, const std::string& full, const std::string& args,
                       std::string& origin);
  // Reads one timEd configuration file and every file it includes, running
  // the tosser importers its lines name; as read_squish_cfg otherwise.
  void read_timed_cfg(const std::string& dir, const std::string& full, const std::string& args,
                      std::string& origin);

  // The BBS programs and tossers of importers/<program>.cpp; each reads
  // the other program's files from the directory its line names, else from
  // the directory its environment variable names, else from AREAPATH.
  void read_quickbbs(char* text);
  void read_remoteaccess(char* text);
  void read_superbbs(char* text);
  void read_proboard(char* text);
  void read_intermail(char* text);
  void read_lorabbs(char* text);
  void read_me2(char* text);
  void read_opus(char* text);
  void read_portal(char* text);
  void read_qfront(char* text);
  void read_raecho(char* text);
  void read_tmail(char* text);
  void read_tosscan(char* text);
  void read_wmail(char* text);
  void read_adeptxbbs(char* text);
  // Also called by the timEd importer with the directory of XMAIL.CFG.
  void read_xmail(char* text);

  // The readers those importers are made of. `dir` ends in a separator;
  // `args` is the line's argument text (for the NOCHK test); `origin` is
  // the origin text of the AREAS.BBS files the line named.
  void read_quickbbs_cfg(const std::string& dir, const std::string& origin, const std::string& args);
  void read_quickbbs_msgcfg(const std::string& dir, const std::string& origin, const std::string& args);
  void read_tmail_cfg(const std::string& file, const std::string& args, std::string& origin);
  void read_adept_areas(const std::string& dir, const std::string& file, const std::string& args);
  void read_xmail_cfg(const std::string& file, const std::string& args);

  // Reads one AREAS.BBS-format file into the echo list. `file` is taken
  // inside *areapath when relative; `origin` receives the text of the
  // file's origin line (at most 79 characters) and is left as it is when
  // the file has none; `options` is the whole argument text of the line,
  // for the NOCHK test. A file that does not open adds nothing, silently.
  void load_areas_bbs(const char* file, std::string& origin, const char* options);

  // Settings slots, filled by the configuration before each dispatch.
  int quiet = 1;
  int share_mode = 64;
  int fidomsgtype = 16;
  int hudson_userkind = 0;  // importers may change it; copied back
  int squish_user = 0;      // importers may change it; copied back
  ftn_addr primary_aka{};
  Attr net_attr{};
  Attr echo_attr{};
  Attr news_attr{};
  Attr email_attr{};
  Attr local_attr{};
  // The configuration's directory settings; importers fill those that are
  // empty. Null until the first fill: importers read a null slot as empty
  // and write nothing through it.
  std::string* areapath = nullptr;
  std::string* adept_path = nullptr;
  std::string* jampath = nullptr;
  std::string* squish_path = nullptr;
  std::string* hudsonpath = nullptr;
  std::string* kestbasepath = nullptr;
  std::string* pcboardpath = nullptr;
  std::string* ezycom_msgpath = nullptr;
  std::string* ezycom_userpath = nullptr;
  std::string* lastread_name = nullptr;

  // Where the importers' definitions go: AddArea when null. Benchmarks and
  // fuzz targets count or drop them here instead.
  AreaSink area_sink = nullptr;

  EchoListClass echo_list;

  // The text configurations being read now, one inside another (Squish's
  // and timEd's INCLUDE and SQUISHCFG lines share it).
  ConfigChain config_chain;

 private:
  Entry entry_ = nullptr;
};

// The import object of this run; null until start-up creates it.
inline kareafile* AFILE = nullptr;
