// What the importer tests share: a configuration compile with the import
// object installed, the sites that the fixture scripts of tests/fixtures/
// write (each a DOS site on a Linux disk with the areas its files must give,
// read from its manifest.tsv), a compile of one AREAFILE line over such a
// site, the comparison of the area list with the manifest, and the checks
// every case and every damaged copy of a script goes through
// (check_program, check_damage).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"
#include "msgbase/squish/squish_area.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/crashmail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace ktr_test {

// The environment variables the importers read; unset for every test and
// put back afterwards.
inline const char* const kImporterVariables[] = {
    "DBRIDGE", "DB",      "DUTCHIE", "EZY",    "TASK",   "FD",    "FASTECHO",   "FIDOPCB", "QUICKBBS",
    "QBBS",    "RA",      "SUPERBBS", "SBBS",  "PB",     "IM",    "LORA",       "LORABBS", "OPUS",
    "QFRONT",  "RAECHO",  "TMAIL",   "WMAIL",  "XM",     "POPCMDLINE", "quickbbs", "ra",
    "FMAIL",   "GE",      "IMAIL",   "SQUISH", "MAXIMUS", "PCBOARD", "TIMED"};

// A compile with the importers installed: CfgEnv's fresh configuration, the
// import object as AFILE, no drive map, and the importers' variables unset.
// Default attributes with distinct bits, so that an importer's set and
// cleared bits show.
class ImportEnv : public CfgEnv {
 public:
  ImportEnv() {
    af.install_importers();
    AFILE = &af;
    clear_drive_map();
    for (const char* v : kImporterVariables) {
      if (const char* old = getenv(v)) saved_[v] = old;
      unsetenv(v);
    }
    cfg.attr_net = Attr{{ATTR_LOC | ATTR_PVT | ATTR_CRA, 0}};
    cfg.attr_echo = Attr{{ATTR_LOC | ATTR_PVT | ATTR_KS, ATTR1_RO}};
    cfg.attr_local = Attr{{ATTR_LOC, 0}};
    cfg.attr_news = Attr{{ATTR_LOC | ATTR_HLD, 0}};
    cfg.attr_email = Attr{{ATTR_LOC | ATTR_CRA | ATTR_FRQ, 0}};
  }
  ~ImportEnv() {
    AFILE = nullptr;
    clear_drive_map();
    for (const char* v : kImporterVariables) unsetenv(v);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  kareafile af;

 private:
  std::map<std::string, std::string> saved_;
};

// One expected area of a manifest.
struct SiteArea {
  uint32_t kind = 0;
  std::string format, path, echoid, desc, addr, origin, base, defaults;
  uint32_t board = 0, group = 0;
  std::vector<std::string> set, clear;
  bool kept = true;
};

// One damaged copy of a site to try.
struct SiteDamage {
  std::string name, file, bytes;
  long truncate = -1, offset = -1;
  size_t keep = 0;
  bool report = true;
  long total = -1;  // the areas of the whole list, -1: not checked
};

// What a case folder's manifest.tsv says.
struct Manifest {
  std::string program, args, dir, dir_dos, message;
  std::map<std::string, std::string> env, paths, settings;
  std::vector<std::string> addresses, origins, config, names;
  std::vector<SiteArea> areas;
  std::vector<SiteDamage> damage;
};

inline std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

inline std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ','))
    if (!piece.empty()) out.push_back(piece);
  return out;
}

inline Manifest read_manifest(const std::string& file) {
  Manifest m;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split_tabs(line);
    const std::string& k = f[0];
    auto at = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (k == "program") m.program = at(1);
    if (k == "args") m.args = at(1);
    if (k == "dir") m.dir = at(1);
    if (k == "dir_dos") m.dir_dos = at(1);
    if (k == "message") m.message = at(1);
    if (k == "env") m.env[at(1)] = at(2);
    if (k == "path") m.paths[at(1)] = at(2);
    if (k == "address") m.addresses.push_back(at(1));
    if (k == "origin") m.origins.push_back(at(1));
    if (k == "config") m.config.push_back(at(1));
    if (k == "name") m.names.push_back(at(1));
    if (k == "setting") m.settings[at(1)] = at(2);
    if (k == "area") {
      SiteArea a;
      a.kind = static_cast<uint32_t>(std::stoul(at(1)));
      a.format = at(2);
      a.board = static_cast<uint32_t>(std::stoul(at(3)));
      a.path = at(4);
      a.echoid = at(5);
      a.desc = at(6);
      a.group = static_cast<uint32_t>(std::stoul(at(7)));
      a.addr = at(8);
      a.origin = at(9);
      a.set = split_commas(at(10));
      a.clear = split_commas(at(11));
      a.kept = at(12) == "1";
      a.base = at(13);
      a.defaults = at(14);
      m.areas.push_back(a);
    }
    if (k == "damage") {
      SiteDamage d;
      d.name = at(1);
      d.file = at(2);
      d.truncate = std::stol(at(3));
      d.offset = std::stol(at(4));
      d.bytes = at(5);
      d.keep = std::stoul(at(6));
      d.report = at(7) == "1";
      if (!at(8).empty()) d.total = std::stol(at(8));
      m.damage.push_back(d);
    }
  }
  return m;
}

// The sites one fixture script writes, in a scratch directory of the test.
class FixtureSites {
 public:
  // Runs tests/fixtures/<program>/make_<program>.py into the directory, or
  // the script `script` (a path below the source tree) when given.
  explicit FixtureSites(const std::string& program, const std::string& script = "") {
    const std::string path = std::string(KTR_SOURCE_DIR) + "/" +
                             (script.empty() ? "tests/fixtures/" + program + "/make_" + program + ".py" : script);
    ok_ = run_program({"python3", "-B", path, dir_.path()}, dir_.file("script.txt"), 120) == 0;
  }
  // The case folders, sorted by name.
  std::vector<std::string> cases() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool ok() const { return ok_; }
  std::string output() const { return read_file(dir_.file("script.txt")); }
  // The folder of one case.
  std::string root(const std::string& name) const { return dir_.file(name); }
  Manifest manifest(const std::string& name) const { return read_manifest(root(name) + "/manifest.tsv"); }
  // A copy of a case folder to damage, beside the others.
  std::string copy(const std::string& name, const std::string& as) const {
    std::filesystem::copy(root(name), dir_.file(as), std::filesystem::copy_options::recursive);
    return dir_.file(as);
  }

 private:
  TempDir dir_;
  bool ok_ = false;
};

// How an AREAFILE line names the program's directory.
enum class DirForm { dos, linux, env_dos, env_linux };

inline std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

// Compiles "AREAFILE <program> <args>" over the site in `root`, with drive C
// mapped to the site and the directory named in `form`. Environment
// variables of the manifest are set for the compile (their "{dir}" in the
// same form). `extra` is configuration put before the line, `after`
// configuration put behind it.
inline void compile_site(ImportEnv& env, const Manifest& m, const std::string& root, DirForm form,
                         const std::string& extra = "", const std::string& after = "") {
  const bool dos = form == DirForm::dos || form == DirForm::env_dos;
  const std::string dir = dos ? m.dir_dos : root + "/" + m.dir;
  std::string args = m.args;
  if (form == DirForm::env_dos || form == DirForm::env_linux) {
    // The directory from the environment: the line itself names none.
    args = replace_all(args, "{dir}", "");
  }
  args = replace_all(args, "{dir}", dir);
  args = replace_all(args, "{root}", root);
  args = replace_all(args, "{areas_bbs}", root + "/" + m.dir + "/areas.bbs");
  for (const auto& [name, value] : m.env) setenv(name.c_str(), replace_all(value, "{dir}", dir).c_str(), 1);
  std::string config;
  for (const std::string& line : m.config) config += line + "\n";
  env.compile("ADDRESS 9:999/999\nMAPDRIVELETTER C " + root + "\n" + config + extra + "AREAFILE " + m.program +
              " " + args + "\n" + after);
  for (const auto& [name, value] : m.env) unsetenv(name.c_str());
}

inline uint32_t format_bits(const std::string& format, const KestroCfg& cfg) {
  if (format == "hudson") return MT_HUDSON;
  if (format == "kestbase") return MT_KESTBASE;
  if (format == "jam") return MT_JAM;
  if (format == "squish") return MT_SQUISH;
  if (format == "msg") return static_cast<uint32_t>(cfg.fidomsgtype);
  if (format == "fts1") return MT_FTS1;
  if (format == "opus") return MT_OPUS;
  if (format == "wildcat") return MT_WILDCAT;
  if (format == "xbbs") return MT_XBBS;
  if (format == "ezycom") return MT_EZYCOM;
  if (format == "pcboard") return MT_PCBOARD;
  return 0;
}

inline bool board_format(const std::string& format) {
  return format == "hudson" || format == "kestbase" || format == "ezycom" || format == "pcboard" ||
         format == "wildcat";
}

// A path in one spelling for comparing: through the drive map, '/' for
// separators, no trailing one, upper case.
inline std::string path_key(const std::string& path) {
  std::string p = native_path(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  for (char& c : p)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return p;
}

inline Attr expected_attr(const SiteArea& a, const KestroCfg& cfg) {
  Attr at = a.kind & AREA_EMAIL ? cfg.attr_email
            : a.kind & AREA_NET  ? cfg.attr_net
            : a.kind & AREA_NEWS ? cfg.attr_news
            : a.kind & AREA_ECHO ? cfg.attr_echo
                                 : cfg.attr_local;
  if (a.defaults == "net") at = cfg.attr_net;
  if (a.defaults == "echo") at = cfg.attr_echo;
  if (a.defaults == "local") at = cfg.attr_local;
  if (a.defaults == "email") at = cfg.attr_email;
  if (a.defaults == "news") at = cfg.attr_news;
  if (a.defaults == "none") at = Attr{};
  auto apply = [&at](const std::string& name, bool on) {
    const struct { const char* name; int word; uint32_t bit; } bits[] = {
        {"PVT", 0, ATTR_PVT}, {"CRA", 0, ATTR_CRA}, {"KS", 0, ATTR_KS}, {"ATT", 0, ATTR_ATT}, {"RO", 1, ATTR1_RO}};
    for (const auto& b : bits)
      if (name == b.name) at.word[b.word] = on ? at.word[b.word] | b.bit : at.word[b.word] & ~b.bit;
  };
  for (const std::string& s : a.set) apply(s, true);
  for (const std::string& c : a.clear) apply(c, false);
  return at;
}

// The areas of the manifest that the area list keeps.
inline std::vector<SiteArea> kept_areas(const Manifest& m) {
  std::vector<SiteArea> out;
  for (const SiteArea& a : m.areas)
    if (a.kept) out.push_back(a);
  return out;
}

// Checks the area list against the manifest, area by area in order.
inline void expect_areas(const Manifest& m, const KestroCfg& cfg, const std::string& what) {
  const std::vector<SiteArea> want = kept_areas(m);
  ASSERT_EQ(AREAS.count(), want.size()) << what << ": " << CfgEnv::echo_ids() << "\n" << CfgEnv::output();
  for (size_t i = 0; i < want.size(); ++i) {
    const SiteArea& a = want[i];
    const kmb_area& d = *AREAS.area_at(static_cast<uint32_t>(i))->driver;
    SCOPED_TRACE(what + ", area " + std::to_string(i) + " " + a.echoid);
    if (a.echoid.empty())
      EXPECT_FALSE(d.echo_id().empty());  // an automatic one
    else
      EXPECT_EQ(d.echo_id(), a.echoid);
    EXPECT_EQ(d.area_kind, a.kind);
    EXPECT_EQ(d.msgbase_type, format_bits(a.format, cfg));
    if (board_format(a.format) || a.board != 0) {
      EXPECT_EQ(d.board, a.board);
    }
    if (!a.path.empty()) {
      EXPECT_EQ(path_key(d.base_path()), path_key(a.path));
    }
    EXPECT_EQ(d.description(), a.desc.empty() ? d.echo_id().substr(0, 44) : a.desc);
    EXPECT_EQ(d.group, a.group);
    EXPECT_EQ(d.aka.make_string(), a.addr == "0:0/0" ? std::string("9:999/999") : a.addr);
    if (a.origin.empty()) {
      EXPECT_EQ(d.origin_index, 0u);
    } else {
      ASSERT_LT(d.origin_index, cfg.origins.size());
      EXPECT_EQ(cfg.origins[d.origin_index], a.origin);
    }
    const Attr at = expected_attr(a, cfg);
    EXPECT_EQ(d.default_attr.word[0], at.word[0]);
    EXPECT_EQ(d.default_attr.word[1], at.word[1]);
  }
}

// Opens the JAM area of `echoid` as the user `user` and checks that it holds
// one message, with that subject and a text that holds `text`: what a peer
// tossed into an area that we imported.
inline void expect_jam_area_holds(const char* echoid, const char* user, const char* subject, const char* text) {
  static int exits = 0;
  exits = 0;
  const AppHooks saved = app_hooks();
  app_hooks().error_exit = [](int) { ++exits; };
  kmb_settings = kmb_settings_t{};
  kmb_settings.user_names = {user};
  JamInit("", 0);
  Area* area = AREAS.area_by_echoid(echoid);
  ASSERT_NE(area, nullptr) << echoid;
  area->driver->open();
  EXPECT_EQ(area->msgnos.count(), 1u);
  if (area->msgnos.count() == 1) {
    KMsg msg{};
    msg.msgno = area->msgnos.at(1);
    EXPECT_EQ(area->driver->load_msg(&msg), 1);
    EXPECT_STREQ(msg.subject, subject);
    EXPECT_NE(std::string(msg.text ? msg.text : "").find(text), std::string::npos);
    kmsg_reset(msg);
  }
  area->driver->close();
  JamExit();
  kmb_settings = kmb_settings_t{};
  app_hooks() = saved;
  EXPECT_EQ(exits, 0);
}

// A crashmail site of ours in `dir`: netmail, the JAM echo LINUX.ECHO
// (described "Linux; and more"), the *.MSG echoes FIDO.MSG and BAD and a
// pass-through area, with one message that crashmail tossed into
// LINUX.ECHO; crashexport then writes the area list `list` in its `format`.
// An empty text when all went well, else what the peers said.
inline std::string crashexport_tossed_site(const std::string& dir, const std::string& list, const char* format) {
  CrashmailConfig c;
  c.sysop = "Sysop Name";
  c.aka = "2:250/1.0";
  c.dupe_mode = "IGNORE";
  c.lines = "DEFAULTZONE 2\nNOROUTE\nNODE 2:250/1 \"\" \"\"\nNODE 2:250/2 \"\" \"\"\n";
  c.areas = {{"NETMAIL", "MSG", dir + "/Netmail", ""},
             {"LINUX.ECHO", "JAM", dir + "/Jam/Linux", "EXPORT 2:250/2\nDESCRIPTION \"Linux; and more\"\n"},
             {"FIDO.MSG", "MSG", dir + "/Fido/Msg", ""},
             {"BAD", "MSG", dir + "/bad", ""}};
  // An area without a format is one crashmail passes through.
  c.lines += "AREA \"PASS.THRU\" 2:250/1.0\n";
  CrashmailSite site(dir, c);
  if (site.run({"crashexport", site.prefs_path(), list, format}) != 0) return "crashexport: " + site.output();
  std::filesystem::create_directories(dir + "/pkt");
  if (site.crashwrite(dir + "/pkt", {"FROMNAME", "Ann Echo", "FROMADDR", "2:250/1", "TONAME", "All", "SUBJECT",
                                     "Tossed by crashmail", "AREA", "LINUX.ECHO", "ORIGIN", "Peer origin"},
                      "Hello from the peer.\n") != 0)
    return "crashwrite: " + site.output();
  if (site.crashmail({"TOSSDIR", dir + "/pkt", "NOSECURITY"}) != 0) return "crashmail: " + site.output();
  return {};
}

// Every file below `dir` with its bytes, to tell that nothing was written.
inline std::map<std::string, std::string> tree_bytes(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = read_file(e.path().string());
  return out;
}

// ---- the checks of every fixture case ----

inline int g_exits = 0;

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The settings the manifest says the import fills.
inline void expect_settings(const Manifest& m, const KestroCfg& cfg, const std::string& what) {
  SCOPED_TRACE(what);
  const std::pair<const char*, const std::string*> slots[] = {
      {"hudsonpath", &cfg.hudsonpath},         {"pcboardpath", &cfg.pcboardpath},
      {"ezycom_msgpath", &cfg.ezycom_msgpath}, {"ezycom_userpath", &cfg.ezycom_userpath},
      {"kestbasepath", &cfg.kestbasepath},     {"adept_path", &cfg.adept_path},
      {"jampath", &cfg.jampath},               {"squish_path", &cfg.squish_path}};
  for (const auto& [name, field] : slots) {
    auto it = m.paths.find(name);
    if (it == m.paths.end()) {
      EXPECT_TRUE(field->empty()) << name << " = " << *field;
    } else {
      EXPECT_EQ(path_key(*field), path_key(it->second)) << name;
      EXPECT_EQ(field->back(), '/') << name;
    }
  }
  auto lastread = m.paths.find("lastread_name");
  EXPECT_EQ(cfg.lastread_name, lastread == m.paths.end() ? std::string("LASTREAD") : lastread->second);
  auto user = m.settings.find("squish_user");
  EXPECT_EQ(cfg.squish_user, user == m.settings.end() ? 0 : std::stoi(user->second));
  for (const std::string& a : m.addresses) {
    bool found = false;
    for (const AkaEntry& e : cfg.aka) found = found || e.addr.make_string() == a;
    EXPECT_TRUE(found) << "address " << a;
  }
  for (const std::string& o : m.origins)
    EXPECT_NE(std::find(cfg.origins.begin(), cfg.origins.end(), o), cfg.origins.end()) << "origin " << o;
  for (const std::string& n : m.names) {
    bool found = false;
    for (const UserNameEntry& u : cfg.usernames) found = found || u.name == n;
    EXPECT_TRUE(found) << "user name " << n;
  }
}

// No address but the configured one and those the manifest names, for the
// import or for its areas: nothing read from a damaged file became one of
// the user's addresses.
inline void expect_no_stray_addresses(const Manifest& m, const KestroCfg& cfg, const std::string& what) {
  std::vector<std::string> known = m.addresses;
  known.push_back("9:999/999");
  for (const SiteArea& area : m.areas) known.push_back(area.addr);
  for (const AkaEntry& e : cfg.aka) {
    const std::string a = e.addr.make_string();
    EXPECT_NE(std::find(known.begin(), known.end(), a), known.end()) << what << ": address " << a;
  }
}

// Opens every area that has a base on disk and loads its one message: the
// JAM, *.MSG, Squish and Hudson bases at the paths the import gave, Squish's
// user file where the import put the Squish path, the Hudson base at the
// Hudson path it filled. The paths stay as the import stored them, DOS ones
// included: each driver finds its files through the drive map itself, as it
// must for the areas of a real compile.
inline void expect_bases_open(const Manifest& m, const KestroCfg& cfg, const std::string& what) {
  const AppHooks saved = app_hooks();
  app_hooks().error_exit = [](int) { ++g_exits; };
  // A file that does not open is a failure at once, not a wait for it.
  app_hooks().retry_locked_file = [](uint32_t attempt, int, const char*) { return attempt == 0 ? 1 : 0; };
  g_exits = 0;
  kmb_settings = kmb_settings_t{};
  kmb_settings.user_names = {"Test User"};
  JamInit("", 0);
  FidoInit("LASTREAD", 0, 0, 0, "");
  const std::vector<SiteArea> want = kept_areas(m);
  auto any_base = [&want](const char* base) {
    return std::any_of(want.begin(), want.end(), [base](const SiteArea& a) { return a.base == base; });
  };
  // A site starts the drivers of the bases it holds: a Hudson path that
  // holds no base is no fault of the import.
  const bool squish = any_base("squish"), hudson = any_base("hudson");
  if (squish) SquishInit(cfg.squish_path.c_str(), cfg.squish_user, 0, 1);
  if (hudson) {
    EXPECT_FALSE(cfg.hudsonpath.empty()) << what << ": boards on disk, but no Hudson path";
    HudsWideInit(cfg.hudsonpath.c_str(), cfg.hudsonpath.c_str(), 0, 0, cfg.hudson_userkind);
    EXPECT_NE(HudsWideState(kHudsonLayout), nullptr) << what << ": Hudson base at " << cfg.hudsonpath;
  }
  EXPECT_EQ(g_exits, 0) << what << ": starting the drivers";
  for (size_t i = 0; i < want.size() && i < AREAS.count(); ++i) {
    if (want[i].base.empty()) continue;
    SCOPED_TRACE(what + ": base of " + want[i].echoid);
    Area* a = AREAS.area_at(static_cast<uint32_t>(i));
    a->driver->open();
    EXPECT_EQ(a->msgnos.count(), 1u) << a->driver->base_path();
    if (a->msgnos.count() != 1) {
      a->driver->close();
      continue;  // the drivers are still stopped below
    }
    KMsg msg{};
    msg.msgno = a->msgnos.at(1);
    EXPECT_EQ(a->driver->load_msg(&msg), 1);
    EXPECT_STREQ(msg.subject, ("In " + want[i].echoid).c_str());
    EXPECT_NE(std::string(msg.text ? msg.text : "").find("A message that lies in this base."), std::string::npos);
    kmsg_reset(msg);
    a->driver->close();
  }
  EXPECT_EQ(g_exits, 0);
  JamExit();
  FidoExit();
  if (squish) SquishExit();
  if (hudson) HudsExit();
  kmb_settings = kmb_settings_t{};
  app_hooks() = saved;
}

// One case folder, imported with its directory named in `form`.
inline void check_case(const FixtureSites& sites, const std::string& name, DirForm form, bool open_bases) {
  const Manifest m = sites.manifest(name);
  const std::string root = sites.root(name);
  const std::string what = m.program + " " + name + " form " + std::to_string(static_cast<int>(form));
  SCOPED_TRACE(what);
  const auto before = tree_bytes(root);
  {
    ImportEnv env;
    // A line that names no directory, and no variable that names one, has
    // the program's files found in the current directory.
    const std::filesystem::path cwd = std::filesystem::current_path();
    const bool here = m.args.empty() && m.env.empty();
    if (here) std::filesystem::current_path(root + "/" + m.dir);
    compile_site(env, m, root, form);
    if (here) std::filesystem::current_path(cwd);
    expect_areas(m, env.cfg, what);
    expect_settings(m, env.cfg, what);
    expect_no_stray_addresses(m, env.cfg, what);
    if (m.message.empty())
      EXPECT_EQ(CfgErrorCount, 0) << what << ":" << ImportEnv::output();
    else
      EXPECT_NE(upper(ImportEnv::output()).find(upper(m.message)), std::string::npos)
          << what << ":" << ImportEnv::output();
    // The import only reads.
    EXPECT_EQ(tree_bytes(root), before) << what;
    if (open_bases) expect_bases_open(m, env.cfg, what);
  }
}

// Every case of a script with the directory in DOS form (or from the
// environment in both forms), the first case of each program also in Linux
// form and with its bases opened. `script` names a script that writes the
// sites of several programs (see FixtureSites).
inline void check_program(const char* program, const std::string& script = "") {
  FixtureSites sites(program, script);
  ASSERT_TRUE(sites.ok()) << sites.output();
  const std::vector<std::string> names = sites.cases();
  ASSERT_FALSE(names.empty());
  std::vector<std::string> programs;
  for (const std::string& name : names) {
    const Manifest m = sites.manifest(name);
    if (!m.env.empty() && m.args.empty()) {
      check_case(sites, name, DirForm::env_dos, false);
      check_case(sites, name, DirForm::env_linux, false);
    } else {
      check_case(sites, name, DirForm::dos, true);
      if (std::find(programs.begin(), programs.end(), m.program) == programs.end()) {
        programs.push_back(m.program);
        check_case(sites, name, DirForm::linux, true);
      }
    }
  }
}

// The lines of `out` that name `file_name` (upper case), progress lines
// aside.
inline size_t lines_naming(const std::string& out, const std::string& file_name) {
  size_t lines = 0;
  std::stringstream in(upper(out));
  for (std::string line; std::getline(in, line);)
    if (line.find(file_name) != std::string::npos && line.find("READING") == std::string::npos) ++lines;
  return lines;
}

// What the compile of an undamaged case prints.
inline std::string intact_output(const FixtureSites& sites, const Manifest& m, const std::string& name) {
  ImportEnv env;
  compile_site(env, m, sites.root(name), DirForm::dos);
  return ImportEnv::output();
}

// Every damaged copy a script lists: one line names the file, the areas
// before the damage stay, the compile goes on behind the line, and nothing
// is written.
inline void check_damage(const char* program, const std::string& script = "") {
  FixtureSites sites(program, script);
  ASSERT_TRUE(sites.ok()) << sites.output();
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(sites.root(""))) {
    if (!e.is_directory()) continue;
    const std::string name = e.path().filename().string();
    const Manifest m = sites.manifest(name);
    for (const SiteDamage& d : m.damage) {
      const std::string root = sites.copy(name, "damaged" + std::to_string(copies++));
      const std::string file = root + "/" + d.file;
      std::string bytes = read_file(file);
      if (d.truncate >= 0) bytes.resize(static_cast<size_t>(d.truncate));
      for (size_t i = 0; d.offset >= 0 && i + 1 < d.bytes.size(); i += 2)
        bytes[static_cast<size_t>(d.offset) + i / 2] = static_cast<char>(std::stoi(d.bytes.substr(i, 2), nullptr, 16));
      ASSERT_TRUE(write_file(file, bytes));
      const auto before = tree_bytes(root);
      const std::string intact = d.report && d.total >= 0 ? intact_output(sites, m, name) : std::string();
      ImportEnv env;
      compile_site(env, m, root, DirForm::dos, "", "AREA AFTER.DAMAGE \"After\" J /srv/after\n");
      const std::string what = m.program + " " + name + ": " + d.name;
      EXPECT_NE(AREAS.area_by_echoid("AFTER.DAMAGE"), nullptr) << what;
      const std::string out = ImportEnv::output();
      if (d.report) {
        const std::string file_name = upper(std::filesystem::path(d.file).filename().string());
        EXPECT_NE(upper(out).find(file_name), std::string::npos) << what << ":" << out;
        EXPECT_GE(CfgErrorCount, 1) << what << ":" << out;
        if (d.total >= 0) {
          // One line more than the whole site gives, however many records
          // share the fault.
          EXPECT_EQ(lines_naming(out, file_name), lines_naming(intact, file_name) + 1)
              << what << ":" << out;
        }
      } else {
        EXPECT_EQ(CfgErrorCount, 0) << what << ":" << out;
      }
      // The leading areas, by echo id and kind, in order.
      const std::vector<SiteArea> want = kept_areas(m);
      ASSERT_GE(AREAS.count(), std::min(d.keep, want.size())) << what << ": " << ImportEnv::echo_ids();
      for (size_t i = 0; i < d.keep && i < want.size(); ++i) {
        const kmb_area& a = *AREAS.area_at(static_cast<uint32_t>(i))->driver;
        if (!want[i].echoid.empty()) {
          EXPECT_EQ(a.echo_id(), want[i].echoid) << what;
        }
        EXPECT_EQ(a.area_kind, want[i].kind) << what;
      }
      // A copy that says how many areas it leaves (AFTER.DAMAGE aside) says
      // so of addresses too.
      if (d.total >= 0) {
        EXPECT_EQ(AREAS.count(), static_cast<size_t>(d.total) + 1) << what << ": " << ImportEnv::echo_ids();
        expect_no_stray_addresses(m, env.cfg, what);
      }
      EXPECT_EQ(tree_bytes(root), before) << what;
    }
  }
  EXPECT_GT(copies, 0);
}

}  // namespace ktr_test
