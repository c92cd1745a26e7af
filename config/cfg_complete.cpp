/*
 * Turns the settings as read into the ones the program works with, changing CFG in place. Empty
 * directories are filled first, because the file names are then made full against some of them.
 * Environment references are replaced after that, and the EXPORTLIST check comes last so that it
 * compares final paths. Problems are printed and counted in CfgErrorCount, and the work goes on
 * with the next setting.
 */
#include "config/cfg_complete.h"

#include <cstdlib>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "foundation/util/paths.h"
#include "platform/path_case.h"

namespace {

void fill_empty(std::string& setting, const std::string& value) {
  if (setting.empty()) setting = value;
}

// Makes a configured file name a full path against `base`. A name whose
// full path would not fit the field it is stored in is reported and left as
// written, never cut into the name of another file.
void make_full(std::string& name, const std::string& base, const char* what) {
  // An empty name means the file is not configured; joining it to the base would turn it into a
  // directory path.
  if (name.empty()) return;
  std::string full = CfgFullPathIn(base, name.c_str());
  // A path of exactly kPathLen characters is still accepted.
  if (full.size() > kPathLen) {
    CfgPrintf("\n\376 The full path of the %s \"%s\" is longer than %zu characters; it is left as written.", what,
              name.c_str(), kPathLen);
    ++CfgErrorCount;
    return;
  }
  name = std::move(full);
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  return platform::same_name_ignoring_case(a, b);
}

}  // namespace

std::string CfgOwnFileName(const std::string& configured, const char* default_name) {
  return same_ignoring_case(configured, default_name) ? platform::generated_name(configured) : configured;
}

void CompleteCfgSettings() {
  KestroCfg& c = *CFG;
  const std::string home = c.home_dir;

  fill_empty(c.spare_path, home);
  // Takes the value just settled above, so a configured spare_path carries over and the home
  // directory is used only when both are empty.
  fill_empty(c.spare_path_two, c.spare_path);
  fill_empty(c.area_path, home);
  fill_empty(c.incoming_files, home);
  fill_empty(c.sound_path, home);
  fill_empty(c.random_text_path, home);
  fill_empty(c.template_path, home);

  // The Squish user file: MAXIMUS names the system directory when it is
  // one; without MAXIMUS, SQUISH names it; else the tosser's directory.
  if (c.squish_path.empty()) {
    // SQUISH is looked at only when MAXIMUS is unset. A MAXIMUS value that is not a directory
    // leaves squish_path empty here.
    const char* maximus = std::getenv("MAXIMUS");
    if (maximus) {
      std::string dir = maximus;
      if (is_directory(dir.c_str())) c.squish_path = add_backslash(dir);
    } else if (const char* squish = std::getenv("SQUISH")) {
      std::string dir = squish;
      c.squish_path = add_backslash(dir);
    } else {
      // area_path was filled above, so this falls back to the home directory when no area path was
      // configured.
      c.squish_path = c.area_path;
    }
  }

  // The order carries the defaults along: with only hudsonpath configured, the Hudson list,
  // Kestbase and JAM directories all follow it. Kestbase must be settled before its list path,
  // which copies it.
  fill_empty(c.hudsonpath, home);
  fill_empty(c.hudson_list_path, c.hudsonpath);
  fill_empty(c.kestbasepath, c.hudsonpath);
  fill_empty(c.kestbase_list_path, c.kestbasepath);
  fill_empty(c.jampath, c.hudsonpath);

  // The built-in names are matched as bare names, so this must come before make_full puts a
  // directory in front of them.
  c.image_file = CfgOwnFileName(c.image_file, "KESTRO.KSO");
  c.help_image = CfgOwnFileName(c.help_image, "KESTHELP.KSO");
  c.lang_image = CfgOwnFileName(c.lang_image, "KESTLANG.KSO");
  c.rand_image = CfgOwnFileName(c.rand_image, "KESTRAND.KSO");
  c.xlat_image = CfgOwnFileName(c.xlat_image, kDefaultXlatImage);
  // Points at the setting itself, so make_full changes CFG directly; the text only names the file
  // in a message.
  struct Named {
    std::string* name;
    const char* what;
  };
  const Named files[] = {
      {&c.cfg_file, "configuration file"},   {&c.help_source, "help source"},
      {&c.key_file, "key file"},             {&c.lang_source, "language file"},
      {&c.rand_source, "random-system file"}, {&c.image_file, "compiled configuration"},
      {&c.help_image, "help file"},          {&c.lang_image, "compiled language file"},
      {&c.rand_image, "random-system image"}, {&c.xlat_image, "translation image"},
      {&c.receipt_text_file, "receipt text"}, {&c.log_file, "log file"},
      {&c.output_file, "output file"},       {&c.import_file, "import file"},
      {&c.soup_tosslog, "SOUP tossed list"},
  };
  for (const Named& f : files) make_full(*f.name, home, f.what);
  // User list and templates have base directories of their own, so they stay out of the table
  // above, which resolves against home.
  make_full(c.user_list_file, c.nodelist_path, "user list");
  for (TemplateEntry& t : c.templates) make_full(t.file, c.template_path, "template");

  // The tosser's semaphores lie with its lists; the program's own beside
  // the configuration.
  for (int k = 0; k < SEM_COUNT; ++k) {
    const bool tosser = k == SEM_NETSCAN || k == SEM_ECHOSCAN || k == SEM_EXPORTLIST || k == SEM_IMPORTLIST;
    make_full(c.semaphores[k], tosser ? c.area_path : home, "semaphore");
  }

  // Expansion can lengthen a path that passed the earlier check, so the length is tested again. It
  // works on a copy, and a result that is too long leaves the setting untouched while the loop
  // goes on to the next one.
  for (std::string* s : {&c.jampath, &c.semaphores[SEM_IMPORTLIST], &c.semaphores[SEM_EXPORTLIST],
                         &c.semaphores[SEM_ECHOSCAN], &c.semaphores[SEM_NETSCAN]}) {
    std::string expanded = *s;
    expand_env_vars(expanded);
    if (expanded.size() > kPathLen) {
      CfgPrintf("\n\376 \"%s\" is longer than %zu characters with its environment variables; it is left as written.",
                s->c_str(), kPathLen);
      ++CfgErrorCount;
      continue;
    }
    *s = std::move(expanded);
  }

  const std::string echomail = add_path(c.jampath.c_str(), "ECHOMAIL.JAM");
  const std::string& exportlist = c.semaphores[SEM_EXPORTLIST];
  // Both sides go through native_path and are compared without regard to case, so a different
  // spelling of the same path is still caught. The semaphore setting itself is not changed.
  if (!exportlist.empty() && same_ignoring_case(native_path(exportlist), native_path(echomail))) {
    CfgPrintf("\n\376 Warning: SEMAPHORE EXPORTLIST must not be the same as ECHOMAIL.JAM!");
    CfgBeep();
    ++CfgErrorCount;
  }
}
