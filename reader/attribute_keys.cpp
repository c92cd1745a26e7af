/*
 * Switches message attributes from hot keys and keeps the header line and a key-list window in
 * step. Installing swaps the keyboard layer's hot-key list for one built from a table and notes
 * the message to edit; a key read then runs a shared handler, which changes that message and
 * repaints its attribute text. File-level state holds the current message, a stack of what earlier
 * installs replaced, and the window. Installs and removals must therefore pair up in last-in,
 * first-out order.
 */
#include "reader/attribute_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/win_frame.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/attr.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "message/side_files.h"
#include "reader/msg_header_view.h"

namespace {

constexpr int32_t kHelpAttributes = 1004;
constexpr kkey kAltF1 = 0x6800;
constexpr kkey kAltZ = 0x2C00;
constexpr kkey kAltS = 0x1F00;
constexpr kkey kAltA = 0x1E00;
constexpr kkey kAlt4 = 0x7B00;

// One attribute key: the bit it switches (in word 0 unless `second`) and
// the bits of word 0 that switching it on clears.
struct AttrKey {
  kkey key;
  uint32_t bit;
  bool second;
  uint32_t clears;
};

// Clearing works only in the direction a row states, so a pair that excludes each other needs an
// entry in both rows, as ATTR_CRA and ATTR_HLD have. ATTR_LOC clears ATTR_TRS, but switching
// ATTR_TRS on leaves ATTR_LOC alone.
constexpr AttrKey kKeys[] = {
    {0x1900, ATTR_PVT, false, 0},
    {0x2E00, ATTR_CRA, false, ATTR_HLD},
    {0x1300, ATTR_RCV, false, 0},
    {kAltS, ATTR_SNT, false, 0},
    {kAltA, ATTR_ATT, false, ATTR_FRQ | ATTR_URQ},
    {0x2400, ATTR_TRS, false, 0},
    {0x1800, ATTR_ORP, false, 0},
    {0x2500, ATTR_KS, false, ATTR_AS},
    {0x1100, ATTR_LOC, false, ATTR_TRS},
    {0x2300, ATTR_HLD, false, ATTR_CRA},
    {0x7800, ATTR_RSV, false, 0},
    {0x2100, ATTR_FRQ, false, ATTR_ATT | ATTR_URQ},
    {0x3200, ATTR_RRQ, false, 0},
    {0x3100, ATTR_RRC, false, 0},
    {0x1000, ATTR_ARQ, false, 0},
    {0x1600, ATTR_URQ, false, ATTR_ATT | ATTR_FRQ},
    {0x7900, ATTR_GRP, false, 0},
    {0x1700, ATTR_IMM, false, 0},
    {0x2000, ATTR_DIR, false, ATTR_ZON | ATTR_HUB},
    {0x1400, ATTR_TFS, false, ATTR_KFS},
    {0x1200, ATTR_KFS, false, ATTR_TFS},
    {0x2600, ATTR_LOK, false, 0},
    {0x3000, ATTR_AS, false, ATTR_KS},
    {0x2200, ATTR_ZON, false, ATTR_DIR | ATTR_HUB},
    {0x2F00, ATTR_HUB, false, ATTR_DIR | ATTR_ZON},
    {0x2D00, ATTR_XMA, false, 0},
    {0x1500, ATTR_CFM, false, 0},
    {kAlt4, ATTR1_SCN, true, 0},
};

const AttrKey* find_key(kkey key) {
  for (const AttrKey& k : kKeys)
    if (k.key == key) return &k;
  return nullptr;
}

// The message of the newest install, and what each install set aside.
struct Install {
  kbd_hotkey* set_aside;
  // The message that was being edited before this install, not the one it brings in; null for the
  // outermost.
  ReaderMsg* msg;
};
std::vector<Install> g_installs;
ReaderMsg* g_msg = nullptr;

kwindow g_attr_window;
// Handle of the window that was active before the attribute window opened; 0 when there is none to
// go back to.
int32_t g_attr_window_return = 0;

// The header view's attribute column: where its number line puts the
// attributes (the name field's width plus eight, 44 by default).
int32_t attr_column() {
  // A negative setting counts back from the right edge: with a width of 80, -36 gives 44. Name
  // column 8 and address column 44 then give 44 - 8 + 8 = 44.
  const int32_t w = header_view.width;
  auto column = [w](int32_t v) { return v < 0 ? std::max(w + v, 0) : v; };
  const int32_t name = column(CFG ? CFG->header_name_column : 8);
  const int32_t addr = column(CFG ? CFG->header_addr_column : 44);
  return std::max(addr - name + 8, 0);
}

// All table keys and Alt-Z share this handler, which learns the pressed key from the keyboard
// layer's running hot key.
void attr_key_handler() {
  if (!g_msg || !kkbd.running_hotkey) return;
  if (ToggleAttrKey(*g_msg, kkbd.running_hotkey->key)) PaintAttrLine(*g_msg);
}

void attr_window_handler() { AttrWindow(-1); }

void install_keys() {
  for (const AttrKey& k : kKeys) kbd_set_hotkey(k.key, attr_key_handler, 0);
  kbd_set_hotkey(kAltZ, attr_key_handler, 0);
  kbd_set_hotkey(kAltF1, attr_window_handler, 0);
  // The set-aside list held the help key; help stays at hand.
  if (kwin.help_def && help_block.hot_key) kbd_set_hotkey(help_block.hot_key, help_key_handler, 0);
}

}  // namespace

bool ToggleAttrKey(ReaderMsg& msg, kkey key) {
  uint32_t* w = msg.attr.word;
  // Alt-Z has no row in the table, so it must be handled before the lookup.
  if (key == kAltZ) {
    w[0] = w[1] = 0;
    return true;
  }
  const AttrKey* k = find_key(key);
  if (!k) return false;
  uint32_t& word = w[k->second ? 1 : 0];
  word ^= k->bit;
  const bool on = (word & k->bit) != 0;
  // The merge comes before the clearing below, so a request bit that the configured attributes
  // bring in is dropped again.
  if (on && key == kAltA && CFG) attr_merge(msg.attr, CFG->attr_attach);
  // The cleared bits are in word 0 even when the key's own bit is in word 1.
  if (on) w[0] &= ~k->clears;
  if (key == kAltS) {
    if (on) {
      w[0] &= ~ATTR_UNS;
      w[1] |= ATTR1_SCN;
    } else {
      // ATTR_UNS is the opposite of ATTR_SNT and is kept so here; the scanned flag follows too,
      // whichever of the two keys was pressed.
      w[0] |= ATTR_UNS | ATTR_LOC;
      w[1] &= ~ATTR1_SCN;
    }
  } else if (key == kAlt4) {
    if (on) {
      w[0] |= ATTR_SNT;
      w[0] &= ~ATTR_UNS;
    } else {
      w[0] &= ~ATTR_SNT;
      w[0] |= ATTR_UNS | ATTR_LOC;
    }
  }
  // A message made unsent again is new mail to send: the exit code says so.
  if ((key == kAltS || key == kAlt4) && !on && AA) NoteNewMail(*AA);
  return true;
}

void InstallAttrKeys(int mode, ReaderMsg* msg) {
  if (mode == 1 || mode == 2) {
    // The old message is saved together with the old key list, before g_msg is overwritten on the
    // next line.
    g_installs.push_back({kbd_swap_hotkeys(nullptr), g_msg});
    g_msg = msg;
    install_keys();
    if (mode == 2 || (EDIT && (EDIT->flags & EDIT_ATTR_WINDOW))) AttrWindow(1);
    return;
  }
  if (mode != 0 || g_installs.empty()) return;
  AttrWindow(0);
  // Frees this install's own keys while they are still the active list; after the swap below, the
  // call would hit the restored ones.
  kbd_free_hotkeys();
  const Install back = g_installs.back();
  g_installs.pop_back();
  kbd_swap_hotkeys(back.set_aside);
  g_msg = back.msg;
}

int AttrKeysDepth() { return static_cast<int>(g_installs.size()); }

void ChangeAttrsCmd(ReaderMsg& msg) {
  InstallAttrKeys(2, &msg);
  SetStatusLine(LangText(LANG_ATTRS_STATUS));
  // help_push returns 0 on success, and only then is there a category to pop.
  const bool pushed = help_push(kHelpAttributes) == 0;
  kbd_read(0);
  if (pushed) help_pop();
  InstallAttrKeys(0, nullptr);
}

void PaintAttrLine(const ReaderMsg& msg) {
  if (!header_view.is_open()) return;
  const kwindow& win = header_view.window;
  const int32_t col = attr_column();
  // Merging into a copy keeps the words of the FLAGS line out of the message's stored attributes.
  Attr shown = msg.attr;
  attr_merge(shown, msg.kludge_flags);
  std::string text = attr_text(shown);
  // Pads with blanks to the screen edge so that a shorter text wipes the longer one before it, and
  // cuts what would run over: 80 columns from column 44 leave 36 characters.
  text.resize(static_cast<size_t>(std::max(kvid.screen_cols - col, 0)), ' ');
  auto colour = [](int32_t c) { return c == -1 ? header_view.window_colour : c; };
  win.print(1, col, colour(header_view.window_colour), text.c_str());
  const bool file = (msg.attr.word[0] & (ATTR_ATT | ATTR_FRQ | ATTR_URQ)) != 0;
  win.print(4, 0, colour(header_view.window_colour), LangText(file ? LANG_HEADER_FILE_LABEL : LANG_HEADER_SUBJ_LABEL));
}

bool AttrWindowOpen() { return g_attr_window.is_open(); }

void AttrWindow(int mode) {
  if (mode == -1) mode = AttrWindowOpen() ? 0 : 1;
  if (mode == 0) {
    if (!AttrWindowOpen()) return;
    g_attr_window.close();
    // The remembered window may have been closed in the meantime, so its handle is looked up
    // first.
    if (g_attr_window_return && win_find(g_attr_window_return)) win_set_active(g_attr_window_return);
    return;
  }
  if (AttrWindowOpen()) return;
  g_attr_window_return = win_handle();
  const char* title = LangText(LANG_ATTRS_TITLE);
  const int32_t first = static_cast<int32_t>(std::strlen(LangText(LANG_ATTRS_ROW_PRIVATE)));
  // The width is taken from the title and the first row only, plus 2 for the borders: a title of
  // 20 and a row of 24 give 26, columns 0 to 25.
  const int32_t width = std::max(static_cast<int32_t>(std::strlen(title)), first) + 2;
  const int32_t* help = CFG ? &CFG->colours[COLOUR_HELP] : nullptr;
  g_attr_window.row1 = 6;
  g_attr_window.col1 = 0;
  // Rows 6 to 22 are 17 lines, which less the two borders leaves the 15 rows printed below.
  g_attr_window.row2 = 22;
  g_attr_window.col2 = std::min(width, kvid.screen_cols) - 1;
  g_attr_window.border_type = help ? help[SLOT_BORDER_TYPE] : 0;
  g_attr_window.border_attr = help ? help[SLOT_BORDER] : 0x1F;
  g_attr_window.window_attr = help ? help[SLOT_WINDOW] : 0x17;
  if (!g_attr_window.open()) return;
  const int32_t title_attr = help ? help[SLOT_TITLE] : 0x1E;
  win_title(title, 2, title_attr);
  const char* hint = LangText(LANG_ALT_F1_HINT);
  if (hint && *hint) {
    const int32_t room = g_attr_window.col2 - g_attr_window.col1 - 1;
    const int32_t len = static_cast<int32_t>(std::strlen(hint));
    // Centres the hint on the lower border and omits it when it doesn't fit: with room for 24, a
    // hint of 10 starts at 1 + 14 / 2 = 8.
    if (len <= room) win_border_text(hint, 1, 1 + (room - len) / 2, title_attr);
  }
  // Relies on the 15 row texts having consecutive language ids, starting at
  // LANG_ATTRS_ROW_PRIVATE.
  for (int32_t row = 0; row < 15; ++row)
    g_attr_window.print(row, 0, g_attr_window.window_attr, LangText(static_cast<LangId>(LANG_ATTRS_ROW_PRIVATE + row)));
  // Done last because the title and border calls above name no window and so work on the active
  // one.
  if (g_attr_window_return && win_find(g_attr_window_return)) win_set_active(g_attr_window_return);
}
