// The compiled configuration image: a compile written and loaded again
// gives back every setting, list, object and area; a changed source, a
// forced compile or another build compiles; what a failed write leaves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "config/cfg_image_layout.h"
#include "config/file_dependencies.h"
#include "config/help_compiler.h"
#include "config/image_identity.h"
#include "tests/config/xlat_table_files.h"
#include "tests/support/config_site.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::ConfigSite;

const std::string kFixture = std::string(KTR_SOURCE_DIR) + "/tests/fixtures/config";

// The sample configuration of a Linux point (it uses every keyword from B
// to Z), put into the site as the sample test does.
void plant_sample(ConfigSite& site) {
  const std::string root = site.dir.path();
  site.home = root + "/ktr2/";
  fs::create_directories(site.home + "xlat");
  std::string text = ktr_test::read_file(kFixture + "/kestro.cfg");
  for (size_t at; (at = text.find("/srv/fido")) != std::string::npos;) text.replace(at, 9, root);
  ktr_test::write_file(site.home + "kestro.cfg", text);
  fs::copy_file(kFixture + "/xlat/composed.esc", site.home + "xlat/composed.esc");
  const auto iconv = ktr_test::iconv_cp437_to_latin1(root);
  ktr_test::write_file(site.home + "xlat/latin1.tbl", ktr_test::latin1_table_source(iconv));
}

// Everything of the editor settings, as text.
std::string edit_text(const KestroCfgEdit& e) {
  std::ostringstream o;
  o << e.flags << ' ' << e.save_interval << ' ' << int(e.lineend_char) << ' ' << int(e.blank_char) << ' '
    << e.name_field[0] << ' ' << e.name_field[1] << ' ' << e.address_field[0] << ' ' << e.address_field[1] << ' '
    << e.message_kinds << ' ' << e.margin << ' ' << e.text_limit << ' ' << e.quote_margin << ' '
    << int(e.softcr_char) << ' ' << e.undelete_size << ' ' << e.editor_cmd << ' ' << e.msg_file << ' '
    << e.hardline_mark << ' ' << e.spellcheck_cmd;
  for (const KStrBag* bag : {static_cast<const KStrBag*>(&e.texts), static_cast<const KStrBag*>(&e.comment_triggers),
                             static_cast<const KStrBag*>(&e.completion_triggers),
                             static_cast<const KStrBag*>(&e.save_items)}) {
    o << " |";
    for (int32_t i = 0; i < bag->size(); ++i) o << ' ' << bag->get(i);
  }
  return o.str();
}

std::string qwk_text(const Qwk& q) {
  std::ostringstream o;
  o << q.bad_echo() << '|' << q.reply_path() << '|' << q.import_path() << '|' << q.reply_linker() << '|'
    << q.tosslog();
  for (const Qwk::Bbs& b : q.bbs()) {
    o << " [" << b.id << ' ' << b.options << ' ' << b.max_lines;
    for (const Qwk::Conf& c : b.confs) o << " (" << c.name << ' ' << c.echoid << ' ' << c.number << ')';
    o << ']';
  }
  return o.str();
}

std::string areas_text() {
  std::ostringstream o;
  o << AREAS.count() << ' ' << AREAS.types_in_use << " scan";
  for (int32_t i = 0; i < AREAS.scan_bag.size(); ++i) o << ' ' << AREAS.scan_bag.get(i);
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    const kmb_area* d = AREAS.area_at(i)->driver;
    o << "\n" << d->area_id << ' ' << d->group << ' ' << d->area_kind << ' ' << d->msgbase_type << ' ' << d->board
      << ' ' << d->aka.zone << ':' << d->aka.net << '/' << d->aka.node << '.' << d->aka.point << ' '
      << d->origin_index << ' ' << d->default_attr.word[0] << ',' << d->default_attr.word[1] << ' '
      << int(d->def_flags) << " [" << d->echo_id() << "] [" << d->description() << "] [" << d->base_path() << "]";
  }
  return o.str();
}

// Every item of every type of the group each area selects.
std::string groups_text() {
  std::ostringstream o;
  o << GRP->group_count() << ' ' << GRP->member_count() << ' ' << GRP->name_count() << ' ' << GRP->item_count();
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    const std::string& id = AREAS.area_at(i)->driver->echo_id();
    const char* pattern = GRP->select(id.c_str());
    o << "\n" << id << ' ' << (pattern ? pattern : "-");
    if (!pattern) continue;
    for (uint32_t t = 0; t < GRP->types(); ++t) {
      const int32_t n = GRP->get_item(t, nullptr, 0, 0);
      for (int32_t k = 0; k < n; ++k) {
        char buf[400] = {};
        GRP->get_item(t, buf, sizeof buf - 1, k);
        o << ' ' << t << '=' << std::string(buf, 64);
      }
    }
  }
  return o.str();
}

struct Snapshot {
  KestroCfg cfg;
  std::string edit, qwk, areas, groups;
  NodeFlagNames names;
  std::vector<FileDependency> deps;
};

Snapshot snapshot() {
  return Snapshot{*CFG, edit_text(*EDIT), qwk_text(*QWK), areas_text(), groups_text(), NODE_FLAG_NAMES,
                  CfgDependencies()};
}

TEST(ConfigImage, TheSampleComesBackWholeWithoutRunningAHandler) {
  ConfigSite site;
  plant_sample(site);
  ASSERT_EQ(site.run(), 1);
  ASSERT_TRUE(site.wrote && site.write_ok) << ConfigSite::output();
  const Snapshot compiled = snapshot();
  ASSERT_GT(compiled.cfg.usernames.size(), 0u);
  ASSERT_GT(AREAS.count(), 3u);
  ASSERT_GT(GRP->item_count(), 0);
  ASSERT_FALSE(compiled.cfg.drive_dirs.empty() && compiled.cfg.drive_map['C'] == 'C');

  site.start();
  ASSERT_EQ(site.read(), 0) << ConfigSite::output();
  EXPECT_EQ(ConfigSite::output(), "");  // the compiler said nothing: it did not run
  const Snapshot loaded = snapshot();
  EXPECT_TRUE(loaded.cfg == compiled.cfg);
  EXPECT_EQ(loaded.edit, compiled.edit);
  EXPECT_EQ(loaded.qwk, compiled.qwk);
  EXPECT_EQ(loaded.areas, compiled.areas);
  EXPECT_EQ(loaded.groups, compiled.groups);
  EXPECT_TRUE(loaded.names == compiled.names);
  EXPECT_TRUE(loaded.deps == compiled.deps);
  // The library's drive map is back as the compile left it.
  EXPECT_EQ(apply_drive_map("C:\\MAIL"), "D:\\MAIL");
}

TEST(ConfigImage, TheLayoutFitsItsBlockAndItsDeclaredEntrySizes) {
  EXPECT_LE(ImageRecordFieldBytes() + kCfgHeaderBytes, kCfgRecordBytes);
  const struct {
    const char* name;
    size_t bytes;
  } lists[] = {{"address_macros", 292}, {"aka", 51},          {"address_matches", 16}, {"events", 271},
               {"ext_programs", 264},   {"file_aliases", 269}, {"file_exts", 5},         {"freq_redirects", 16},
               {"gif_names", 9},        {"kludge_names", 40},  {"mailing_lists", 337},   {"origins", 64},
               {"robot_names", 36},     {"taglines", 76},      {"templates", 313},       {"twit_names", 44},
               {"twit_subjects", 128},  {"usernames", 44},     {"xlat_tables", 38},      {"xlat_escapes", 38},
               {"drive_dirs", 261}};
  for (const auto& l : lists) EXPECT_EQ(ImageEntryBytes(l.name), l.bytes) << l.name;
  // The identity texts fit their fields with their NUL.
  EXPECT_LT(std::strlen(ConfigImageIdDate()), kCfgIdDateBytes);
  EXPECT_EQ(std::strlen(ConfigImageIdTime()), kCfgIdTimeBytes - 1);
}

// A small site with an INCLUDE, an echo list with and without NOCHK, and
// the key file.
struct SmallSite : ConfigSite {
  SmallSite() {
    write("kestro.cfg",
          "ADDRESS 2:250/1\nUSERNAME Ada\nINCLUDE more.cfg\nINCLUDE later.cfg\n"
          "AREA NETMAIL Netmail FN " + home + "netmail\n"
          "AREA FIDO.TEST old J " + home + "fidotest\n"
          "AREA LINUX.GENERAL old J " + home + "linux\n"
          "AREAFILE ECHOLIST " + home + "echo.lst\n"
          "AREAFILE ECHOLIST /NOCHK " + home + "quiet.lst\n"
          "AREASCAN FIDO.*\nAREAPERSONALSCAN LINUX.*\nAREAEXCLUDE NOTHING.*\n");
    write("more.cfg", "ORIGIN \"A small site\"\n");
    write("echo.lst", "FIDO.TEST The test echo\n");
    write("quiet.lst", "LINUX.GENERAL Linux talk\n");
  }
};

TEST(ConfigImage, WhatMakesTheNextStartCompile) {
  SmallSite site;
  ASSERT_EQ(site.run(), 1);
  ASSERT_TRUE(site.write_ok) << ConfigSite::output();
  ASSERT_EQ(site.run(), 0) << "nothing changed";
  EXPECT_FALSE(site.wrote);

  const struct {
    const char* what;
    std::function<void(ConfigSite&)> change;
    int compiled;
  } cases[] = {
      {"an INCLUDE file touched", [](ConfigSite& s) { s.touch("more.cfg", 10); }, 1},
      {"an echo list touched", [](ConfigSite& s) { s.touch("echo.lst", 20); }, 1},
      {"an echo list read with /NOCHK touched", [](ConfigSite& s) { s.touch("quiet.lst", 30); }, 0},
      {"the configuration touched", [](ConfigSite& s) { s.touch("kestro.cfg", 40); }, 1},
      {"a missing INCLUDE created", [](ConfigSite& s) { s.write("later.cfg", "TAGLINE later\n"); }, 1},
      {"the random-system file created", [](ConfigSite& s) { s.write("KESTRAND.CFG", "; nothing\n"); }, 1},
      {"the key file created", [](ConfigSite& s) { s.write("KESTKEYS.CFG", "; no keys\n"); }, 1},
      {"the language file created", [](ConfigSite& s) { s.write("kestlang.cfg", "; no texts\n"); }, 1},
      // Within the same two-second stamp: another size, then the same size
      // at another nanosecond.
      {"an INCLUDE edited within its stamp",
       [](ConfigSite& s) {
         const auto when = fs::last_write_time(s.path("more.cfg"));
         s.write("more.cfg", "ORIGIN \"A smaller site\"\n");
         fs::last_write_time(s.path("more.cfg"), when);
       },
       1},
      {"an INCLUDE rewritten at the same size",
       [](ConfigSite& s) {
         const auto when = fs::last_write_time(s.path("more.cfg"));
         s.write("more.cfg", "ORIGIN \"A smalLER site\"\n");
         fs::last_write_time(s.path("more.cfg"), when + std::chrono::nanoseconds(1000));
       },
       1},
      {"an echo list deleted", [](ConfigSite& s) { fs::remove(s.path("echo.lst")); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(site);
    EXPECT_EQ(site.run(), c.compiled) << ConfigSite::output();
    EXPECT_EQ(site.run(), 0) << "the second start after the change loads";
  }
  // -F compiles and writes even when nothing changed; the level stays 1.
  EXPECT_EQ(site.run(1), 1);
  EXPECT_EQ(site.force, 1);
  EXPECT_TRUE(site.wrote && site.write_ok);
  EXPECT_EQ(site.run(), 0);
}

TEST(ConfigImage, TheNewerTextsOfAnIncludeAreTakenAfterAnEditWithinTheStamp) {
  SmallSite site;
  ASSERT_EQ(site.run(), 1);
  const auto when = fs::last_write_time(site.path("more.cfg"));
  site.write("more.cfg", "ORIGIN \"Another site\"\n");
  fs::last_write_time(site.path("more.cfg"), when);
  ASSERT_EQ(site.run(), 1);
  ASSERT_FALSE(CFG->origins.empty());
  EXPECT_EQ(CFG->origins.back(), "Another site");
}

// The help source is stamped as the other sources are: edited within the
// two seconds of its time stamp (another size, or the same size at another
// nanosecond), the next start compiles the help file again, though the
// help file is the newer of the two.
TEST(ConfigImage, AHelpSourceEditedWithinItsStampIsCompiledAgain) {
  SmallSite site;
  // A start as start-up makes it, the help compiler among the others.
  auto start = [&site] {
    site.start();
    int compiled = site.read();
    compiled |= ReadLanguage(site.force);
    compiled |= ReadKeys(site.force, CFG->default_keys);
    CompileHelp(site.force);
    if (compiled) WriteConfig();
    return compiled;
  };
  // An even second well before now: the edits below keep its DOS stamp.
  const auto now = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());
  const auto when = now - std::chrono::seconds(100 + now.time_since_epoch().count() % 2);
  auto help_text = [&site] { return ktr_test::read_file(site.path("kesthelp.kso")); };
  site.write("KESTHELP.CFG", "*B 1,One\r\nThe first text.\r\n*E\r\n");
  fs::last_write_time(site.path("KESTHELP.CFG"), when);
  ASSERT_EQ(start(), 1);
  ASSERT_NE(help_text().find("The first text."), std::string::npos);
  ASSERT_EQ(start(), 0);
  const struct {
    const char* text;
    std::chrono::nanoseconds later;
  } edits[] = {{"*B 1,One\r\nThe second, longer text.\r\n*E\r\n", std::chrono::seconds(1)},
               {"*B 1,One\r\nThe THIRD, longer text.\r\n*E\r\n", std::chrono::nanoseconds(1000)}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.text);
    site.write("KESTHELP.CFG", e.text);
    fs::last_write_time(site.path("KESTHELP.CFG"), when + e.later);
    EXPECT_EQ(start(), 1);
    EXPECT_NE(help_text().find(std::string(e.text).substr(10, 10)), std::string::npos) << help_text();
    EXPECT_EQ(start(), 0);
  }
}

TEST(ConfigImage, AnotherIdentityCompilesAtTheDoubleForce) {
  SmallSite site;
  ASSERT_EQ(site.run(), 1);
  const std::string image = site.image_path();
  const std::string good = ktr_test::read_file(image);
  // A build with another layout or other tables writes another identity;
  // the record size counts too.
  for (size_t at : {size_t{0}, size_t{12}, size_t{13}, size_t{20}, size_t{21}}) {
    SCOPED_TRACE(at);
    std::string foreign = good;
    foreign[at] = static_cast<char>(foreign[at] ^ 0x5A);
    ASSERT_TRUE(ktr_test::write_file(image, foreign));
    site.start();
    EXPECT_EQ(site.read(0), 1);
    EXPECT_EQ(site.force, 2);
    // A force level given already is kept.
    ASSERT_TRUE(ktr_test::write_file(image, foreign));
    site.start();
    EXPECT_EQ(site.read(1), 1);
    EXPECT_EQ(site.force, 1);
  }
  ASSERT_TRUE(ktr_test::write_file(image, good));
  site.start();
  EXPECT_EQ(site.read(0), 0);
  EXPECT_EQ(site.force, 0);
}

TEST(ConfigImage, AnImageOfAnotherConfigurationFileIsNotLoaded) {
  SmallSite site;
  ASSERT_EQ(site.run(), 1);
  // The same file under another name, its image copied beside it.
  fs::copy_file(site.path("kestro.cfg"), site.path("copy.cfg"));
  fs::last_write_time(site.path("copy.cfg"), fs::last_write_time(site.path("kestro.cfg")));
  fs::copy_file(site.image_path(), site.path("copy.kso"));
  site.cfg_name = "copy.cfg";
  site.start();
  CFG->image_file = "copy.kso";
  EXPECT_EQ(site.read(), 1);
}

TEST(ConfigImage, PatternListsServeOnlyTheCompileAndTheirFlagsStay) {
  SmallSite site;
  ASSERT_EQ(site.run(), 1);
  auto flags_of = [](const char* id) { return int(AREAS.area_by_echoid(id)->driver->def_flags); };
  EXPECT_EQ(flags_of("FIDO.TEST"), 1);
  EXPECT_EQ(flags_of("LINUX.GENERAL"), 8);
  EXPECT_TRUE(CFG->scan_select.empty() && CFG->pm_scan.empty() && CFG->exclude_patterns.empty());
  // Loaded, the lists are empty; a write after a load (a new key file)
  // keeps the flags it loaded.
  site.write("KESTKEYS.CFG", "; keys\n");
  site.touch("KESTKEYS.CFG", 5);
  site.run();
  EXPECT_TRUE(site.wrote && site.write_ok);
  ASSERT_EQ(site.run(), 0);
  EXPECT_TRUE(CFG->scan_select.empty() && CFG->pm_scan.empty());
  EXPECT_EQ(flags_of("FIDO.TEST"), 1);
  EXPECT_EQ(flags_of("LINUX.GENERAL"), 8);
}

TEST(ConfigImage, EachPathIsListedOnceWhateverCompiledAgain) {
  SmallSite site;
  site.write("KESTKEYS.CFG", "; keys\n");
  site.write("kestlang.cfg", "; texts\n");
  ASSERT_EQ(site.run(), 1);
  auto paths_once = [] {
    std::set<std::string> seen;
    for (const FileDependency& d : CfgDependencies())
      if (!seen.insert(d.path).second) return "listed twice: " + d.path;
    return std::string();
  };
  EXPECT_EQ(paths_once(), "");
  // Only the key file changed.
  site.touch("KESTKEYS.CFG", 7);
  site.run();
  EXPECT_TRUE(site.wrote);
  EXPECT_EQ(paths_once(), "");
  // Only the compiled language file is gone: the configuration loads, the
  // language compiles and the image is written again with the loaded list.
  fs::remove(site.path("kestlang.kso"));
  EXPECT_EQ(site.run(), 0);
  EXPECT_TRUE(site.wrote);
  EXPECT_EQ(paths_once(), "");
  site.start();
  ASSERT_EQ(site.read(), 0);
  EXPECT_EQ(paths_once(), "");
}

TEST(ConfigImage, EmptyDirectoriesAndFileNamesAreCompletedByTheCompile) {
  ConfigSite site;
  site.write("kestro.cfg", "ADDRESS 2:250/1\nTEMPLATE reply.tpl\nSEMAPHORE NETSCAN net.now\n"
                           "SEMAPHORE SCANALL scan.now\nNODELISTPATH " + site.home + "nodelist\n");
  ASSERT_EQ(site.run(), 1);
  const std::string& home = site.home;
  EXPECT_EQ(CFG->hudsonpath, home);
  EXPECT_EQ(CFG->kestbasepath, home);
  EXPECT_EQ(CFG->jampath, home);
  EXPECT_EQ(CFG->hudson_list_path, home);
  EXPECT_EQ(CFG->area_path, home);
  EXPECT_EQ(CFG->random_text_path, home);
  EXPECT_EQ(CFG->template_path, home);
  EXPECT_EQ(CFG->spare_path_two, home);
  EXPECT_EQ(CFG->log_file, home + "KTR2.LOG");
  EXPECT_EQ(CFG->cfg_file, home + "kestro.cfg");
  EXPECT_EQ(CFG->image_file, home + "kestro.kso");
  EXPECT_EQ(CFG->user_list_file, home + "nodelist/KESTRO.LST");
  ASSERT_EQ(CFG->templates.size(), 1u);
  EXPECT_EQ(CFG->templates[0].file, home + "reply.tpl");
  EXPECT_EQ(CFG->semaphores[SEM_NETSCAN], home + "net.now");
  EXPECT_EQ(CFG->semaphores[SEM_SCANALL], home + "scan.now");
  EXPECT_TRUE(fs::exists(home + "kestro.kso"));
}

TEST(ConfigImage, TheSquishDirectoryComesFromMaximusOrSquish) {
  const char* saved_max = std::getenv("MAXIMUS");
  const char* saved_sq = std::getenv("SQUISH");
  const struct {
    const char* maximus;
    const char* squish;
    const char* expect;  // "area": AREAPATH, "max/": the directory
  } cases[] = {
      {"<dir>", "/other", "<dir>/"},
      {"<file>", "/other", ""},  // MAXIMUS set but no directory: left empty
      {nullptr, "/srv/squish", "/srv/squish/"},
      {nullptr, nullptr, "<area>"},
  };
  for (const auto& c : cases) {
    ConfigSite site;
    fs::create_directories(site.home + "max");
    site.write("max.prm", "x");
    site.write("kestro.cfg", "ADDRESS 2:250/1\nAREAPATH " + site.home + "tosser\n");
    auto subst = [&](const char* v) -> std::string {
      if (!v) return "";
      std::string s = v;
      if (s == "<dir>") return site.home + "max";
      if (s == "<file>") return site.home + "max.prm";
      return s;
    };
    if (c.maximus) setenv("MAXIMUS", subst(c.maximus).c_str(), 1); else unsetenv("MAXIMUS");
    if (c.squish) setenv("SQUISH", c.squish, 1); else unsetenv("SQUISH");
    site.run();
    std::string want = c.expect;
    if (want == "<dir>/") want = site.home + "max/";
    if (want == "<area>") want = site.home + "tosser/";
    EXPECT_EQ(CFG->squish_path, want) << (c.maximus ? c.maximus : "-");
  }
  if (saved_max) setenv("MAXIMUS", saved_max, 1); else unsetenv("MAXIMUS");
  if (saved_sq) setenv("SQUISH", saved_sq, 1); else unsetenv("SQUISH");
}

TEST(ConfigImage, TheImageHoldsThePasswordForItsOwnerAlone) {
  ConfigSite site;
  site.write("kestro.cfg", "ADDRESS 2:250/1\nINTERNET POP3 pop.example.org ada s3cret\n");
  const mode_t old = umask(022);
  site.run();
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(site.image_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ktr_test::read_file(site.image_path()).find("s3cret"), std::string::npos);
}

// Runs WriteConfig in a child whose files may not grow past `limit` bytes;
// the child's exit status is 0 when WriteConfig said it failed.
int write_with_size_limit(rlim_t limit) {
  return ktr_test::exit_status_under_file_size_limit(limit, [] { return WriteConfig() ? 1 : 0; });
}

TEST(ConfigImage, AFailedWriteIsReportedAndKeepsTheOldImageAndGroups) {
  ConfigSite site;
  auto cfg = [&](const char* origin) {
    site.write("kestro.cfg", "ADDRESS 2:250/1\nAREA FIDO.TEST t J " + site.home + "fidotest\n"
                             "GROUP fido\nMEMBERAREAS FIDO.*\nORIGIN \"" + std::string(origin) + "\"\nENDOFGROUP\n");
  };
  cfg("First origin");
  ASSERT_EQ(site.run(), 1);
  const std::string image = ktr_test::read_file(site.image_path());
  const std::string groups = ktr_test::read_file(site.path("kestrand.kso"));
  ASSERT_EQ(groups, std::string("First origin", 13));
  // The size of the next image, written once and put back.
  cfg("Second origin, longer");
  site.start();
  ASSERT_EQ(site.read(), 1);
  ASSERT_TRUE(WriteConfig());
  const size_t next = ktr_test::read_file(site.image_path()).size();
  ASSERT_TRUE(ktr_test::write_file(site.image_path(), image));
  ASSERT_TRUE(ktr_test::write_file(site.path("kestrand.kso"), groups));
  // Writes that stop anywhere, as on a full disk.
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{5000}, rlim_t{next - 1}}) {
    SCOPED_TRACE(limit);
    site.start();
    ASSERT_EQ(site.read(), 1);
    EXPECT_EQ(write_with_size_limit(limit), 0);
    EXPECT_EQ(ktr_test::read_file(site.image_path()), image);
    EXPECT_EQ(ktr_test::read_file(site.path("kestrand.kso")), groups);
    for (const auto& e : fs::directory_iterator(site.home))
      EXPECT_NE(e.path().extension(), ".tmp") << "scratch file left: " << e.path();
  }
  // The report names the image.
  site.start();
  ASSERT_EQ(site.read(), 1);
  EXPECT_EQ(write_with_size_limit(next - 1), 0);
  EXPECT_EQ(ktr_test::exit_status_under_file_size_limit(100, [] {
              ConfigSite::output().clear();
              WriteConfig();
              return ConfigSite::output().find("kestro.kso could not be written") != std::string::npos ? 0 : 1;
            }),
            0);
}

TEST(ConfigImage, AnImageFindsOnlyTheGroupItemsItWasWrittenWith) {
  ConfigSite site;
  site.write("kestro.cfg", "ADDRESS 2:250/1\nAREA FIDO.TEST t J " + site.home + "fidotest\n"
                           "GROUP fido\nMEMBERAREAS FIDO.*\nORIGIN \"First\"\nENDOFGROUP\n");
  ASSERT_EQ(site.run(), 1);
  ASSERT_EQ(site.run(), 0);
  // A crash between putting a new group file and its image into place
  // leaves the old image with other group items: not loaded.
  for (const std::string& other : {std::string("Other", 6), std::string("Firs", 5), std::string("First\0\0", 7)}) {
    ASSERT_TRUE(ktr_test::write_file(site.path("kestrand.kso"), other));
    EXPECT_EQ(site.run(), 1) << other;
  }
  EXPECT_EQ(site.run(), 0);
}

TEST(ConfigImage, APathTooLongForItsFieldIsReportedNeverStoredCut) {
  ConfigSite site;
  std::string deep = "d";
  while (deep.size() < 240) deep += "/dddddddddddddddddddd";
  fs::create_directories(site.home + deep);
  site.write(deep + "/more.cfg", "ORIGIN deep\n");
  site.write("kestro.cfg", "ADDRESS 2:250/1\nINCLUDE " + site.home + deep + "/more.cfg\n");
  ASSERT_EQ(site.run(), 1);
  EXPECT_FALSE(site.write_ok);
  EXPECT_NE(ConfigSite::output().find("could not be written"), std::string::npos) << ConfigSite::output();
  EXPECT_FALSE(fs::exists(site.image_path()));
}

}  // namespace

namespace {

// A site whose image holds something in every part: lists, groups, QWK
// conferences, a drive directory, areas of several kinds.
struct FullSite : ConfigSite {
  FullSite() {
    write("kestro.cfg",
          "ADDRESS 2:250/1\nAKA 21:1/151\nUSERNAME Ada Lovelace\nORIGIN \"Full site\"\nTAGLINE A tagline\n"
          "MAPDRIVELETTER F " + home + "fido\nMAPDRIVELETTER C d\n"
          "AREA NETMAIL Netmail FN " + home + "netmail\n"
          "AREADEF FIDO.TEST \"Tests\" A Echo Jam " + home + "fidotest . PVT\n"
          "AREASEP SEP.ONE \"--- separator ---\" A Echo\n"
          "AREADEF BOARD.ONE \"A board\" #2 Echo Hudson 12 .\n"
          "QWKCONF BBS1 CONF1 FIDO.TEST\nQWKBADECHO NETMAIL\n"
          "GROUP fido\nMEMBERAREAS FIDO.*\nORIGIN \"Group origin\"\nENDOFGROUP\n"
          "EDITCOMMENT trig comment text\n");
  }
};

struct Baseline {
  KestroCfg cfg;
  std::string edit, qwk;
};

Baseline baseline() { return Baseline{*CFG, edit_text(*EDIT), qwk_text(*QWK)}; }

// After an image was refused, nothing of it may be left anywhere.
void expect_untouched(const Baseline& b) {
  EXPECT_TRUE(*CFG == b.cfg);
  EXPECT_EQ(edit_text(*EDIT), b.edit);
  EXPECT_EQ(qwk_text(*QWK), b.qwk);
  EXPECT_EQ(AREAS.count(), 0u);
  EXPECT_EQ(GRP->group_count(), 0);
  EXPECT_TRUE(CfgDependencies().empty());
}

}  // namespace

TEST(ConfigImageDamage, ACutAtEveryOffsetIsRefusedAndLeavesNothing) {
  FullSite site;
  ASSERT_EQ(site.run(), 1);
  ASSERT_TRUE(site.write_ok) << ConfigSite::output();
  const std::string good = ktr_test::read_file(site.image_path());
  ASSERT_GT(AREAS.count(), 3u);
  ASSERT_FALSE(QWK->bbs().empty());
  site.start();
  const Baseline fresh = baseline();
  // From the longest cut to the shortest, the file cut shorter each time.
  for (size_t cut = good.size(); cut-- > 0;) {
    fs::resize_file(site.image_path(), cut);
    int force = 0;
    ASSERT_FALSE(LoadConfigImage(&force)) << "cut at " << cut;
    if (cut % 97 == 0 || cut + 1 == good.size()) expect_untouched(fresh);
  }
  // A byte too many is damage as well.
  ASSERT_TRUE(ktr_test::write_file(site.image_path(), good + '\0'));
  int force = 0;
  EXPECT_FALSE(LoadConfigImage(&force));
  expect_untouched(fresh);
  ASSERT_TRUE(ktr_test::write_file(site.image_path(), good));
  EXPECT_TRUE(LoadConfigImage(&force));
}

// The image with its last four bytes made the checksum of the rest.
std::string sealed(std::string image) {
  const uint32_t sum = ConfigImageChecksum(image.data(), image.size() - 4);
  for (int i = 0; i < 4; ++i) image[image.size() - 4 + i] = static_cast<char>(sum >> (8 * i));
  return image;
}

// Random damage of one to four bytes anywhere (the identity aside, which
// has its own rule) is never loaded: every such image is compiled over.
TEST(ConfigImageDamage, AnImageDamagedAnywhereIsNeverTaken) {
  FullSite site;
  ASSERT_EQ(site.run(), 1);
  const std::string good = ktr_test::read_file(site.image_path());
  site.start();
  const Baseline fresh = baseline();
  std::mt19937 random(37);
  int trials = 0;
  while (trials < 600) {
    std::string bad = good;
    const size_t bytes = 1 + random() % 4;
    const size_t at = kCfgIdDateBytes + kCfgIdTimeBytes + random() % (good.size() - bytes - kCfgIdDateBytes - kCfgIdTimeBytes);
    for (size_t i = 0; i < bytes; ++i) bad[at + i] = static_cast<char>(random());
    if (bad == good) continue;
    ++trials;
    ASSERT_TRUE(ktr_test::write_file(site.image_path(), bad));
    int force = 0;
    ASSERT_FALSE(LoadConfigImage(&force)) << bytes << " bytes at " << at;
    EXPECT_EQ(force, 0);
    if (trials % 50 == 0) expect_untouched(fresh);
  }
  ASSERT_TRUE(ktr_test::write_file(site.image_path(), good));
  int force = 0;
  EXPECT_TRUE(LoadConfigImage(&force));
}

// One changed letter of an area path or an external program in the image:
// the start compiles, and the area and the program are those of the
// configuration.
TEST(ConfigImageDamage, AChangedPathInTheImageCompilesAgain) {
  FullSite site;
  site.write("kestro.cfg", site.read_bytes_of("kestro.cfg") + "EXTPROGRAM 1 0 /bin/true\n");
  ASSERT_EQ(site.run(), 1);
  ASSERT_EQ(site.run(), 0);
  for (const std::string& text : {site.home + "fidotest", std::string("/bin/true")}) {
    std::string image = ktr_test::read_file(site.image_path());
    const size_t at = image.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    image[at + text.size() - 2] ^= 0x01;
    ASSERT_TRUE(ktr_test::write_file(site.image_path(), image));
    EXPECT_EQ(site.run(), 1) << text;
    ASSERT_NE(AREAS.area_by_echoid("FIDO.TEST"), nullptr);
    EXPECT_EQ(AREAS.area_by_echoid("FIDO.TEST")->driver->base_path(), site.home + "fidotest");
    EXPECT_EQ(site.run(), 0);
  }
}

// Where the counts and the texts of an image lie, read from the layout
// description and the image itself.
struct ImageMap {
  struct Field {
    std::string name;
    size_t offset, bytes;
  };
  std::vector<Field> counts;  // every uint32 count: dependencies, lists
  std::vector<Field> texts;   // every text field of the record
  size_t objects = 0;         // where the editor settings begin

  explicit ImageMap(const std::string& image) {
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(image[at])) |
             (static_cast<uint32_t>(static_cast<uint8_t>(image[at + 1])) << 8) |
             (static_cast<uint32_t>(static_cast<uint8_t>(image[at + 2])) << 16) |
             (static_cast<uint32_t>(static_cast<uint8_t>(image[at + 3])) << 24);
    };
    counts.push_back({"dependencies", kCfgHeaderBytes, 4});
    size_t offset = kCfgHeaderBytes + 4 + u32(kCfgHeaderBytes) * kDependencyBytes;
    const size_t record = offset;
    offset += kCfgHeaderBytes;
    std::map<std::string, uint32_t> count_of;
    std::istringstream layout(ImageLayoutDescription());
    std::string line;
    std::getline(layout, line);  // the "image ..." line
    size_t lists = record + kCfgRecordBytes;
    bool in_record = true;
    while (std::getline(layout, line)) {
      std::istringstream words(line);
      std::string name, kind;
      size_t bytes = 0;
      words >> name >> kind >> bytes;
      if (name == "list") {
        // "list <name> <declared bytes> <layout bytes> {...}"
        in_record = false;
        lists += count_of[kind] * bytes;
        continue;
      }
      if (name == "keys") {
        lists += count_of["key_bindings"] * 8 + count_of["key_macros"] * 262;
        continue;
      }
      if (name == "edit") break;
      if (!in_record) {
        lists += bytes;  // the name tables
        continue;
      }
      if (kind == "count") {
        counts.push_back({name, offset, 4});
        count_of[name] = u32(offset);
      }
      if (kind == "text") texts.push_back({name, offset, bytes});
      offset += bytes;
    }
    objects = lists;
  }
};

TEST(ConfigImageDamage, HugeCountsAndTextsWithoutTheirEndAreRefused) {
  FullSite site;
  ASSERT_EQ(site.run(), 1);
  const std::string good = ktr_test::read_file(site.image_path());
  const ImageMap map(good);
  ASSERT_GT(map.counts.size(), 20u);
  ASSERT_LT(map.objects, good.size());
  site.start();
  const Baseline fresh = baseline();
  // The checksum is made to fit, so that the damage reaches the readers.
  auto refused = [&](const std::string& bad) {
    EXPECT_TRUE(ktr_test::write_file(site.image_path(), sealed(bad)));
    int force = 0;
    return !LoadConfigImage(&force);
  };
  // Every count of the image at 2^32-1.
  for (const ImageMap::Field& c : map.counts) {
    std::string bad = good;
    bad.replace(c.offset, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_TRUE(refused(bad)) << c.name;
    expect_untouched(fresh);
  }
  // The objects keep their counts inside: 2^32-1 over every four bytes of
  // them. Whatever loads must be whole; whatever does not leaves nothing.
  for (size_t at = map.objects; at + 4 <= good.size(); ++at) {
    std::string bad = good;
    bad.replace(at, 4, "\xFF\xFF\xFF\xFF");
    if (!refused(bad))
      site.start();
    else if (at % 13 == 0)
      expect_untouched(fresh);
  }
  // Each text field of the record filled to its end without a NUL.
  for (const ImageMap::Field& t : map.texts) {
    std::string bad = good;
    bad.replace(t.offset, t.bytes, std::string(t.bytes, 'A'));
    EXPECT_TRUE(refused(bad)) << t.name;
  }
  EXPECT_GT(map.texts.size(), 80u);
  // Damage inside each object: a byte flipped in every one of them.
  for (size_t at = map.objects; at < good.size(); at += 7) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x80);
    if (!refused(bad)) site.start();
  }
  ASSERT_TRUE(ktr_test::write_file(site.image_path(), good));
  int force = 0;
  EXPECT_TRUE(LoadConfigImage(&force));
}

TEST(ConfigImage, TheImageOfAConfigurationTakesItsNameWithTheMadeUpExtension) {
  EXPECT_EQ(ConfigImageNameFor("/home/ada/fido/KESTRO.CFG"), "/home/ada/fido/KESTRO.kso");
  EXPECT_EQ(ConfigImageNameFor("/home/ada/fido/point.cfg"), "/home/ada/fido/point.kso");
  EXPECT_EQ(ConfigImageNameFor("/home/ada/fi.do/kestro"), "/home/ada/fi.do/kestro.kso");
  // An image of another case is found and replaced in place.
  ConfigSite site;
  site.write("kestro.cfg", "ADDRESS 2:250/1\n");
  site.write("KESTRO.KSO", "an old image");
  site.cfg->image_file = ConfigImageNameFor(site.home + "kestro.cfg");
  site.read();
  ASSERT_TRUE(WriteConfig());
  EXPECT_FALSE(fs::exists(site.path("kestro.kso")) && fs::exists(site.path("KESTRO.KSO")) &&
               !fs::equivalent(site.path("kestro.kso"), site.path("KESTRO.KSO")));
  EXPECT_NE(ktr_test::read_file(site.path("KESTRO.KSO")), "an old image");
}
