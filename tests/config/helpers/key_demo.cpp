// Loads the key file and the help source of a home directory on the real
// terminal, for the tmux tests. Usage: key_demo HOME REPORT MODE
//
//   form  a form of two fields (everywhere macros type into it, F1 shows
//         help, with the help stack holding 5 and 0 and no current
//         category); writes "ok=%d name=%s node=%s" when it ends.
//   keys  writes, for every key read, its code and the editor command it
//         is bound to ("0E08 EDITDELLEFT"); Ctrl-Q ends.
// Writes "ready" once the screen is up.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/cfg_reader.h"
#include "config/help_compiler.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/input_form.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"
#include "platform/console.h"

namespace {

const char* g_report = nullptr;

void report(const std::string& line) {
  platform::console().flush();
  if (FILE* f = std::fopen(g_report, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

int run_form() {
  vid_clear(0x07);
  int32_t w = win_open(4, 10, 9, 50, 0, 0x1F, 0x1F, -1, -1);
  win_print(0, 0, 0x1F, "Name:");
  win_print(1, 0, 0x1F, "Node:");
  char name[21] = "";
  char node[21] = "2:240/1";
  kwindow owner(w);
  winput form(&owner);
  form.set_colors(0x1F, 0x1E, 0x70, ' ');
  form.add_field(1, 0, 6, 20, name, 21, winput::CASE_PROPER, winput::MODE_EMPTY);
  form.add_field(2, 1, 6, 20, node, 21, winput::CASE_NONE, winput::MODE_REPLACE);
  help_push_number(5);
  help_push_number(0);
  kwin.help_category = 0;
  report("ready");
  int32_t ok = form.run(0);
  win_close();
  kvid.stop();
  char line[96];
  std::snprintf(line, sizeof line, "ok=%d name=%s node=%s", ok, name, node);
  report(line);
  return 0;
}

int run_keys() {
  vid_clear(0x07);
  vid_print(0, 0, 0x07, "press keys; Ctrl-Q ends");
  report("ready");
  for (;;) {
    const kkey k = kbd_read(0);
    const CmdCode c = LookupKey(EditorKeys, k);
    const char* name = c ? KeyCodeName(c, KC_EDITOR) : "-";
    char line[64];
    std::snprintf(line, sizeof line, "%04X %s", k, name ? name : "?");
    vid_print(1, 0, 0x0F, line);
    report(line);
    if (k == KEY_CTRL_Q) return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  g_report = argv[2];
  static KestroCfg cfg;
  ResetCfgDefaults(cfg, std::string(argv[1]) + "/");
  CFG = &cfg;
  SetCfgOutput([](const char*) {});
  if (!kvid.start(platform::ConsoleKind::kTerminal)) return 3;
  ReadKeys(0, 1);
  CompileHelp(0);
  if (std::strcmp(argv[3], "form") == 0) return run_form();
  if (std::strcmp(argv[3], "keys") == 0) return run_keys();
  return 2;
}
