// What the importer tests share: a configuration compile with the import
// object installed, the sites that the fixture scripts of tests/fixtures/
// write (each a DOS site on a Linux disk with the areas its files must give,
// read from its manifest.tsv), a compile of one AREAFILE line over such a
// site, and the comparison of the area list with the manifest.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/util/paths.h"
#include "foundation/util/app_hooks.h"
#include "importers/kareafile.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/crashmail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace ktr_test {

// The environment variables the importers read; unset for every test and
// put back afterwards.
inline const char* const kImporterVariables[] = {"DBRIDGE", "DB",    "DUTCHIE", "EZY",    "TASK",  "FD",
                                                  "FASTECHO", "FIDOPCB", "FMAIL", "GE", "IMAIL", "SQUISH",
                                                  "MAXIMUS", "PCBOARD", "TIMED"};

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
    cfg.attr_email = Attr{{ATTR_LOC | ATTR_ATT, 0}};
    cfg.attr_news = Attr{{ATTR_LOC | ATTR_HLD, 0}};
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
  std::string format, path, echoid, desc, addr, origin, base;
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
};

// What a case folder's manifest.tsv says.
struct Manifest {
  std::string program, args, dir, dir_dos, message;
  std::map<std::string, std::string> env, paths, settings;
  std::vector<std::string> addresses, origins, names;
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
      m.damage.push_back(d);
    }
  }
  return m;
}

// The sites one fixture script writes, in a scratch directory of the test.
class FixtureSites {
 public:
  // Runs tests/fixtures/<program>/make_<program>.py into the directory.
  explicit FixtureSites(const std::string& program) {
    const std::string script =
        std::string(KTR_SOURCE_DIR) + "/tests/fixtures/" + program + "/make_" + program + ".py";
    ok_ = run_program({"python3", "-B", script, dir_.path()}, dir_.file("script.txt"), 120) == 0;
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
  args = replace_all(args, "{areas_bbs}", root + "/" + m.dir + "/areas.bbs");
  for (const auto& [name, value] : m.env) setenv(name.c_str(), replace_all(value, "{dir}", dir).c_str(), 1);
  env.compile("ADDRESS 9:999/999\nMAPDRIVELETTER C " + root + "\n" + extra + "AREAFILE " + m.program + " " + args +
              "\n" + after);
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
  auto apply = [&at](const std::string& name, bool on) {
    const struct { const char* name; int word; uint32_t bit; } bits[] = {
        {"PVT", 0, ATTR_PVT}, {"CRA", 0, ATTR_CRA}, {"KS", 0, ATTR_KS}, {"RO", 1, ATTR1_RO}};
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
    if (board_format(a.format)) {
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

}  // namespace ktr_test
