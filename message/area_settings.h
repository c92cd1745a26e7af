// AreaSettings: what an open area takes from the configuration and from its
// group (own address, user name, origin, tagline, character sets, view and
// lister options), and the resolve that lays the group over the defaults.
#pragma once

#include <cstdint>
#include <string>

#include "config/kestro_cfg.h"
#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"

class Area;

// The settings of one open area, owned by its Area from AreaOpen (or the
// first AreaResolveSettings) to AreaClose; Area::work points at it. Texts
// keep at most the number of characters their comment gives.
struct AreaSettings {
  AkaEntry aka;               // the area's own address entry
  int32_t bestaka = 0;        // answer from the own address that fits the destination best
  Attr attributes;            // attributes of new messages
  int32_t areakludge = 0;     // copies get an AREA line naming the source area
  int32_t copydirect = 0;
  std::string copyarea;       // 80
  int32_t frqdirect = 0;
  std::string frqarea;        // 80
  int32_t fwddirect = 0;
  std::string fwdarea;        // 80
  int32_t tearorigin = 0;     // bits: 1 tearline, 2 origin line
  int32_t addlf = 0;
  int32_t namecase = 0;
  int32_t asktemplate = 0;
  std::string gif;            // 8
  std::string inetaddr;       // 127
  UserNameEntry inetgate;
  int32_t inetmsgid = 0;
  int32_t rfcplain = 0;       // RFC headers without ^A; also: a body's header block is read
  std::string language;       // 259
  int32_t listdate = 1;
  int32_t listheaders = 1;
  int32_t listfirst = 0;
  int32_t listheader = 0;
  int32_t listnoto = 0;
  std::string originprefix;   // 19
  std::string organization;   // 127
  std::string origin;         // 63
  std::string quotebuf;       // 259
  std::string quotechars;     // 10
  std::string quotestring;    // 9
  int32_t quotewrap = 1;      // wrapped quote lines get their prefix again
  SoundAction play;
  std::string tagline;        // 75
  char tagchar = '.';
  std::string spare_file;     // 259: filled, never read
  int32_t tagon = 1;          // taglines are added; also: a read message's tagline is kept
  std::string tearline;       // 76
  std::string template_file;  // 259
  int32_t templatebydest = 0;
  int32_t fwdkludges = 0;     // 0 no, 1 yes, 2 ask
  std::string username;       // 35
  ftn_addr useraddr;
  std::string defaultto;      // 127
  std::string xlatexport;     // 16
  std::string xlatimport;     // 16
  std::string importpath;     // 259
  std::string outputfile;     // 259
  std::string searchfor;      // 63
  int32_t twitmode = 2;
  int32_t viewhidden = 0;
  int32_t viewkludge = 0;
  int32_t viewquote = 1;
};

// Which entry of each configured list is in use (the pick lists move them;
// the area list sets the origin from the area's definition). Entries past
// the end of their list count as none.
struct SettingsListChoice {
  int32_t origin = 0;
  int32_t tagline = 0;
  int32_t template_file = 0;
  int32_t username = 0;
  int32_t gif = 0;
};
extern SettingsListChoice SettingsChoice;

// The settings record of `area`, null while the area is not open.
AreaSettings* SettingsOf(const Area& area);

// The settings of the current area (AA), or, while there is none or it is
// not open, a record of the configuration's defaults (kept up to date with
// CFG at each call). Never null while CFG is set; the reference stays valid
// until the area is closed or the next call.
const AreaSettings& CurrentSettings();

// Fills `s` from the configuration for `area` (null: an area of no kind with
// the main address). The own address is the configured entry equal to the
// area's address, or the main address when the area's is none of them.
void FillDefaultSettings(AreaSettings& s, const Area* area);

// Area::default_settings: fills the area's record from the configuration,
// creating it when the area has none.
void AreaDefaultSettings(Area& area);

// Modes of AreaResolveSettings: 0 entering, refreshing, copying and packet
// runs; posting passes its own (103, 109, 111, 112, 256, 512). In the modes
// of replies and new messages a user name item may carry an address.
inline constexpr int RESOLVE_PLAIN = 0;

// Area::resolve_settings: creates and fills the record when the area has
// none, then lays the items of the area's group over it (a text item that
// begins with "@" takes a random line of the file it names), and last gives
// the area's recipient from the mailing-list entry of its echo id. The view
// items are taken only in mode 0.
void AreaResolveSettings(Area& area, int mode);
