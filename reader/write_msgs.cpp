/*
 * Carries out the reader's write command. WriteMsgs asks for the messages and the target, fills a
 * fresh write_job and hands over to write_marked or write_current, which load each message at the
 * job's width and pass it to WriteMsg. A print device is opened once, gets the configured init
 * string before the messages and the reset string after them, and is closed at the end; a disk
 * file is opened by WriteMsg for each message. The failure flag in write_job gathers trouble from
 * these steps and decides whether the closing sound is played.
 */
#include "reader/write_msgs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "reader/write_msg.h"
#include "services/choice_menus.h"
#include "services/event_sounds.h"
#include "services/info_windows.h"
#include "services/status_line.h"

namespace {

constexpr int32_t kHelpWriteFile = 3011;
constexpr int32_t kPathChars = 259;
constexpr int32_t kKeyTestMs = 250;
constexpr kkey kEsc = 0x011B;

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// An Esc the user typed during the job; other keys stay for later.
bool esc_waiting(int32_t& last_test_ms) {
  const int32_t now = kbd_now_ms();
  // Limits how often the keyboard is looked at: after a test at 1000 ms, calls up to 1249 return
  // at once and the one at 1250 looks again.
  if (now - last_test_ms < kKeyTestMs) return false;
  last_test_ms = now;
  const kkey k = kbd_keyhit();
  // Both results mean that there is no key to take, so kbd_getkey is not called for them.
  if (k == 0 || (k == KKEY_NONE && kbd_input_gone())) return false;
  kbd_getkey(0);
  if (k == kEsc) return true;
  kbd_stuff(k);
  return false;
}

// Asks for the file; false when the user gave none. A leading '*' takes the
// name as typed, else a configured short name stands for its file.
bool ask_file(std::string& name) {
  AreaSettings* s = SettingsOf(*AA);
  char buf[kPathChars + 1] = "";
  // The prompt starts on the name last used in this area, cut to the buffer. After a re-entry the
  // loop offers what the user typed instead, since buf is not filled again.
  std::snprintf(buf, sizeof buf, "%s", s ? s->outputfile.c_str() : "");
  KMnu menu;
  for (;;) {
    if (!InputString(buf, kPathChars, LangText(LANG_WRITE_FILE_TITLE), kHelpWriteFile)) return false;
    name = buf;
    // With a short name "notes" configured, "*notes" gives the file "notes" itself. A lone '*'
    // leaves an empty name and ends the command like Esc.
    if (name[0] == '*') {
      name.erase(0, 1);
    } else {
      // The first matching short name wins, and its path is not looked up again.
      for (const FileAliasEntry& a : CFG->file_aliases)
        if (same_ignoring_case(a.short_name, name)) {
          name = a.path;
          break;
        }
    }
    if (name.empty()) return false;
    // Stored after the '*' or short name is resolved and before the question below, so the next
    // prompt in this area shows the real path even if the user then goes back to enter another.
    if (s) s->outputfile = name;
    ShowInfoWindowf(" %s ", name.c_str());
    write_job.append = true;
    if (IsPrinterName(name) || !file_exists(name.c_str())) return true;
    const int32_t choice = FileExistsMenu(menu);
    if (choice >= 0) {
      write_job.append = choice == 0;
      return true;
    }
    ShowInfoWindow(nullptr);
  }
}

// The message at `msgno` loaded into `m` at the job's width. The area's
// load operation leaves the stored header alone: writing a message does not
// make it received.
bool load(ReaderMsg& m, uint32_t msgno) {
  // write_marked uses one ReaderMsg for its whole loop, so the previous message has to be cleared
  // first.
  ResetMsg(m);
  return AreaLoadMsg(*AA, m, msgno, write_job.width, 0);
}

// A short write only sets the job's failure flag; no notice appears here.
void write_printer_string(kfile* device, const std::string& bytes) {
  if (!device || bytes.empty()) return;
  if (device->write(bytes.data(), static_cast<uint32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
    write_job.failed = true;
}

void write_marked(const char* target, kfile* device) {
  Area& area = *AA;
  const uint32_t count = area.marks.count();
  const int32_t bar = CFG->colours[COLOUR_PROGRESS + SLOT_PROGRESS_DONE];
  ShowProgress(PROGRESS_OPEN, bar, 0, static_cast<int32_t>(count), LangText(LANG_WRITING_TITLE));
  // Read before the loop, because the loop sets write_job.append anew for each message it writes.
  const bool overwrite = !write_job.append;
  // Set back by one interval so that the first call of esc_waiting already looks at the keyboard.
  int32_t last_test_ms = kbd_now_ms() - kKeyTestMs;
  ReaderMsg m;
  // Marks are numbered from 1 to count.
  for (uint32_t i = 1; i <= count; ++i) {
    if (esc_waiting(last_test_ms)) {
      // A job broken off by Esc ends with the same sound as a failed one.
      write_job.failed = true;
      break;
    }
    SetStatusLinef(LangText(LANG_WRITING_PROGRESS), i, count);
    ShowProgress(PROGRESS_DRAW, bar, static_cast<int32_t>(i), static_cast<int32_t>(count), nullptr);
    if (!load(m, area.marks.at(i))) continue;
    write_job.append = !(overwrite && i == 1);
    // A device that failed fails the same way for every message after it.
    if (!WriteMsg(WRITE_COMMAND, target, m) && device) break;
  }
  ResetMsg(m);
  // Also reached after Esc or a device failure, so the reset string is tried on every way out of
  // the loop.
  if (device) write_printer_string(device, CFG->printer_reset);
  ShowProgress(PROGRESS_CLOSE, bar, 0, 0, nullptr);
}

void write_current(const ReaderMsg& current, const char* target, kfile* device, const std::string& name) {
  if (device)
    ShowInfoWindow(LangText(LANG_WRITING_TO_PRINTER));
  else
    ShowInfoWindowf(LangText(LANG_WRITING_TO_FILE), name.c_str());
  ReaderMsg m;
  // Only the number of the reader's message is used: it is loaded again into a separate ReaderMsg
  // at the job's width, and the reader's own copy is not changed.
  if (load(m, current.msgno)) WriteMsg(WRITE_COMMAND, target, m);
  ResetMsg(m);
  if (device) write_printer_string(device, CFG->printer_reset);
}

}  // namespace

bool IsPrinterName(const std::string& name) {
  if (same_ignoring_case(name, "PRN")) return true;
  // Exactly four characters: "lpt1" matches, "LPT10" and "LPT1:" do not.
  return name.size() == 4 && same_ignoring_case(name.substr(0, 3), "LPT") && name[3] >= '0' && name[3] <= '9';
}

std::string PrintDevicePath() { return CfgFullPath(CFG->printer.empty() ? "PRN" : CFG->printer.c_str()); }

void WriteMsgs(ReaderMsg& msg) {
  reader_flags.redisplay = 1;
  // The helpers above use AA and CFG without testing them, so this check has to come first.
  if (!AA || !CFG || AA->msgnos.count() == 0) return;
  KMnu menu;
  bool marked = false;
  if (AA->marks.count() > 0) {
    const int32_t which = MarkedOrCurrentMenu(menu, LangText(LANG_WRITE_TITLE));
    if (which < 0) return;
    marked = which == 1;
  }
  const int32_t to = WriteToMenu(menu);
  if (to < 0) return;
  // The menu result is read as bits: 2 is the printer and 4 leaves out the header, so 6 prints
  // without header blocks and 5 writes a file without them.
  const bool printer = (to & 2) != 0;
  // A fresh job clears the failure flag and the append choice left by the previous one.
  write_job = WriteJob{};
  write_job.header = (to & 4) == 0;
  write_job.width = printer ? CFG->print_line_width : 79;
  // HeaderBlockText gives nothing for a width below 1.
  if (write_job.width < 1) write_job.width = 1;

  std::string name;
  kfile device;
  const char* target = kPrintDeviceName;
  if (printer) {
    name = PrintDevicePath();
    // Appending: a plain file standing for the printer keeps its jobs, and
    // an older, longer one never shows through. Opening never waits for a
    // FIFO's reader.
    const int access = platform::open_wronly | platform::open_creat | platform::open_append | platform::open_nowait;
    if (device.open(name.c_str(), access, CFG->share_mode) == -1) {
      ShowInfoWindowf(LangText(LANG_CANNOT_OPEN), name.c_str());
      kbd_wait_ms(10000);
      ShowInfoWindow(nullptr);
      PlayEventSound(kEventJobFailed);
      return;
    }
    write_job.device = &device;
    write_printer_string(&device, CFG->printer_init);
  } else {
    if (!ask_file(name)) {
      ShowInfoWindow(nullptr);
      return;
    }
    // Points into name, which must not change until the job is done.
    target = name.c_str();
  }

  if (marked)
    write_marked(target, write_job.device);
  else
    write_current(msg, target, write_job.device, name);
  if (write_job.device && device.close() != 0) write_job.failed = true;
  // The device is a local of this function, so the shared job must not keep its address after the
  // return.
  write_job.device = nullptr;
  ShowInfoWindow(nullptr);
  if (write_job.failed) PlayEventSound(kEventJobFailed);
}
