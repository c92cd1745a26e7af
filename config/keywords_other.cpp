// The handlers of the keywords beyond A that the compiler itself needs
// (paths and settings that the area definitions and the importers read,
// groups, origins, user names, the default lists), and the handler that
// keeps the argument of every keyword whose setting is not built yet.
#include <cstring>
#include <string>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/kestro_cfg.h"
#include "foundation/util/crc.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"

// Turns the argument of one keyword, held in the global KeywordArg, into fields and lists of CFG
// or into items of a group in GRP. CfgGroup opens a group and CfgEndGroup closes it; in between,
// CfgOrigin and CfgUsername add to the group instead of the global lists. CfgFinishGroups belongs
// after the last group, because it completes GRP and closes the file attached to it. The Str
// wrappers put their caller's text in KeywordArg and run the same handler, which is how
// CfgDefaultLists enters the built-in entries.
Grp* GRP = nullptr;
// GRP is handed a pointer to this object in CfgGroup, so it must stay in place until
// CfgFinishGroups detaches it.
kfile GroupFile;

namespace {

bool g_in_group = false;
// Counts the group lines seen, also when GRP is null and nothing is stored for them.
int g_group_count = 0;

// The name with its extension replaced by ".KSO".
std::string image_name_of(const std::string& name) {
  // A dot counts only behind the last separator, so "help.cfg" gives "help.KSO" while "a.b/help"
  // gives "a.b/help.KSO". The colon is a separator too, for names that start with a drive letter.
  const size_t slash = name.find_last_of("/\\:");
  const size_t dot = name.find_last_of('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
  return base + ".KSO";
}

}  // namespace

bool CfgInGroup() { return g_in_group; }
int CfgGroupCount() { return g_group_count; }
void CfgSetGroupCount(int count) { g_group_count = count; }
// Clears only the two state variables; GRP and GroupFile stay as they are.
void CfgResetGroupState() {
  g_in_group = false;
  g_group_count = 0;
}

// The order matters: prepare() runs while the file is still attached, and the file is detached
// before it is closed, so GRP never keeps a pointer to a closed file.
void CfgFinishGroups() {
  if (GRP) {
    GRP->prepare();
    GRP->set_file(nullptr);
  }
  if (GroupFile.isopen()) GroupFile.fclose();
  g_in_group = false;
}

void CfgNothing() {}

void CfgRecordArgument() {
  // A null argument is stored as an empty text, since a std::string must not be built from a null
  // pointer.
  CFG->recorded.push_back(RecordedArgument{CurrentKeywordHash, KeywordArg ? KeywordArg : ""});
}

// ---- groups -------------------------------------------------------------------------

void CfgGroup() {
  char* name;
  char* rest = KeywordArg;
  get_token(name, rest);
  if (GRP) {
    // The first group opens the file and later groups share it. The name comes from
    // CFG->rand_image, so that setting has to be in place before the first group line.
    if (!GroupFile.isopen()) {
      const std::string image = CfgFullPath(CFG->rand_image.c_str());
      if (GroupFile.fopen(image.c_str(), "wb", CFG->share_mode)) GRP->set_file(&GroupFile);
    }
    GRP->add_group(name);
  }
  // Set even without GRP, so that the origins and user names of the group are dropped and do not
  // end up in the global lists.
  g_in_group = true;
  ++g_group_count;
}

void CfgMember() {
  if (!g_in_group || !GRP) return;
  for (const std::string& p : CfgListPieces(KeywordArg)) GRP->add_member(p.c_str());
}

void CfgEndGroup() { g_in_group = false; }

// ---- paths and driver settings ------------------------------------------------------

void CfgGlobalHome() { CFG->home_dir = CfgDirectory(KeywordArg); }
void CfgHudsonPath() { CFG->hudsonpath = CfgDirectory(KeywordArg); }
void CfgJamPath() { CFG->jampath = CfgDirectory(KeywordArg); }
void CfgKestbasePath() { CFG->kestbasepath = CfgDirectory(KeywordArg); }
void CfgPcboardPath() { CFG->pcboardpath = CfgDirectory(KeywordArg); }
void CfgSquishPath() { CFG->squish_path = CfgDirectory(KeywordArg); }
void CfgEzycomPath() { CFG->ezycom_msgpath = CfgDirectory(KeywordArg); }
void CfgEzycomUserPath() { CFG->ezycom_userpath = CfgDirectory(KeywordArg); }
void CfgFidoLastread() { CFG->lastread_name = CfgText(KeywordArg, kPathLen, false); }
// "FTS" anywhere in the argument selects 32; all other arguments select 16.
void CfgFidoMsgType() { CFG->fidomsgtype = CfgContainsNoCase(KeywordArg, "FTS") ? 32 : 16; }
void CfgRaUserFile() { CFG->hudson_userkind = CfgYesNo(KeywordArg) ? 2 : 1; }
void CfgSquishUser() { CFG->squish_user = CfgNumber(KeywordArg); }
void CfgSoupNewsrc() { CFG->soup_newsrc = CfgText(KeywordArg, kPathLen, false); }
void CfgSoupEmailArea() { CFG->soup_email_area = CfgUpperText(KeywordArg, kEchoIdLen); }

void CfgShareMode() {
  const int n = CfgNumber(KeywordArg);
  // A number other than 0 is taken as it stands. Otherwise the argument is read as yes or no: yes
  // gives 64, no gives 0.
  CFG->share_mode = n != 0 ? n : (CfgYesNo(KeywordArg) ? 64 : 0);
}

// A drive letter of area paths maps to another letter, or (on Linux) to a
// directory that takes the place of letter and colon. Paths are never
// upper-cased, only the letters.
void CfgMapDrive() {
  char* p = strskipws(KeywordArg);
  char from = p[0];
  if (from >= 'a' && from <= 'z') from = static_cast<char>(from - 32);
  // An empty argument ends here as well, because its first character is the terminator.
  if (from < 'A' || from > 'Z') return;
  p = strskipws(strskiptows(p));
  // A later line for a letter replaces what an earlier one set, in both
  // maps: the letter map of the configuration and the one every open goes
  // through.
  if (*p == '/') {
    // For "c: /mnt/fido" the letter is 'C' and the target "/mnt/fido". The letter map is set back
    // to C itself, so a letter from an earlier line is not applied on top of the directory.
    std::string target = p;
    strtrim(target);
    CFG->drive_map[static_cast<unsigned char>(from)] = static_cast<uint8_t>(from);
    set_drive_map(from, target);
    return;
  }
  char to = p[0];
  if (to >= 'a' && to <= 'z') to = static_cast<char>(to - 32);
  if (to < 'A' || to > 'Z') return;
  CFG->drive_map[static_cast<unsigned char>(from)] = static_cast<uint8_t>(to);
  // "C D" hands over the target "D". A letter mapped to itself hands over an empty target, as
  // there is nothing to replace.
  set_drive_map(from, to != from ? std::string(1, to) : std::string());
}

// ---- old names of the satellite files -------------------------------------------------

void CfgLegacyHelpFile() {
  CFG->help_source = CfgText(KeywordArg, kPathLen, false);
  CFG->help_image = image_name_of(CFG->help_source);
}
void CfgLegacyKeyFile() { CFG->key_file = CfgText(KeywordArg, kPathLen, false); }
void CfgLegacyLanguageFile() {
  CFG->lang_source = CfgText(KeywordArg, kPathLen, false);
  CFG->lang_image = image_name_of(CFG->lang_source);
}
void CfgLegacyRandomFile() {
  CFG->rand_source = CfgText(KeywordArg, kPathLen, false);
  // CfgGroup writes its groups to the file of this name, so a change after the first group has
  // opened the file does not move it.
  CFG->rand_image = image_name_of(CFG->rand_source);
}
void CfgLegacyXlatFile() { CFG->xlat_image = image_name_of(CfgText(KeywordArg, kPathLen, false)); }

// ---- lists -------------------------------------------------------------------------

void CfgFileExt() {
  for (std::string& piece : CfgListPieces(KeywordArg)) {
    for (const std::string& e : CFG->file_exts)
      if (CfgEqualNoCase(e.c_str(), piece.c_str())) return;
    // The four characters include the dot, so ".JPEG" is stored as ".JPE".
    if (piece.size() > 4) piece.resize(4);
    CFG->file_exts.push_back(std::move(piece));
  }
}

void CfgRobotName() {
  for (std::string& piece : CfgListPieces(KeywordArg)) {
    for (const std::string& e : CFG->robot_names)
      if (CfgEqualNoCase(e.c_str(), piece.c_str())) return;
    if (piece.size() > 35) piece.resize(35);
    CFG->robot_names.push_back(std::move(piece));
  }
}

void CfgOrigin() {
  if (strisblank(KeywordArg)) return;
  // The text is limited to 63 characters. In a group the item length is one more than the text, to
  // store the terminator with it.
  const std::string v = CfgText(KeywordArg, 63, true);
  if (g_in_group) {
    if (GRP) GRP->add_item(GRP_ORIGIN, v.c_str(), static_cast<uint32_t>(v.size() + 1));
    return;
  }
  CFG->origins.push_back(v);
}

// Accepts "Name, address" and "Name address". Without an address the entry keeps FTN_ANY in its
// address; with one, parsing starts from the main AKA if there is one.
void CfgUsername() {
  std::string text = CfgText(KeywordArg, 255, true);
  if (strisblank(text.c_str())) return;
  if (g_in_group) {
    if (GRP) GRP->add_item(GRP_USERNAME, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    return;
  }
  std::string addr_text;
  // The last comma is the divider, so a name may itself contain commas.
  const size_t comma = text.rfind(',');
  if (comma != std::string::npos) {
    // With only blanks behind the comma the start becomes text.size(), for which substr returns an
    // empty string; npos would make it throw.
    addr_text = text.substr(text.find_first_not_of(' ', comma + 1) == std::string::npos
                                ? text.size()
                                : text.find_first_not_of(' ', comma + 1));
    text.resize(comma);
  } else if (const size_t blank = text.rfind(' '); blank != std::string::npos) {
    // Tried on its own: only a word that gives a net of its own is an address.
    ftn_addr probe{};
    probe.parse(text.c_str() + blank + 1);
    if (probe.net != 0) {
      addr_text = text.substr(blank + 1);
      text.resize(blank);
    }
  }
  UserNameEntry e;
  e.addr.set_all(FTN_ANY);
  if (!addr_text.empty()) {
    if (const AkaEntry* main = MainAka()) e.addr = main->addr;
    e.addr.parse(addr_text.c_str());
  }
  strtrim(text);
  strltrim(text);
  // Names are cut to 35 characters before they are compared, so two that differ only beyond that
  // count as one, and the first entry stays.
  e.name = CfgText(text.c_str(), 35, false);
  for (const UserNameEntry& u : CFG->usernames)
    if (CfgEqualNoCase(u.name.c_str(), e.name.c_str())) return;
  CFG->usernames.push_back(std::move(e));
}

// ---- events -----------------------------------------------------------------------

void CfgEvent() {
  char* token;
  char* rest = KeywordArg;
  // The CRC of the event name is the key. A second line for an event changes the existing entry,
  // which lets a later line replace a default.
  const uint16_t key = get_token_crc(token, rest);
  EventEntry* entry = nullptr;
  for (EventEntry& e : CFG->events)
    if (e.key == key) entry = &e;
  if (!entry) {
    CFG->events.push_back(EventEntry{});
    // The address is taken after push_back, because growing the vector can move its entries.
    entry = &CFG->events.back();
    entry->key = key;
  }
  char* word;
  get_token(word, rest);
  if (!CfgEqualNoCase(word, "PLAY")) return;
  entry->action = 1;
  std::string sound = CfgText(rest, kPathLen, true);
  entry->sound_name = sound;
  // A dot marks a file name: "ding.wav" gives kind 2. A text without a dot is looked up as a
  // built-in tune, kind 1.
  if (sound.find('.') != std::string::npos) {
    entry->sound_kind = 2;
    entry->tune = 0;
    return;
  }
  static const char* const kTunes[] = {"TheEnd", "GotIt", "TooBad", "ToYou", "SOS", "SayBiBi"};
  entry->sound_kind = 1;
  // Stays 0xFFFF when no name matches. Otherwise the tune is the position in kTunes, so "GotIt"
  // gives 1 and reordering the table would change the stored numbers.
  entry->tune = 0xFFFF;
  for (uint32_t i = 0; i < 6; ++i)
    if (CfgEqualNoCase(sound.c_str(), kTunes[i])) entry->tune = i;
}

// ---- wrappers and default lists --------------------------------------------------------

void CfgEventStr(char* text) {
  // KeywordArg is not restored afterwards and still points at the caller's text, so it has to be
  // set again before another handler reads it. The same holds for the wrappers below.
  KeywordArg = text;
  CfgEvent();
}
void CfgFileExtStr(char* text) {
  KeywordArg = text;
  CfgFileExt();
}
void CfgOriginStr(char* text) {
  KeywordArg = text;
  CfgOrigin();
}
void CfgRobotNameStr(char* text) {
  KeywordArg = text;
  CfgRobotName();
}
void CfgUsernameStr(char* text) {
  KeywordArg = text;
  CfgUsername();
}

void CfgDefaultLists() {
  static const char* const kRobots[] = {"AreaFix", "AreaMgr", "FileFix", "AreaLink", "AllFix", "Raid", "GEcho"};
  static const char* const kExts[] = {".ARC", ".ARJ", ".EXE", ".LHA", ".LZH", ".PAK", ".RUN", ".SDA", ".SDN",
                                      ".ZIP", ".ZOO", ".DOC", ".TXT", ".GIF", ".RAR", ".PNG", ".JPG"};
  static const char* const kEvents[] = {
      "Attention PLAY ToYou", "EditComment PLAY ToYou", "EndOfMsgs PLAY TheEnd", "JobDone PLAY GotIt",
      "JobFailed PLAY TooBad", "MsgIsLocal PLAY ToYou", "MsgToYou PLAY ToYou", "SayBiBi PLAY SayBiBi",
      "SearchFailed PLAY TooBad", "SearchSuccess PLAY GotIt"};
  // The wrappers take a writable char*, so each literal is copied here first. A new entry must fit
  // in 64 bytes with its terminator.
  char buf[64];
  for (const char* r : kRobots) CfgRobotNameStr(strxcpy(buf, r, sizeof buf));
  for (const char* e : kExts) CfgFileExtStr(strxcpy(buf, e, sizeof buf));
  for (const char* e : kEvents) CfgEventStr(strxcpy(buf, e, sizeof buf));
}
