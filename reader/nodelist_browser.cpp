/*
 * Lets the user pick a node from current_nodelist and leaves the choice in node_result.
 * NodelistBrowse runs a Browser, whose loop paints the bar and the info rows, reads a key and
 * handles it until a key ends it or kkbd.quit is set. The nodelist's own position and the bar
 * describe the same node: movements step the nodelist first and then the bar or the rows, and a
 * page is always loaded outwards from that position. Typed text gathers in the title and is looked
 * up when the select command comes.
 */
#include "reader/nodelist_browser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "config/lang_text.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "message/area_settings.h"
#include "reader/attribute_keys.h"
#include "reader/nodelist_lookup.h"
#include "services/event_sounds.h"
#include "services/idle_handler.h"
#include "services/prompts.h"
#include "services/shell_command.h"

namespace {

constexpr int32_t kHelpBrowser = 4007;
// The limit holds for the text handed in, for typed text and for a name taken over with Tab.
constexpr size_t kSearchMax = 41;
constexpr kkey kIdleTick = 0x0200;

// The header editor's attribute hot keys are taken off while the browser
// runs over it, and put back afterwards for the same message. Only keys
// that were installed are taken off, so a look-up from a form without them
// installs none.
bool remove_attribute_hot_keys() {
  if (AttrKeysDepth() == 0) return false;
  InstallAttrKeys(0, nullptr);
  return true;
}

std::string fitted(const std::string& s, int64_t width) {
  if (width <= 0) return "";
  std::string out = s.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

// Row numbers and bar_ count from 1 while rows_ counts from 0, hence the "- 1" at each access. An
// entry with net 0 is a row without a node.
class Browser {
 public:
  Browser(const std::string& search, int32_t row) : search_(search.substr(0, kSearchMax)), row_(row) {
    const int32_t* c = &CFG->colours[COLOUR_PICKLIST];
    border_type_ = c[SLOT_BORDER_TYPE];
    window_attr_ = c[SLOT_WINDOW];
    border_attr_ = c[SLOT_BORDER];
    title_attr_ = c[SLOT_TITLE];
    bar_attr_ = c[SLOT_BAR];
    scroll_attr_ = c[SLOT_SCROLL_BAR];
    // On a screen of 25 rows with row 0 this gives a height of 24 and 20 visible rows: two go to
    // the info panel and two to the list window's top and bottom lines.
    height_ = kvid.screen_rows - row - 1;
    width_ = kvid.screen_cols;
    visible_ = std::max(height_ - 4, 1);
    wrap_ = CFG->list_wrap;
  }
  ~Browser() { close(); }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // Returns 0 when a node was chosen and 1 otherwise. A failed open() returns before help_push, so
  // the push and pop stay paired.
  int32_t run() {
    if (!open()) return 1;
    help_push(kHelpBrowser);
    kkey pending = 0;
    bool going = true;
    while (going && !kkbd.quit) {
      paint_bar(true);
      paint_info();
      // A key that handle() left in `pending` is taken before the keyboard is read; this is how
      // one command turns into another.
      kkey key = pending ? pending : kbd_read(1);
      pending = 0;
      going = handle(key, pending);
    }
    help_pop();
    close();
    return result_;
  }

 private:
  KNLst& nl() { return *current_nodelist; }
  // Takes a row counted from 1 that must lie within visible_.
  bool empty_row(int32_t r) const { return rows_[static_cast<size_t>(r - 1)].address.net == 0; }

  bool open() {
    // Five rows are the least that leave one list row under the info panel.
    if (height_ < 5) return false;
    vid_hide_cursor();
    info_.open_box(row_, 0, 2, width_, 5, window_attr_, window_attr_, -1);
    list_.open_box(row_ + 2, 0, height_ - 2, width_, border_type_, border_attr_, window_attr_, scroll_attr_);
    if (!list_.is_open()) return false;
    // The rows must have their size before set_title(), which goes on to load and paint a page
    // into them.
    rows_.assign(static_cast<size_t>(visible_), KNLstEntry{});
    set_title();
    return true;
  }
  void close() {
    list_.close();
    info_.close();
  }

  // Does more than the title: it also puts the bar back to its configured row and reloads the page
  // around the nodelist's position, so it is called after a look-up.
  void set_title() {
    title_ = " Lookup: " + search_ + " ";
    {
      kwindow_active_scope scope(list_.handle);
      win_title(title_.c_str(), 2, title_attr_);
    }
    place_bar();
  }
  // With 20 visible rows the settings 1, 2, -2 and -1 put the bar on rows 6, 1, 20 and 16, and any
  // other value on row 11.
  void place_bar() {
    switch (CFG->list_bar_position) {
      case 1: bar_ = visible_ / 4 + 1; break;
      case 2: bar_ = 1; break;
      case -2: bar_ = visible_; break;
      case -1: bar_ = visible_ / 4 * 3 + 1; break;
      default: bar_ = visible_ / 2 + 1; break;
    }
    bar_ = std::clamp(bar_, 1, visible_);
    paint_page();
  }

  void fill_page() {
    ShowInfoWindow(" Wait ");
    for (KNLstEntry& e : rows_) e = KNLstEntry{};
    KNLst& r = nl();
    // The position is saved and restored around each direction, so the walk down starts at the
    // bar's node again and the nodelist ends up where it was. With the bar on row 11 and just
    // three nodes before it, rows 8 to 10 are filled and rows 1 to 7 stay empty.
    r.push_state();
    rows_[static_cast<size_t>(bar_ - 1)] = r.entry();
    for (int32_t i = bar_ - 1; i >= 1 && r.previous(); --i) rows_[static_cast<size_t>(i - 1)] = r.entry();
    r.pop_state();
    r.push_state();
    for (int32_t i = bar_ + 1; i <= visible_ && r.next(); ++i) rows_[static_cast<size_t>(i - 1)] = r.entry();
    r.pop_state();
    ShowInfoWindow(nullptr);
  }
  void paint_page() {
    fill_page();
    paint_rows();
  }
  void paint_rows() {
    // The first and last filled rows decide where the rules go: in a page filled from row 8, row 7
    // gets the rule that marks the start of the list. A page without nodes shows one rule below
    // the bar.
    int32_t first = 0, last = 0;
    for (int32_t r = 1; r <= visible_; ++r)
      if (!empty_row(r)) {
        if (!first) first = r;
        last = r;
      }
    const int32_t set = border_type_ >= 0 && border_type_ <= 7 ? border_type_ : 0;
    const std::string rule(static_cast<size_t>(std::max(list_.interior_cols(), 0)),
                           static_cast<char>(vid_border_sets[set][BS_TOP]));
    const std::string blank(rule.size(), ' ');
    for (int32_t r = 1; r <= visible_; ++r) {
      if (first && r >= first && r <= last && !empty_row(r)) {
        paint_row(r, r == bar_);
      } else if ((first && r == first - 1) || (last && r == last + 1) || (!first && r == bar_ + 1)) {
        list_.print(r - 1, 0, window_attr_, rule.c_str());
      } else {
        list_.print(r - 1, 0, window_attr_, blank.c_str());
      }
    }
  }
  void paint_row(int32_t r, bool with_bar) {
    const std::string text =
        fitted(NodeLineText(rows_[static_cast<size_t>(r - 1)], nl().by_name() != 0, width_), list_.interior_cols());
    list_.print(r - 1, 0, with_bar ? bar_attr_ : window_attr_, text.c_str());
  }
  void paint_bar(bool on) {
    // An empty row is left as paint_rows() drew it, without a bar, but the cursor position still
    // moves there.
    if (!empty_row(bar_)) paint_row(bar_, on);
    if (list_.rec()) {
      kwindow_active_scope scope(list_.handle);
      win_goto(bar_ - 1, 0);
    }
  }
  void paint_info() {
    std::string r0, r1;
    NodeInfoRows(rows_[static_cast<size_t>(bar_ - 1)], width_, r0, r1);
    info_.print(0, 0, window_attr_, r0.c_str());
    info_.print(1, 0, window_attr_, r1.c_str());
    const char* index = nl().index_name();
    const char* list = nl().nodelist_name();
    if (index && *index)
      bottom_ = list && *list ? " " + std::string(index) + " / " + list + " " : " " + std::string(index) + " ";
    else
      bottom_.clear();
    // The bottom border is drawn again under the text, so a shorter name
    // leaves nothing of a longer one behind.
    kwindow_active_scope scope(list_.handle);
    const win_rec* w = list_.rec();
    // Border type 5 gets no text on its bottom border.
    if (!w || border_type_ == 5) return;
    const int32_t inner = list_.interior_cols();
    const int32_t set = border_type_ >= 0 && border_type_ <= 7 ? border_type_ : 0;
    win_border_text(std::string(static_cast<size_t>(std::max(inner, 0)), static_cast<char>(vid_border_sets[set][BS_BOTTOM])).c_str(),
                    1, 1, border_attr_);
    if (bottom_.empty()) return;
    const std::string text = bottom_.substr(0, static_cast<size_t>(std::max(inner, 0)));
    // Centred in the border: 20 characters in an inner width of 78 start at column 30.
    win_border_text(text.c_str(), 1, 1 + (inner - static_cast<int32_t>(text.size())) / 2, title_attr_);
  }

  void go_first() {
    // The bar must be on row 1 before the page is loaded, so the first node stands at the top and
    // the rest follow below it.
    bar_ = 1;
    nl().first();
    paint_page();
  }
  void go_last() {
    bar_ = visible_;
    nl().last();
    paint_page();
  }
  void go_up() {
    // This call already moves the nodelist. When there is no earlier node, the list wraps to its
    // end or the key does nothing.
    if (!nl().previous()) {
      if (wrap_) go_last();
      return;
    }
    if (bar_ > 1) {
      // Takes the highlight off the old row; run() paints the new one on its next pass.
      paint_bar(false);
      --bar_;
      return;
    }
    // At the top row the page scrolls instead: rows A B C become C A B, and the new node then
    // replaces C in the first row.
    std::rotate(rows_.rbegin(), rows_.rbegin() + 1, rows_.rend());
    rows_[0] = nl().entry();
    paint_rows();
  }
  void go_down() {
    if (!nl().next()) {
      if (wrap_) go_first();
      return;
    }
    if (bar_ < visible_) {
      paint_bar(false);
      ++bar_;
      return;
    }
    // The mirror of go_up(): A B C become B C A, and the new node replaces A in the last row.
    std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
    rows_.back() = nl().entry();
    paint_rows();
  }
  void page_up() {
    // Away from the top, the key just takes the bar to the first row. From there it steps back
    // visible_ - 1 nodes, so the old top node becomes the bottom row of the new page. Both loops
    // stop early where the list begins.
    if (bar_ > 1) {
      paint_bar(false);
      while (bar_ > 1 && nl().previous()) --bar_;
      return;
    }
    for (int32_t i = 0; i < visible_ - 1 && nl().previous(); ++i) {
    }
    paint_page();
  }
  void page_down() {
    // Works as page_up() does, downwards: the old bottom node becomes the top row of the next
    // page.
    if (bar_ < visible_) {
      paint_bar(false);
      while (bar_ < visible_ && nl().next()) ++bar_;
      return;
    }
    for (int32_t i = 0; i < visible_ - 1 && nl().next(); ++i) {
    }
    paint_page();
  }

  // The typed search on Enter: an address when the text parses as one with
  // a net, else a name.
  void search_typed() {
    // With typed_ cleared, the next select command chooses a node instead of searching again;
    // replace_ makes the next character begin a new text.
    typed_ = false;
    replace_ = true;
    const AreaSettings& s = CurrentSettings();
    ftn_addr a;
    // -4 marks a part that the text did not give. With the own address 2:5020/100, a lone node 30
    // becomes 2:5020/30 and a lone point 7 becomes 2:5020/100.7. Other negative parts become 0,
    // and a net of 0 leads to the name search.
    a.set_all(-4);
    a.parse(search_.c_str());
    const ftn_addr& own = s.aka.addr;
    const bool any = a.zone != -4 || a.net != -4 || a.node != -4 || a.point != -4;
    if (any) {
      if (a.zone == -4) a.zone = own.zone;
      if (a.net == -4) a.net = own.net;
      if (a.node == -4) a.node = a.point != -4 ? own.node : 0;
      if (a.point == -4) a.point = 0;
      for (int16_t* f : {&a.zone, &a.net, &a.node, &a.point})
        if (*f < 0) *f = 0;
    }
    if (any && a.net != 0)
      nl().find_address(a);
    else
      nl().find_name(search_.c_str());
    set_title();
  }

  void typed_char(kkey key) {
    const auto c = static_cast<unsigned char>(key & 0xFF);
    const bool backspace = key == KEY_BACKSPACE || c == 8;
    if (!backspace && search_.size() >= kSearchMax) return;
    // After a search the first character typed starts a new text, while a blank or a backspace
    // goes on editing the old one.
    if (replace_ && !backspace && c != ' ' && c != '\t') search_.clear();
    replace_ = false;
    if (!backspace && c < 32) return;
    if (backspace) {
      if (!search_.empty()) search_.pop_back();
    } else {
      search_ += static_cast<char>(c);
    }
    typed_ = true;
    // The title is set here directly, not through set_title(), which would also move the bar and
    // reload the page at each character.
    title_ = " Lookup: " + search_ + " ";
    kwindow_active_scope scope(list_.handle);
    win_title(title_.c_str(), 2, title_attr_);
  }

  // One key; false when the browser is left.
  bool handle(kkey key, kkey& pending) {
    switch (key) {
      case KEY_HOME: go_first(); return true;
      case KEY_END: go_last(); return true;
      case KEY_UP: go_up(); return true;
      case KEY_DOWN: go_down(); return true;
      case KEY_PGUP: page_up(); return true;
      case KEY_PGDN: page_down(); return true;
      default: break;
    }
    if (key == kIdleTick || (key == KKEY_NONE && kbd_input_gone())) {
      HandleKeyIdle(CMD_NODELIST_QUIT_NOW);
      return true;
    }
    if (key == KEY_TAB) {
      KNLst& r = nl();
      const KNLstEntry e = rows_[static_cast<size_t>(bar_ - 1)];
      // Tab switches between name and address order while staying on the bar's node, and takes
      // that node's address or name as the new search text. Without a node or the other index the
      // order stays, but the page is still reloaded.
      if (r.by_name() && r.can_browse_address() && e.address.net != 0) {
        search_ = e.address_text;
        r.find_address(e.address);
      } else if (!r.by_name() && r.can_browse_name() && e.address.net != 0) {
        search_ = std::string(e.sysop).substr(0, kSearchMax);
        r.find_name(e.sysop);
      }
      set_title();
      return true;
    }
    // Values from 0xFEE0 up count as commands themselves; other keys are lower-cased and looked up
    // in the key bindings.
    const kkey command = key >= 0xFEE0 ? key : LookupKey(NodeBrowserKeys, kbd_key_tolower(key));
    switch (command) {
      case CMD_NODELIST_CANCEL:
        typed_ = false;
        result_ = 1;
        return false;
      case CMD_NODELIST_ASK_QUIT: {
        KMnu menu;
        if (AskQuit(menu) == 1) pending = CMD_NODELIST_QUIT_NOW;
        return true;
      }
      case CMD_NODELIST_SHELL: RunShellCommand("", LangText(LANG_SHELL_BANNER), 7, 1, 1, 0); return true;
      // The four movement commands come back as plain keys on the next pass, so each movement has
      // one implementation. Unlike the plain keys, they also make the next character start a new
      // search.
      case CMD_NODELIST_GO_FIRST: replace_ = true; pending = KEY_HOME; return true;
      case CMD_NODELIST_GO_LAST: replace_ = true; pending = KEY_END; return true;
      case CMD_NODELIST_GO_DOWN: replace_ = true; pending = KEY_DOWN; return true;
      case CMD_NODELIST_GO_UP: replace_ = true; pending = KEY_UP; return true;
      case CMD_NODELIST_QUIT_NOW:
        kkbd.quit = 1;
        // With nothing queued, an Escape is put in, so the next keyboard read finds a key.
        if (!kkbd.queue_head) kbd_stuff(KEY_ESC);
        typed_ = false;
        result_ = 1;
        return false;
      case CMD_NODELIST_SELECT:
        // Text typed since the last search is looked up first; choosing the node found takes a
        // second press.
        if (typed_) {
          search_typed();
          return true;
        }
        // An empty row holds no node: choosing it would empty the name the
        // look-up was for.
        if (empty_row(bar_)) {
          ErrorBeep();
          return true;
        }
        result_ = 0;
        chosen_ = rows_[static_cast<size_t>(bar_ - 1)];
        return false;
      // Accepted without doing anything, so it neither runs a macro nor beeps.
      case 0xFFC2: return true;
      default: break;
    }
    // Special keys and commands not handled above may run a macro, else they beep; they never
    // reach the search text. Ordinary characters try a macro first and are typed when there is
    // none.
    if (key >= 0xFE00 || command != 0) {
      if (!RunMacro(key, KC_NODE_BROWSER)) ErrorBeep();
      return true;
    }
    if (RunMacro(key, KC_NODE_BROWSER)) return true;
    typed_char(key);
    return true;
  }

 public:
  // Filled when run() returns 0; otherwise it stays a default entry.
  KNLstEntry chosen_;

 private:
  std::string search_, title_, bottom_;
  int32_t row_, height_ = 0, width_ = 0, visible_ = 1, bar_ = 1;
  int32_t border_type_ = 0, window_attr_ = 0x70, border_attr_ = 0x71, title_attr_ = 0x74, bar_attr_ = 0x1F,
          scroll_attr_ = -1;
  // result_ starts at 1, so a loop ended by kkbd.quit counts as cancelled.
  int32_t wrap_ = 0, result_ = 1;
  bool typed_ = false, replace_ = true;
  std::vector<KNLstEntry> rows_;
  kwindow info_, list_;
};

}  // namespace

// Columns beyond 80 are shared in thirds between address, sysop and system. At 80 the fields are
// 21, 24 and 29 wide, at 110 they are 31, 34 and 39; with the four blanks the line is two shorter
// than `columns`. The final cut matters for narrow widths, where the first two fields do not
// shrink.
std::string NodeLineText(const KNLstEntry& e, bool name_order, int32_t columns) {
  const int64_t w = std::max<int64_t>(0, (int64_t(columns) - 80) / 3);
  const int64_t system = std::max<int64_t>(0, int64_t(columns) - 2 * w - 51);
  const std::string addr = fitted(e.address_text, w + 21), sysop = fitted(e.sysop, w + 24);
  std::string line = " " + (name_order ? sysop : addr) + " " + (name_order ? addr : sysop) + " " +
                     fitted(e.system, system) + " ";
  if (columns >= 2 && line.size() > static_cast<size_t>(columns - 2)) line.resize(static_cast<size_t>(columns - 2));
  return line;
}

// Both rows come out exactly `columns` wide, and all blank for an entry with net 0, which wipes
// the text of the node shown before.
void NodeInfoRows(const KNLstEntry& e, int32_t columns, std::string& row0, std::string& row1) {
  const size_t cols = static_cast<size_t>(std::max(columns, 0));
  auto row = [cols](const std::string& left, const std::string& right) {
    std::string out = left;
    // The left text has priority; the right one is cut to what remains and set flush right before
    // one blank. In 80 columns, 30 characters on the left leave 49 for the right.
    const int64_t room = int64_t(cols) - int64_t(left.size()) - 1;
    if (room > 0) {
      const std::string r = right.substr(0, static_cast<size_t>(room));
      out += std::string(static_cast<size_t>(room) - r.size(), ' ') + r;
    }
    out += ' ';
    out.resize(cols, ' ');
    return out;
  };
  std::string left0 = " " + std::string(e.sysop);
  if (e.system[0]) left0 += ", " + std::string(e.system);
  if (e.status[0]) left0 += " <" + std::string(e.status) + ">";
  left0 += " ";
  const std::string phone = e.phone[0] ? std::string(LangText(LANG_LOOKUP_PHONE)) + " " + e.phone : "-Unpublished-";
  row0 = e.address.net ? row(left0, phone) : std::string(cols, ' ');
  std::string left1 = " " + std::string(e.location);
  if (e.location[0]) left1 += ", ";
  left1 += e.address_text;
  std::string right1 = e.baud;
  if (e.baud[0]) right1 += " Bps";
  if (e.baud[0] && e.flags[0]) right1 += ", ";
  right1 += e.flags;
  row1 = e.address.net ? row(left1, right1) : std::string(cols, ' ');
}

// Returns 1 with node_result filled when a node was chosen. Otherwise, also without a nodelist or
// configuration, it returns 0 and leaves node_result alone.
int32_t NodelistBrowse(ReaderMsg& msg, const std::string& search, int32_t row) {
  ShowInfoWindow(nullptr);
  if (!current_nodelist || !CFG) return 0;
  const bool keys_removed = row == 0 && remove_attribute_hot_keys();
  int32_t chosen = 0;
  {
    // The inner block ends the Browser, and with it closes its windows, before the hot keys are
    // put back.
    Browser b(search, row);
    if (b.run() == 0) {
      node_result = b.chosen_;
      chosen = 1;
    }
  }
  if (keys_removed) InstallAttrKeys(1, &msg);
  return chosen;
}
