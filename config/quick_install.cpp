// Quick install: a starter configuration made from the programs found on
// the system and the answers of the user.
#include "config/quick_install.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/areafile_settings.h"
#include "config/cfg_paths.h"
#include "config/cfg_quote.h"
#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "msgbase/kmb_area.h"
#include "platform/file.h"
#include "platform/path_case.h"
#include "platform/raw_keys.h"

namespace {

constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyEnter = 0x1C0D;
constexpr uint16_t kKeyBackspace = 0x0E08;
constexpr int kAnswerMax = 77;

std::string main_cfg_path() { return CfgFullPath(CFG->cfg_file.c_str()); }

bool has_control(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c == 127) return true;
  return false;
}

bool has_blank(const std::string& s) { return s.find_first_of(" \t") != std::string::npos; }

// The value of an environment variable, or "" when it is unset or empty.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string with_separator(std::string dir) {
  if (dir.empty()) return dir;
  return add_backslash(dir);
}

// ---- detection --------------------------------------------------------------------------

enum class DirRule {
  kPlain,       // the variable's value is the directory
  kFirstWord,   // its value up to the first blank
  kDirOrFile,   // a directory as it is, anything else a file whose directory counts
};

struct Program {
  std::vector<const char*> vars;
  DirRule rule;
  // Marker files: any one of `any`, or else all of `all`.
  std::vector<const char*> any;
  std::vector<const char*> all;
  const char* line;  // %s: the directory
  const char* message;
};

// The search starts in AREAPATH and takes the last set variable of a row.
std::string search_dir(const Program& p) {
  std::string dir = CFG->area_path;
  for (const char* var : p.vars) {
    std::string v = env(var);
    if (v.empty()) continue;
    if (p.rule == DirRule::kFirstWord) v = v.substr(0, v.find(' '));
    if (p.rule == DirRule::kDirOrFile && !is_directory(v.c_str())) {
      // The file's drive and directory: "C:\\MAX\\MAX.PRM" gives "C:\\MAX\\",
      // "C:MAX.PRM" the drive alone, a bare name the current directory.
      const size_t cut = v.find_last_of("/\\");
      if (cut != std::string::npos)
        v = v.substr(0, cut + 1);
      else
        v = v.size() >= 2 && v[1] == ':' ? v.substr(0, 2) : std::string();
    }
    dir = with_separator(v);
  }
  return dir;
}

bool markers_found(const std::string& dir, const Program& p) {
  for (const char* m : p.any)
    if (file_exists(add_path(dir.c_str(), m).c_str())) return true;
  if (p.all.empty()) return false;
  for (const char* m : p.all)
    if (!file_exists(add_path(dir.c_str(), m).c_str())) return false;
  return true;
}

// Next free backup name of the configuration: <name>.BAK, then .B01 to .B99
// (the made-up extension in lower case, unless a file of another case is
// there, which makes the name taken).
std::string free_backup_name(const std::string& cfg) {
  const size_t slash = cfg.find_last_of('/');
  const size_t dot = cfg.find_last_of('.');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? cfg.substr(0, dot) : cfg;
  for (int i = 0; i < 100; ++i) {
    char ext[8];
    if (i == 0)
      std::snprintf(ext, sizeof ext, ".BAK");
    else
      std::snprintf(ext, sizeof ext, ".B%02d", i);
    const std::string name = base + platform::generated_name(ext);
    if (!file_exists(name.c_str())) return name;
  }
  return std::string();
}

}  // namespace

void InstallDetect(const char* install_dir) {
  const std::string cfg = main_cfg_path();
  const std::string given = install_dir ? install_dir : "";

  if (file_exists(cfg.c_str())) {
    // The user's own configuration is never deleted: it moves to the first
    // free backup name.
    const std::string backup = free_backup_name(cfg);
    if (backup.empty() || platform::rename_noreplace(native_path(cfg).c_str(), native_path(backup).c_str()) != 0) {
      CfgPrintf("\nWARNING: Existing %s could not be renamed; nothing was changed.", file_name_part(cfg.c_str()));
      CfgPrintf("\n");
      return;
    }
    CfgPrintf("\nWARNING: Existing %s renamed to %s!!!", file_name_part(cfg.c_str()), file_name_part(backup.c_str()));
  }

  CfgPrintf("\nPlease wait while Kestro is detecting your software.");
  // A name that appeared meanwhile, or a link planted under it, is never
  // written through.
  const int fd = platform::create_exclusive(native_path(cfg).c_str(), platform::perm_rw);
  if (fd < 0) {
    CfgPrintf("\n");
    return;
  }
  kfile out(fd);
  // Without a stream the write below fails and says so.
  (void)out.fdopen("w");
  std::string text;

  if (!given.empty()) {
    if (has_control(given)) {
      CfgPrintf("\nThe install directory holds a control character; it is not used.");
    } else {
      std::string dir = given;
      CFG->area_path = add_backslash(dir);
      text += "AREAPATH " + given + "\n";
    }
  }

  static const Program kPrograms[] = {
      {{"DBRIDGE", "DB"}, DirRule::kPlain, {"DBRIDGE.PRM"}, {}, "AREAFILE D'Bridge %s\n", "\nFound D'Bridge."},
      {{"DUTCHIE"}, DirRule::kPlain, {"DUTCHIE.ARE"}, {}, "AREAFILE Dutchie %s\n", "\nFound Dutchie."},
      {{"EZY"}, DirRule::kPlain, {"CONSTANT.EZY"}, {}, "AREAFILE Ezycom %s\n", "\nFound Ezycom."},
      {{"FASTECHO"}, DirRule::kPlain, {"FASTECHO.CFG"}, {}, "AREAFILE FastEcho %s\n", "\nFound FastEcho."},
      {{"FIDOPCB"}, DirRule::kPlain, {"FIDOPCB.CFG"}, {}, "AREAFILE FidoPCB %s\n", "\nFound FidoPCB."},
      {{"FMAIL"}, DirRule::kPlain, {"FMAIL.CFG"}, {}, "AREAFILE FMail %s\n", "\nFound FMail."},
      {{"FD"}, DirRule::kPlain, {"SETUP.FD"}, {"FD.SYS", "FD.EXE"}, "AREAFILE FrontDoor %s\n", "\nFound FrontDoor."},
      {{}, DirRule::kPlain, {"AREAFILE.FD"}, {}, "AREAFILE TosScan %s\n", "\nFound TosScan."},
      {{"GE"}, DirRule::kFirstWord, {"SETUP.GE"}, {}, "AREAFILE GEcho %s\n", "\nFound GEcho."},
      {{"IMAIL"}, DirRule::kPlain, {"IMAIL.CF"}, {}, "AREAFILE IMAIL %s\n", "\nFound IMAIL."},
      {{"IM"}, DirRule::kPlain, {"IM.EXE", "INTRECHO.EXE"}, {}, "AREAFILE InterMail %s\n",
       "\nFound InterMail and/or InterEcho."},
      {{"LORA", "LORABBS"}, DirRule::kPlain, {"SYSMSG.DAT"}, {}, "AREAFILE LoraBBS %s\n", "\nFound LoraBBS."},
      {{"MAXIMUS"}, DirRule::kDirOrFile, {"MAX.PRM"}, {}, "AREAFILE Maximus %s\n", "\nFound Maximus."},
      {{}, DirRule::kPlain, {"SQUISH.CFG"}, {}, "AREAFILE Squish %s\n", "\nFound Squish."},
      {{}, DirRule::kPlain, {"AREADESC.ME2"}, {}, "AREAFILE ME2 %sAREADESC.ME2 %sAREAS.BBS\n", "\nFound ME2."},
      {{"PCBOARD"}, DirRule::kPlain, {"PCBOARD.DAT"}, {}, "AREAFILE PCBoard %s\n", "\nFound PCBoard."},
      {{"POPCMDLINE"}, DirRule::kPlain, {"PORTAL.ARE"}, {}, "AREAFILE Portal %s\n", "\nFound Portal."},
      {{"RA"}, DirRule::kPlain, {"CONFIG.PRO"}, {}, "AREAFILE ProBoard %s\n", "\nFound ProBoard."},
      {{"QFRONT"}, DirRule::kPlain, {"QECHOS.DAT"}, {}, "AREAFILE QFront %s\n", "\nFound QFront."},
      {{"QUICKBBS", "QBBS"}, DirRule::kPlain, {"QUICKCFG.DAT", "CONFIG.BBS"}, {}, "AREAFILE QuickBBS %s\n",
       "\nFound QuickBBS."},
      {{"RAECHO"}, DirRule::kPlain, {"AREAS.RAE"}, {}, "AREAFILE RA-ECHO %s\n", "\nFound RA-ECHO."},
      {{"RA"}, DirRule::kPlain, {"CONFIG.RA"}, {}, "AREAFILE RemoteAccess %s\n", "\nFound RemoteAccess."},
      {{"SQUISH"}, DirRule::kPlain, {"SQUISH.CFG"}, {}, "AREAFILE Squish %s\n", "\nFound Squish."},
      {{"SUPERBBS", "SBBS"}, DirRule::kPlain, {"SCONFIG.BBS"}, {}, "AREAFILE SuperBBS %s\n", "\nFound SuperBBS."},
      {{}, DirRule::kPlain, {"TIMED.CFG"}, {}, "AREAFILE timEd %s\n", "\nFound timEd."},
      {{}, DirRule::kPlain, {"TMAIL.CFG"}, {}, "AREAFILE TMAIL %s\n", "\nFound TMAIL."},
      {{"WMAIL"}, DirRule::kPlain, {"WMAIL.PRM"}, {}, "AREAFILE WMail %s\n", "\nFound WMail."},
      {{"XM"}, DirRule::kPlain, {"XMAIL.CFG"}, {}, "AREAFILE XMail %s\n", "\nFound XMail."},
      {{}, DirRule::kPlain, {"AREAS.BBS"}, {}, "AREAFILE AreasBBS %sAREAS.BBS\n", "\nFound AREAS.BBS."},
  };
  constexpr size_t kFrontDoor = 6, kTosScan = 7, kMaximus = 12, kSquish = 13, kMe2 = 14, kSquishEnv = 22,
                   kAreasBbs = 28;
  int found_count = 0;
  bool found[sizeof kPrograms / sizeof kPrograms[0]] = {};
  std::string dirs[sizeof kPrograms / sizeof kPrograms[0]];
  for (size_t i = 0; i < sizeof kPrograms / sizeof kPrograms[0]; ++i) {
    const Program& p = kPrograms[i];
    if (i == kSquishEnv && found[kSquish]) continue;
    if (i == kAreasBbs && found[kMe2]) continue;
    std::string dir = i == kTosScan ? dirs[kFrontDoor] : i == kSquish ? dirs[kMaximus] : search_dir(p);
    dirs[i] = dir;
    if (!markers_found(dir, p)) continue;
    // Every AREAFILE line splits its words at blanks, and a control
    // character would end or split the line: such a directory cannot be
    // written into one.
    if (has_control(dir) || has_blank(dir)) {
      CfgPrintf("%s", p.message);
      CfgPrintf("\nIts directory holds a blank or a control character and cannot be written into an AREAFILE line; "
                "it is left out.");
      continue;
    }
    char line[600];
    std::snprintf(line, sizeof line, p.line, dir.c_str(), dir.c_str());
    text += line;
    CfgPrintf("%s", p.message);
    found[i] = true;
    ++found_count;
  }
  if (found_count == 0) CfgPrintf("\nSorry, could not find any supported software. Try another path.");
  if (out.fwrite(text.data(), 1, text.size()) != text.size() || out.fclose() != 0)
    CfgPrintf("\nThe new configuration file %s could not be written whole.", cfg.c_str());
  CfgPrintf("\n");
}

// ---- asking ----------------------------------------------------------------------------------

int InstallGetLine(const char* prompt, char* buffer, int max) {
  buffer[0] = '\0';
  CfgPrintf("\n%s\n> ", prompt ? prompt : "");
  std::fflush(stdout);
  if (!platform::raw_keys::begin()) return -1;
  std::string answer;
  int result = -1;
  platform::KeyEvent key;
  while (platform::raw_keys::read_key(key)) {
    const uint16_t k = key.raw;
    const uint8_t c = static_cast<uint8_t>(k & 0xFF);
    // Ctrl-C gives up like Esc: the terminal is given back either way.
    if (k == kKeyEsc || k == 0x0003) break;
    if (k == kKeyEnter) {
      result = answer.empty() ? 1 : 0;
      break;
    }
    // Backspace, from a terminal whose erase key sends 0x7F or ^H alike.
    if (k == kKeyBackspace || k == 0x0008) {
      if (!answer.empty()) {
        answer.pop_back();
        platform::raw_keys::write("\b \b");
      }
      continue;
    }
    // A control character would end or split the configuration line that
    // takes the answer: such keys are not taken.
    if (c < 32 || c == 127) continue;
    if (static_cast<int>(answer.size()) < max) {
      answer += static_cast<char>(c);
      platform::raw_keys::echo(c);
    }
  }
  platform::raw_keys::end();
  if (result < 0) {
    answer.clear();
  }
  std::memcpy(buffer, answer.data(), answer.size());
  buffer[answer.size()] = '\0';
  return result;
}

namespace {

// One question: the answer, or false when the user gave up. `ok` may
// refuse an answer with a reason, and then the question is asked again.
bool ask(const char* prompt, std::string& answer, const char* (*refuse)(const std::string&) = nullptr) {
  for (;;) {
    char buf[kAnswerMax + 1];
    if (InstallGetLine(prompt, buf, kAnswerMax) != 0) return false;
    answer = buf;
    const char* why = refuse ? refuse(answer) : nullptr;
    if (!why) return true;
    CfgPrintf("\n%s", why);
  }
}

const char* refuse_areafile_path(const std::string& s) {
  return has_blank(s) ? "AREAFILE lines split their words at blanks: please give a path without one." : nullptr;
}

}  // namespace

int InstallPrompt() {
  const std::string cfg = main_cfg_path();
  kfile out;
  // A configuration that cannot take the answers is no finished install:
  // start-up must not go on as if the user had been set up.
  auto not_written = [&cfg]() {
    CfgPrintf("\nThe configuration file %s could not be written.", cfg.c_str());
    return -1;
  };
  if (out.open_with_stream(cfg.c_str(), platform::open_wronly | platform::open_append | platform::open_nofollow, "a",
                           platform::share_deny_none) == -1)
    return not_written();
  // Each answer goes to the disk before the next question, so a write that
  // fails is found before the user answers anything more.
  auto append = [&out](const std::string& line) {
    return out.fwrite(line.data(), 1, line.size()) == line.size() && out.fflush() == 0;
  };

  std::string answer;
  if (CFG->usernames.empty()) {
    if (!ask("Please enter your name:", answer)) return -1;
    if (!append("USERNAME " + answer + "\n")) return not_written();
    CfgUsernameStr(answer.data());
  }
  if (CFG->aka.empty()) {
    if (!ask("Please enter your FidoNet address:", answer)) return -1;
    if (!append("ADDRESS " + answer + "\n")) return not_written();
    CfgAddressStr(answer.data());
  }
  if (AREAS.types_in_use == 0) {
    if (!ask("Please enter the path to your *.MSG netmail area:", answer)) return -1;
    if (!append("AREADEF NETMAIL \"Netmail\" 0 Net Opus " + ConfigWord(answer) + "\n")) return not_written();
    AreaDef def;
    def.set_echoid_always("NETMAIL");
    def.set_desc("Netmail");
    def.area_kind = AREA_NET;
    def.msgbase_type = MT_OPUS;
    def.set_path(answer.c_str());
    def.default_attr = CFG->attr_net;
    if (const AkaEntry* main = MainAka()) def.aka = main->addr;
    AREAS.add_area(def);
    if (!ask("Please enter the path *and* filename of your AREAS.BBS file:", answer, refuse_areafile_path)) return -1;
    if (!append("AREAFILE AreasBBS " + answer + "\n")) return not_written();
    if (AFILE) {
      FillAreafileSettings(*AFILE);
      std::string arg = answer;
      AFILE->dispatch(keyword_hash("AreasBBS"), arg.data());
    }
  }
  struct Base {
    uint32_t type;
    std::string* setting;
    const char* prompt;
    const char* keyword;
  };
  const Base bases[] = {
      {MT_HUDSON, &CFG->hudsonpath, "Please enter the path to your Hudson msgbase files:", "HUDSONPATH"},
      {MT_KESTBASE, &CFG->kestbasepath, "Please enter the path to your Kestbase msgbase files:", "KESTBASEPATH"},
      {MT_JAM, &CFG->jampath, "Please enter the path where NET/ECHOMAIL.JAM can be placed:", "JAMPATH"},
      {MT_PCBOARD, &CFG->pcboardpath, "Please enter the path to PCBoard:", "PCBOARDPATH"},
  };
  for (const Base& b : bases) {
    if (!(AREAS.types_in_use & b.type) || !b.setting->empty()) continue;
    if (!ask(b.prompt, answer)) return -1;
    if (!append(std::string(b.keyword) + " " + answer + "\n")) return not_written();
    std::string dir = answer;
    *b.setting = add_backslash(dir);
  }
  if (out.fclose() != 0) return not_written();
  return 0;
}
