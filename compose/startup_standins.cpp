// Stand-ins for the start-up's services (see startup_standins.h); this file
// goes when the start-up lands on this branch.
#include "compose/startup_standins.h"

#include <spawn.h>
#include <sys/wait.h>

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"

extern char** environ;

BuildInfo BUILD = {"KTR2", "Kestro/2", "3.00a5", "Alpha5", "Apr  8 1997", "00:11:47", 3, 0, 5};
std::string VersionText = "3.00.Alpha5";
std::string ProgramTitle = "Kestro/2 3.00.Alpha5";
std::string ProductId = "KTR2 3.0.a5";
int32_t posting_active = 0;

int RunShellCommand(const std::vector<std::string>& argv, const char*, int32_t, int32_t, int32_t, int32_t) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null pointer. The other pointers lead into
  // the strings of `argv`, which must stay unchanged until the call returns.
  args.push_back(nullptr);
  kvid.suspend();
  pid_t pid = -1;
  int result = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child that could not execute the program may end with 127, so that status becomes -1 like
    // a failed spawn; a program that ends with 127 by itself looks the same. A child ended by a
    // signal also gives -1.
    result = WIFEXITED(status) ? (WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status)) : -1;
  }
  kvid.resume();
  kbd_note_keytime();
  return result;
}

void HandleKeyIdle(kkey timeout_command) {
  // The key time the command was last stuffed for: until last_key_ms changes, later ticks do
  // nothing. A timeout of 60 is reached 60000 ms after the last key.
  static int32_t stuffed_at = -1;
  if (!CFG || CFG->timeout <= 0) return;
  if (stuffed_at == kkbd.last_key_ms) return;
  if (kbd_now_ms() - kkbd.last_key_ms >= CFG->timeout * 1000) {
    kbd_stuff(timeout_command);
    stuffed_at = kkbd.last_key_ms;
  }
}

int PlayEventSound(uint16_t) { return -1; }
void ErrorBeep() {}

// Reads CFG without a test, so the configuration must be loaded first. A shadow colour of -1 is
// passed when shadows are off.
void MenuSetup(KMnu& menu, int32_t row, int32_t col, const char* title, int32_t help_category) {
  const int32_t* c = &CFG->colours[COLOUR_MENUS];
  menu.init();
  menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR],
                  CFG->shadows ? CFG->colours[COLOUR_SHADOW] : -1);
  menu.set_title(title, c[SLOT_TITLE], 2);
  menu.set_border(c[SLOT_BORDER_TYPE], c[SLOT_BORDER]);
  menu.set_position(row, col, 0, 0);
  menu.set_item_flags(ITEM_ENDS_RUN);
  menu.set_help(help_category);
}

int32_t YesNoMenu(KMnu& menu, int32_t row, int32_t col, const char* title, const char* yes_text,
                  const char* no_text, int32_t help_category, bool yes_default) {
  MenuSetup(menu, row, col, title, help_category);
  menu.begin(MENU_VERTICAL);
  menu.item(100, yes_text);
  menu.item(101, no_text);
  menu.set_initial(yes_default ? 100 : 101);
  menu.end();
  // Only the Yes item's tag gives 1; whatever else start() returns counts as No.
  return menu.start() == 100 ? 1 : 0;
}
