#include "app/startup.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/config_search.h"
#include "app/shutdown.h"
#include "app/startup_files.h"
#include "compose/post_commands.h"
#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/colours.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/help_compiler.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "config/quick_install.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/klog.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/paths.h"
#include "foundation/util/sysversion.h"
#include "message/charset_xlat.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "packets/packet_commands.h"
#include "platform/console_text.h"
#include "platform/file.h"
#include "reader/area_columns.h"
#include "services/build_info.h"
#include "services/driver_start.h"
#include "services/event_sounds.h"
#include "services/fatal_exit.h"
#include "services/globals.h"
#include "services/info_windows.h"
#include "services/main_windows.h"
#include "services/options.h"
#include "services/prompts.h"
#include "services/screen_widths.h"
#include "services/shell_command.h"
#include "services/status_line.h"

namespace {

vid_save* g_startup_screen = nullptr;

// The stops before the screen is taken. The exit code is 32, the value
// these stops note: ending with 0 would tell a calling script that the
// program ran and wrote nothing, when it never started.
[[noreturn]] void stop_at_startup(const char* text) {
  ConsolePrint(text);
  errorlevel = 32;
  NoteExitStarted();
  std::exit(errorlevel);
}

// The configuration: the compiled image when it is current, else the text
// configuration compiled. 1 when it was compiled (the image is written
// again once the start-up checks passed).
int LoadConfiguration(int* force) {
  AREAS.reset();
  AREAS.types_in_use = 0;
  return ReadConfig(force);
}

HelpLook help_look() {
  const int32_t* h = &CFG->colours[COLOUR_HELP];
  HelpLook look;
  look.border_type = h[SLOT_BORDER_TYPE];
  look.window_attr = h[SLOT_WINDOW];
  look.text_attr = h[SLOT_TEXT];
  look.xref_attr = h[SLOT_HIGHLIGHT];
  look.selected_attr = h[SLOT_BAR];
  return look;
}

// Once the screen is taken, the configuration reader's messages (a bad
// line of the nickname file, a language file loaded later) go to the log:
// on the console they would be written over the screen.
void cfg_text_to_log(const char* text) {
  std::string t = text ? text : "";
  size_t at = 0;
  while (at <= t.size()) {
    size_t end = t.find('\n', at);
    if (end == std::string::npos) end = t.size();
    std::string line = t.substr(at, end - at);
    if (line.rfind("\376 ", 0) == 0) line.erase(0, 2);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\r')) line.erase(0, 1);
    if (!line.empty()) LOG.printf("+ %s", line.c_str());
    at = end + 1;
  }
}

int waiting_key() {
  const kkey k = kbd_keyhit();
  if (k == 0) return -1;
  kbd_getkey(0);
  return k;
}

// The services the lower layers reach through app_hooks, once the screen
// is there to show them.
void install_screen_hooks() {
  AppHooks& h = app_hooks();
  h.read_waiting_key = waiting_key;
  h.screen_columns = [] { return static_cast<int>(kvid.screen_cols); };
  h.set_status_line = SetStatusLineText;
  h.show_info_window = InfoWindowShow;
  h.retry_locked_file = RetryLockedFileWindow;
  h.ask_yes_no = AskReallyExit;
  h.error_beep = ErrorBeep;
}

// Step 18: the terminal is taken, the screen saved, the display settings
// applied.
void take_screen() {
  kvid.start();
  NoteScreenTaken();
  SetCfgOutput(cfg_text_to_log);
  install_screen_hooks();
  g_startup_screen = vid_save_box(-1, -1, -1, -1);
  ApplyScreenRowsSetting();
  if (CFG->intense) kvid.set_intensity(1);
  vid_hide_cursor();
  // A terminal keeps its size: a configured size is taken only as far as
  // the terminal has room for it.
  if (CFG->screen_rows >= 10) kvid.screen_rows = std::min(CFG->screen_rows, kvid.current.rows);
  if (CFG->screen_cols >= 80) kvid.screen_cols = std::min(CFG->screen_cols, kvid.current.cols);
  // The help window fits the screen as it is now.
  const HelpLook look = help_look();
  help_window(0, 0, kvid.screen_rows - 2, kvid.screen_cols - 1, look.border_type, 0);
}


void setup_report(unsigned line, const char* what, const char* advice) {
  LOG.printf("! %s", error_exit_text(err_kind::config, __FILE__, line).c_str());
  LOG.printf("! %s", what);
  LOG.printf("+ Advice: %s", advice);
  ErrorExit(err_kind::config);
}

// Identity of a file, to tell one this run made from one that was there.
struct FileId {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};
FileId file_id(const std::string& path) {
  platform::path_info info;
  FileId id;
  if (platform::stat_path(native_path(path).c_str(), &info) == 0 && info.exists) {
    id.exists = true;
    id.device = info.device;
    id.inode = info.inode;
  }
  return id;
}

void paint_status() {
  PaintStatusLine();
  kvid.flush();
}

}  // namespace

void ConsolePrint(const char* text) { platform::write_console_text(text); }

void RestoreStartupScreen() {
  if (!g_startup_screen) return;
  vid_restore_free(g_startup_screen, -1, -1, -1, -1);
  g_startup_screen = nullptr;
}

bool CheckSetup() {
  if (AREAS.count() == 0) {
    setup_report(__LINE__, "There do not seem to be any mail areas defined.", "Check your setup of mail areas.");
    return false;
  }
  if (CFG->usernames.empty()) {
    setup_report(__LINE__, "There do not seem to be any USERNAME's defined.", "Check your setup of USERNAME's.");
    return false;
  }
  if (CFG->key_bindings.empty()) {
    setup_report(__LINE__, "There do not seem to be any command keys defined.",
                 "Check your key setup in KESTKEYS.CFG.");
    return false;
  }
  return true;
}

void StartUp(int argc, const char* const* argv) {
  // 1.
  get_os_version();
  status_text[0] = '\0';
  status_separator = ' ';
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  SetCfgOutput(ConsolePrint);

  // 2, 3.
  ParseCommandLine(std::getenv("KTRCMD"), argc, argv);
  BuildTexts();
  if (OPTIONS.help) {
    ConsolePrint(UsageText(VersionText).c_str());
    std::exit(0);
  }

  // 4.
  mem_init();
  mem_set_log(&LOG);
  app_hooks().error_exit = AppErrorExit;
  InitGlobals();
  // The drivers' diagnostic dumps build their lines with the text model's
  // AddLine; a shell-out closes the current area's files while it runs.
  InstallDumpLineBuilder();
  SetShellAreaSource([]() -> kmb_area* { return AA ? AA->driver : nullptr; });
  // The reader's commands that write mail reach posting through these, and
  // the area selection screen the packet runs.
  InstallWritingEntries();
  InstallPacketEntries();
  func_track_set_trace(OPTIONS.trace != 0);
  func_track_set_heavy(OPTIONS.heavy != 0);
  func_track_init(OPTIONS.ring_size);
  kvid.register_exit_order();
  std::atexit(Shutdown);
  std::signal(SIGINT, SIG_IGN);
  CfgOptions.quiet = OPTIONS.quiet;
  CfgOptions.trace = OPTIONS.very_verbose;
  CfgOptions.mute = OPTIONS.mute;
  CfgOptions.old_keywords = OPTIONS.old_keywords;

  // 5.
  const ConfigLocation where = FindConfigFile(ProcessConfigPlaces());
  CFG->home_dir = where.home_dir;
  CFG->cfg_file = where.cfg_file;
  CFG->image_file = ConfigImageNameFor(CFG->cfg_file);

  // 6.
  const FileId before_install = file_id(CFG->cfg_file);
  if (OPTIONS.install) InstallDetect(OPTIONS.install_path.c_str());

  // 7.
  ConsolePrint(ProgramTitle.c_str());
  if (!file_exists(CFG->cfg_file.c_str())) {
    const std::string text = "\n*** Cannot start: " + CFG->cfg_file + " not found! ***\n" +
                             "Name another configuration file with -C<configfile>.\n";
    stop_at_startup(text.c_str());
  }

  // 8.
  int compiled = LoadConfiguration(&OPTIONS.force);
  if (OPTIONS.no_share) CFG->share_mode = 0;

  // 9.
  if (OPTIONS.install && InstallPrompt() != 0) {
    // Only a configuration this run wrote goes; one the user had before
    // stays whatever the install did not finish.
    const FileId now = file_id(CFG->cfg_file);
    if (now.exists && !(now == before_install)) platform::remove_file(native_path(CFG->cfg_file).c_str());
    stop_at_startup("\n*** INSTALL NOT COMPLETED ***\n");
  }

  // 10.
  ProductId = MakeProductId(BUILD);
  LOG.open(CfgFullPath(CFG->log_file.c_str()).c_str(), ProgramTitle.c_str(), "KTR2", CFG->log_style, 0,
           platform::share_deny_write);

  // 11.
  compiled |= ReadLanguage(OPTIONS.force);
  compiled |= ReadKeys(OPTIONS.force, CFG->default_keys);
  CompileHelp(OPTIONS.force, help_look());

  // 12, 13.
  InitEventSounds();
  if (CFG->key_remap != -1) kkbd.cursor_remap_off = CFG->key_remap;

  // 14.
  const multitasker& mt = the_multitasker();
  if (!OPTIONS.quiet && mt.kind != 0) ConsolePrint(("\n\376 Running under " + mt.name + ".").c_str());

  // 15.
  if (CfgErrorCount > 0) {
    char line[96];
    std::snprintf(line, sizeof line, "\n\376 Total CFG errors found: %i. Press almost any key to continue.",
                  CfgErrorCount);
    ConsolePrint(line);
    kbd_clear_stuffed();
    platform::wait_plain_key();
  }

  // 16.
  if (CFG->start_flush) {
    kbd_flush();
    kbd_clear_stuffed();
    if (!CFG->start_keys.empty()) StackKeystrokes(CFG->start_keys.c_str());
  } else if (!OPTIONS.keystrokes.empty()) {
    StackKeystrokes(OPTIONS.keystrokes.c_str());
  } else if (!CFG->start_keys.empty()) {
    StackKeystrokes(CFG->start_keys.c_str());
  }

  // 17.
  input_field_mode = (EDIT->flags & EDIT_INPUT_MODE) ? 2 : 1;
  ConsolePrint("\n");

  // 18 - 21.
  take_screen();
  ResolveScreenMargins();
  if (CFG->palette_set) kvid.set_palette(CFG->palette.data());
  if (CFG->keyboard_mode == 1) {
    kkbd.idle_on = 1;
    kkbd.idle_interval = 1000;
    kkbd.last_idle_ms = kbd_now_ms();
    kkbd.idle_callback = PaintStatusLine;
  }
  kbd_note_keytime();

  // 22, 23.
  info_row = (kvid.screen_rows - 1) / 2 + 6;
  mem_check_all(__FILE__, __LINE__);
  OpenMainWindows();
  ShowLogo();
  PlayEventSound(kEventStartup);
  kvid.flush();

  // 24 - 26.
  if (!CheckSetup()) return;
  if (CFG->origins.empty()) {
    char empty[1] = "";
    CfgOriginStr(empty);
  }
  if (compiled) WriteConfig();
  FreeConfigDependencies();

  // 27 - 31.
  if (OPTIONS.timeout >= 0) CFG->timeout = OPTIONS.timeout;
  ResolveHeaderColumns();
  if (CFG->keep_marks) AREAS.read_last_list();
  if (OPTIONS.start_echoid.empty()) OPTIONS.start_echoid = CFG->start_area;
  if (!OPTIONS.sort_spec.empty()) CFG->area_sort = OPTIONS.sort_spec;
  AREAS.sort(nullptr, 0, -1);
  if (OPTIONS.write_areas) AREAS.write_areadef_file(AreaExportPath().c_str());
  LayOutAreaList();

  // 32.
  paint_status();
  ReadEcholistFiles();
  paint_status();
  ReadNicknameFile();
  paint_status();
  LoadXlatEscapeTables();
  paint_status();

  // 33, 34.
  StartDrivers();

  // 35, 36.
  SetStatusLinef("%s ...", (*LANG)[LANG_WORD_CHECKING]);
  for (const char* name : {"DBRIDGE.NMW", "DBRIDGE.EMW"}) {
    const std::string path = add_path(CFG->area_path.c_str(), name);
    if (file_exists(path.c_str())) force_delete(path.c_str());
  }
  RemoveLogo();
  mem_check_all(__FILE__, __LINE__);
}
