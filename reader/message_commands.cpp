/*
 * Carries out the reader's commands on the loaded message, the view settings, external programs,
 * answers in other areas and the user list. The commands work through shared state (AA,
 * reader_msg, CFG) and leave reader_flags to tell the loop what follows, so one that moves the
 * position must not set redisplay. Messages reach other programs through the editor's message
 * file, which the uudecode command and the external utilities write before they run anything.
 * AnswerInArea switches the current area for one writing command and switches back afterwards.
 */
#include "reader/message_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/ext_options.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/input_form.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_frame.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/uudecode.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "message/rot13.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"
#include "platform/file.h"
#include "reader/area_commands.h"
#include "reader/attribute_keys.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/pick_lists.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "reader/write_msg.h"
#include "reader/writing_entries.h"
#include "services/event_sounds.h"
#include "services/globals.h"
#include "services/info_windows.h"
#include "services/prompts.h"
#include "services/shell_command.h"
#include "services/status_line.h"

int32_t goto_prompt_window = 0;
void (*message_attribute_editor)(ReaderMsg& msg) = ChangeAttrsCmd;

namespace {

constexpr int32_t kHelpGoto = 3007;
constexpr int32_t kGotoFieldCol = 8;
constexpr int32_t kGotoFieldWidth = 5;
constexpr int32_t kGotoMaxChars = 20;
constexpr int32_t kTwitNoticeMs = 3000;
constexpr int32_t kNoticeMs = 10000;
constexpr int32_t kPathChars = 259;
constexpr int32_t kKeyTestMs = 100;
constexpr kkey kEsc = 0x011B;

uint32_t message_count() { return AA ? AA->msgnos.count() : 0; }

bool have_message() { return AA && reader_msg && message_count() > 0; }

void hex_dump_off() {
  if (AA) AA->driver->default_attr.word[1] &= ~ATTR1_HEX;
}

void repaint_header() {
  if (!AA || !reader_msg) return;
  header_view.set_msg(AA, reader_msg);
  header_view.paint();
}

// The editor's message file: its configured name in the home directory.
std::string message_file_path() {
  const char* name = EDIT ? EDIT->texts.get(EDIT->msg_file) : nullptr;
  return CfgFullPath(name && *name ? name : "KESTRO.MSG");
}

void notice(const std::string& text, int32_t ms) {
  ShowInfoWindow(text.c_str());
  kbd_wait_ms(ms);
  ShowInfoWindow(nullptr);
}

// A typed Esc between messages of a long run: true when it asks to stop.
bool esc_waiting(int32_t& last_test_ms) {
  const int32_t now = kbd_now_ms();
  // The keyboard is asked at most once per kKeyTestMs, so a loop may call this for each message at
  // little cost.
  if (now - last_test_ms < kKeyTestMs) return false;
  last_test_ms = now;
  const kkey k = kbd_keyhit();
  if (k == 0 || (k == KKEY_NONE && kbd_input_gone())) return false;
  kbd_getkey(0);
  if (k == kEsc) return true;
  kbd_stuff(k);
  return false;
}

}  // namespace

// ---- the goto prompt ----------------------------------------------------------------------

std::string GotoPromptText(const ReaderMsg& msg) {
  const bool real = CFG && CFG->real_msg_numbers;
  char head[64];
  std::snprintf(head, sizeof head, " %-5.5s:       %s %u", LangText(real ? LANG_LIST_COL_MSGNO : LANG_LIST_COL_MSG),
                LangText(LANG_WORD_OF), message_count());
  std::string text = head;
  // index_of answers 0 for a link that is not in the area, and 0 here makes the callers leave it
  // out. With message 120 at position 12, the link shows as 120 with real numbers and as 12
  // without.
  auto shown = [real](uint32_t link) -> uint32_t {
    if (!AA || link == 0) return 0;
    const uint32_t pos = AA->msgnos.index_of(link);
    if (pos == 0) return 0;
    return real ? link : pos;
  };
  if (const uint32_t n = shown(msg.reply_to)) text += " -" + std::to_string(n);
  // The plus sign belongs to the first reply that is shown, not the first in the list: if the
  // first of three links is not in the area, the other two still read like " +12 14".
  bool first = true;
  for (uint32_t link : msg.replies) {
    const uint32_t n = shown(link);
    if (!n) continue;
    text += std::string(first ? " +" : " ") + std::to_string(n);
    first = false;
  }
  if (const uint32_t n = shown(msg.reply_next)) text += " *" + std::to_string(n);
  return text;
}

// Works on positions from 1 to count. With 10 messages, 7 gives 7, -3 gives 10 - 3 = 7, and -10
// fails the test because 10 - 10 is not above 0, so it stays negative and gives 0. Text without a
// leading number reads as 0 and moves nothing. Only positive numbers are looked up as message
// numbers; negative ones count positions from the end even with real numbers shown.
uint32_t GotoTarget(const char* typed, uint32_t count, bool real_numbers) {
  long n = std::atol(typed ? typed : "");
  if (real_numbers && n > 0) n = AA ? static_cast<long>(AA->msgnos.index_of(static_cast<uint32_t>(n))) : 0;
  if (n < 0 && static_cast<long>(count) + n > 0) n += static_cast<long>(count);
  if (n >= 1 && n <= static_cast<long>(count)) return static_cast<uint32_t>(n);
  return 0;
}

void GotoMsgNo() {
  if (!have_message()) return;
  // The key that opened the prompt goes back into the keyboard queue, so a typed digit becomes the
  // first character of the field. Codes from KKEY_COMMAND_FIRST up are kept out, and a queue that
  // already holds something is left alone.
  if (reader_flags.last_cmd < KKEY_COMMAND_FIRST && !kkbd.queue_head) kbd_stuff(reader_flags.last_cmd);
  const std::string prompt = GotoPromptText(*reader_msg);
  char typed[kGotoMaxChars + 1] = "";
  const int32_t* ask = &CFG->colours[COLOUR_ASK];
  const int32_t before = win_handle();
  int32_t accepted = 0;
  if (goto_prompt_window) {
    // The window is as wide as the prompt, but never wider than the screen.
    kwindow w;
    w.row1 = 0;
    w.col1 = 0;
    w.row2 = 2;
    w.col2 = std::min<int32_t>(static_cast<int32_t>(prompt.size()) + 1, kvid.screen_cols - 1);
    w.border_type = ask[SLOT_BORDER_TYPE];
    w.border_attr = ask[SLOT_BORDER];
    w.window_attr = ask[SLOT_WINDOW];
    if (w.open()) {
      win_title(LangText(LANG_ASK_MSGNO), 2, ask[SLOT_TITLE]);
      w.print(0, 0, ask[SLOT_WINDOW], prompt.c_str());
      winput form(&w);
      form.set_colors(ask[SLOT_WINDOW], ask[SLOT_WINDOW], ask[SLOT_INPUT], ' ');
      // Column 8 falls in the gap the prompt leaves after its colon: a blank, five letters and the
      // colon fill columns 0 to 6, and the five cells of the field cover 8 to 12, before the word
      // at column 14.
      form.add_field(1, 0, kGotoFieldCol, kGotoFieldWidth, typed, kGotoMaxChars + 1, winput::CASE_NONE,
                     input_field_mode);
      accepted = form.run(kHelpGoto);
      w.close();
    }
  } else if (header_view.is_open()) {
    kwindow& w = header_view.window;
    std::string row = prompt;
    row.resize(static_cast<size_t>(std::max<int32_t>(w.interior_cols(), 0)), ' ');
    w.print(1, 0, header_view.window_colour, row.c_str());
    winput form(&w);
    form.set_colors(header_view.window_colour, header_view.highlight_colour, ask[SLOT_INPUT], ' ');
    form.add_field(1, 1, kGotoFieldCol, kGotoFieldWidth, typed, kGotoMaxChars + 1, winput::CASE_NONE,
                   input_field_mode);
    accepted = form.run(kHelpGoto);
  }
  if (before) win_set_active(before);
  // A form left without accepting may still hold typed digits; emptied, the text gives target 0
  // and the position stays.
  if (!accepted) typed[0] = '\0';
  const uint32_t target = GotoTarget(typed, message_count(), CFG->real_msg_numbers != 0);
  if (target) {
    AA->driver->lastread_index = target;
  } else {
    reader_flags.redisplay = 1;
  }
}

// ---- the view ---------------------------------------------------------------------------

void DecMargin() {
  int32_t& margin = CFG->display_margin_now;
  // The margin stops at a third of the screen: with 80 columns, 80 / 3 is 26, so 27 may still drop
  // to 26, while 26 only beeps. A changed margin leaves redisplay alone; the refused step sets it,
  // as nothing needs loading again.
  if (kvid.screen_cols / 3 < margin) {
    --margin;
    return;
  }
  ErrorBeep();
  reader_flags.redisplay = 1;
}

void IncMargin() {
  int32_t& margin = CFG->display_margin_now;
  if (margin < kvid.screen_cols) {
    ++margin;
    return;
  }
  ErrorBeep();
  reader_flags.redisplay = 1;
}

void ToggleHexDump() {
  if (AA) AA->driver->default_attr.word[1] ^= ATTR1_HEX;
}

void ToggleMark() {
  if (!have_message()) {
    reader_flags.redisplay = 1;
    return;
  }
  if (!AA->marks.del(reader_msg->msgno)) AA->marks.add(reader_msg->msgno);
  repaint_header();
  reader_flags.redisplay = 1;
}

void ToggleBookmark() {
  if (!have_message()) {
    reader_flags.redisplay = 1;
    return;
  }
  AA->bookmark = AA->bookmark == reader_msg->msgno ? 0 : reader_msg->msgno;
  repaint_header();
  reader_flags.redisplay = 1;
}

namespace {

void toggle_view(bool hidden, bool kludges, bool quotes) {
  reader_flags.redisplay = 1;
  AreaSettings* s = AA ? SettingsOf(*AA) : nullptr;
  if (!s || !reader_msg) return;
  if (hidden) s->viewhidden = !s->viewhidden;
  if (kludges) s->viewkludge = !s->viewkludge;
  if (quotes) s->viewquote = !s->viewquote;
  BuildLineIndex(*reader_msg, s->viewhidden, s->viewkludge, s->viewquote);
  reader_flags.body_top = 0;
}

}  // namespace

void ToggleHidden() { toggle_view(true, false, false); }
void ToggleKludges() { toggle_view(false, true, false); }
void ToggleHiddenKludges() { toggle_view(true, true, false); }
void ToggleQuotes() { toggle_view(false, false, true); }

void ToggleRot13() {
  reader_flags.redisplay = 1;
  if (!have_message()) return;
  // ROT13 undoes itself, so the same call scrambles and restores; the attribute bit flips with
  // each call to keep step with the text in memory.
  reader_msg->attr.word[1] ^= ATTR1_ROT;
  Rot13Body(*reader_msg);
}

void ToggleScrollBar() { CFG->scroll_bar_column = CFG->scroll_bar_column ? 0 : 1; }

void ToggleRealMsgno() {
  CFG->real_msg_numbers = CFG->real_msg_numbers ? 0 : 1;
  repaint_header();
  reader_flags.redisplay = 1;
}

void CycleTwitMode() {
  reader_flags.redisplay = 1;
  AreaSettings* s = AA ? SettingsOf(*AA) : nullptr;
  if (!s) return;
  LangId text = LANG_TWIT_MODE_DISPLAYED;
  bool known = true;
  // The four modes run in a ring: 1, 2, 3, 4 and back to 1. A value outside it stays as it is and
  // shows no notice, but is still copied to CFG->twit_mode.
  switch (s->twitmode) {
    case 1: s->twitmode = 2; text = LANG_TWIT_MODE_BLANKED; break;
    case 2: s->twitmode = 3; text = LANG_TWIT_MODE_SKIPPED; break;
    case 3: s->twitmode = 4; text = LANG_TWIT_MODE_IGNORED; break;
    case 4: s->twitmode = 1; text = LANG_TWIT_MODE_DISPLAYED; break;
    default: known = false; break;
  }
  if (known) notice(LangText(text), kTwitNoticeMs);
  CFG->twit_mode = s->twitmode;
}

// ---- changing the attributes ------------------------------------------------------------

void ChangeMsgAttrs() {
  if (!AA || !reader_msg || reader_msg->msgno == 0) {
    reader_flags.redisplay = 1;
    return;
  }
  ReaderMsg& msg = *reader_msg;
  if (AA->driver->default_attr.word[1] & ATTR1_HEX) {
    hex_dump_off();
    // A message gone meanwhile gets no attributes: the reader loads what
    // stands at its place now.
    if (!AreaLoadMsg(*AA, msg, msg.msgno, DisplayWidth(), 0)) return;
  }
  const Attr before = msg.attr;
  message_attribute_editor(msg);
  // XOR leaves just the switched bits: 0x05 edited to 0x06 gives 0x03, and a stored 0x85 then
  // becomes 0x86, keeping a bit that the reader's copy does not have.
  const uint32_t flip0 = before.word[0] ^ msg.attr.word[0];
  const uint32_t flip1 = before.word[1] ^ msg.attr.word[1];
  if (!flip0 && !flip1) {
    reader_flags.redisplay = 1;
    return;
  }
  // Only the attributes changed: the stored header takes exactly the bits
  // the user switched, and the stored text stays as it is (the shown lines
  // are translated, perhaps ROT13'd, and wrapped for the screen).
  SaveStoredHeader(*AA, msg.msgno, KMSG_KEEP, [flip0, flip1](KMsg& stored) {
    stored.attr.word[0] ^= flip0;
    stored.attr.word[1] ^= flip1;
  });
}

// ---- the shell, semaphores and uudecode -------------------------------------------------

void Shell() {
  RunShellCommand("", LangText(LANG_SHELL_BANNER), 7, 1, 1, 0);
  reader_flags.redisplay = 1;
}

void TouchSemaphore() {
  char name[kPathChars + 1] = "";
  if (InputString(name, kPathChars, LangText(LANG_ASK_SEMAPHORE), 0)) touch_file(name);
  reader_flags.redisplay = 1;
}

void UUDecodeMsg() {
  reader_flags.redisplay = 1;
  if (!have_message()) return;
  const std::string dir = CFG->uudecode_path;
  if (dir.empty() || !is_directory(dir.c_str())) {
    notice(" Invalid path for uudecoding - file not written ", kNoticeMs);
    return;
  }
  ShowInfoWindow(LangText(LANG_UUDECODE_WAIT));
  const std::string file = message_file_path();
  std::string written;
  // The decoder reads what WriteMsg put on disk. A failed write skips it, and written then stays
  // empty, which leads to the notice that nothing was decoded.
  if (WriteMsg(WRITE_ALL_LINES, file.c_str(), *reader_msg)) written = uudecode_file(file.c_str(), dir.c_str());
  char text[400];
  if (!written.empty())
    std::snprintf(text, sizeof text, LangText(LANG_UUDECODE_DONE), written.c_str());
  else
    std::snprintf(text, sizeof text, "%s", LangText(LANG_UUDECODE_NOTHING));
  notice(text, kNoticeMs);
}

// ---- external utilities ----------------------------------------------------------------

namespace {

// One configured word with its values put in: the files' tokens take the
// files' names, the rest goes through the token expansion. Each value is
// put in once as it stands and never expanded again, and it stays inside
// this one word whatever blanks or shell characters it holds.
std::string utility_word(const std::string& word, const ReaderMsg& msg, const std::string& home,
                         const std::string& file, const std::string& tmpfile) {
  // Tokens match without regard to case or to what follows them: with home "/k", "@PATH/x" becomes
  // "/k/x". An @ that starts none of them goes into rest for the general expansion.
  const std::pair<const char*, const std::string*> own[] = {{"@tmpfile", &tmpfile}, {"@file", &file}, {"@path", &home}};
  std::string out, rest;
  auto flush = [&] {
    if (rest.empty()) return;
    const auto expand = writing_entries().expand_tokens;
    out += expand ? expand(256, rest, msg, msg, AA ? AA->driver->area_id : 0) : rest;
    rest.clear();
  };
  size_t i = 0;
  while (i < word.size()) {
    const std::string* value = nullptr;
    size_t len = 0;
    if (word[i] == '@')
      for (const auto& [token, v] : own) {
        const size_t n = std::strlen(token);
        if (word.size() - i >= n && strnicmpw(token, word.c_str() + i, n) == 0) {
          value = v;
          len = n;
          break;
        }
      }
    if (!value) {
      rest += word[i++];
      continue;
    }
    flush();
    out += *value;
    i += len;
  }
  flush();
  return out;
}

// Puts the control line of an encrypted text before a text that is one, so
// the reader shows it as such.
void mark_pgp_text(ReaderMsg& msg) {
  static constexpr char kBegin[] = "-----BEGIN PGP MESSAGE-----";
  static constexpr char kLine[] = "\001ENC: PGP\r";
  if (!msg.text || std::strncmp(msg.text, kBegin, sizeof kBegin - 1) != 0) return;
  const size_t len = std::strlen(msg.text);
  // The 256 spare bytes take the ten of the control line, and len + 1 copies the closing zero as
  // well. The old buffer is the source of that copy, so it may be freed only afterwards.
  char* text = kmsg_alloc_text(len + 256);
  std::memcpy(text, kLine, sizeof kLine - 1);
  std::memcpy(text + sizeof kLine - 1, msg.text, len + 1);
  kmsg_free_text(msg.text);
  msg.text = text;
}

}  // namespace

// Writes the message to disk, runs the configured command on it and, with EXT_READ_BACK, replaces
// the message's text by what the command left in the file. The result is 1 on each path, an
// unknown number or an empty command included.
int RunExternUtil(ReaderMsg& msg, int number) {
  // The search runs through the whole table, so with duplicate numbers the last entry wins.
  const ExternalProgramEntry* entry = nullptr;
  for (const ExternalProgramEntry& e : CFG->ext_programs)
    if (e.number == number) entry = &e;
  if (!entry) {
    ErrorBeep();
    return 1;
  }
  const uint32_t opt = entry->options;
  const std::string home = CFG->home_dir;
  const std::string file = message_file_path();
  const int32_t mode = (opt & EXT_RAW_TEXT) ? WRITE_ALL_LINES : WRITE_BODY_LINES;
  WriteMsg(mode, file.c_str(), msg);
  std::string tmpfile;
  std::string lowered = entry->command;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered.find("@tmpfile") != std::string::npos) {
    const int fd = platform::create_unique(home.empty() ? "." : home, "KTRTMP", "", &tmpfile, 0600);
    if (fd >= 0) {
      platform::close_file(fd);
      WriteMsg(mode, tmpfile.c_str(), msg);
    }
  }
  // The configured line is split into words first and the values go into
  // the words: a subject or a name never reaches a shell, so received text
  // cannot add commands or arguments.
  std::vector<std::string> argv;
  for (const std::string& w : CommandWords(entry->command)) argv.push_back(utility_word(w, msg, home, file, tmpfile));
  if (argv.empty()) {
    ErrorBeep();
  } else {
    // EXT_PAUSE outranks EXT_PAUSE_IF_FAILED: with both set the value is 1, with only the second
    // -1, with neither 0.
    const int32_t wait = (opt & EXT_PAUSE) ? 1 : (opt & EXT_PAUSE_IF_FAILED) ? -1 : 0;
    RunShellCommand(argv, "", (opt & EXT_CLEAR_SCREEN) ? 7 : 0, (opt & EXT_CURSOR) ? 1 : 0,
                    (opt & EXT_SWAP_OUT) ? 1 : 0, wait);
  }
  if (opt & EXT_READ_BACK) {
    // Only a file written without the raw option gets the tearline and origin added here, so that
    // they are part of the text read back.
    if (!(opt & EXT_RAW_TEXT)) {
      kfile f;
      if (f.fopen(file.c_str(), "at", CFG->share_mode)) {
        if (msg.tearline[0]) f.fputs(("--- " + std::string(msg.tearline) + "\n").c_str());
        if (msg.origin[0]) f.fputs((" * Origin: " + std::string(msg.origin) + "\n").c_str());
        // Lines the disk did not take are missing from what is read back;
        // the text itself is there.
        (void)f.fclose();
      }
    }
    // The file is loaded with the hard line marks switched off, and the user's flags come back
    // whether or not the load worked.
    const uint16_t saved = EDIT ? EDIT->flags : 0;
    if (EDIT) EDIT->flags = static_cast<uint16_t>(EDIT->flags & ~EDIT_HARDLINE_MARKS);
    const auto load_text = writing_entries().load_msg_text_file;
    const bool loaded = load_text && load_text(msg, file.c_str());
    if (EDIT) EDIT->flags = saved;
    if (opt & EXT_WIPE_FILE) wipe_file(file.c_str());
    if (loaded) {
      mark_pgp_text(msg);
      // The text is the user's now: the formatter takes no character set
      // and no control-line value from it.
      msg.attr.word[1] |= ATTR1_TOU;
      FormatLines(msg, DisplayWidth());
      msg.attr.word[1] &= ~ATTR1_TOU;
    }
  }
  if (!tmpfile.empty()) wipe_file(tmpfile.c_str());
  return 1;
}

// ---- answering in another area --------------------------------------------------------

namespace {

bool answering = false;

// The area of the echo id, or null.
Area* area_named(const char* echoid) { return echoid && *echoid ? AREAS.area_by_echoid(echoid) : nullptr; }

}  // namespace

bool AnsweringInArea() { return answering; }

void AnswerInArea(bool comment, bool direct) {
  reader_flags.redisplay = 1;
  // An answer starts only from the area the reader entered, since that is the one made current
  // again at the end.
  if (answering || !have_message() || current_area_id != reader_area_id) return;
  ReaderMsg& msg = *reader_msg;
  // The target is settled in steps, each overruling the one before: the entered area, its forward
  // area, the area the message names and the picker's choice. When the message has a fwdarea, its
  // area_echoid is not looked at, even if the first names no known area.
  Area* const entered = AA;
  Area* target = entered;
  if (AreaSettings* s = SettingsOf(*entered))
    if (Area* fwd = area_named(s->fwdarea.c_str())) target = fwd;
  reader_flags.body_top = 0;
  hex_dump_off();
  if (Area* named = area_named(msg.fwdarea[0] ? msg.fwdarea : msg.area_echoid)) target = named;
  // A private message or netmail goes into another area only when the user
  // chooses it there.
  const bool private_mail = (msg.attr.word[0] & ATTR_PVT) || (entered->driver->area_kind & AREA_NET);
  uint32_t id = target->driver->area_id;
  // A direct call skips the picker unless a private message would leave its area. When the picker
  // does run, id holds the target found so far as its starting point.
  if (!direct || (private_mail && target != entered)) {
    const int32_t picked = PickArea(LangText(LANG_PROMPT_ANSWER_AREA), 6, &id);
    if (picked < 0) return;
    id = static_cast<uint32_t>(picked);
    const int i = AREAS.find_area_id(id);
    if (i < 0) return;
    target = AREAS.area_at(static_cast<uint32_t>(i));
  }
  const AreaSettings* views = SettingsOf(*entered);
  const int32_t hidden = views ? views->viewhidden : 0, kludges = views ? views->viewkludge : 0,
                quotes = views ? views->viewquote : 0;
  const bool other = target != entered;
  AREAS.set_current_id(target->driver->area_id);
  if (other) {
    if (!AreaOpen(*target)) {
      ShowAreaUnusable(*target);
      // The current area was switched before the open, so a target that cannot be opened has to be
      // undone here before leaving.
      AREAS.set_current_id(entered->driver->area_id);
      reader_flags.redisplay = 1;
      return;
    }
    if (AreaSettings* s = SettingsOf(*target)) {
      s->viewhidden = hidden;
      s->viewkludge = kludges;
      s->viewquote = quotes;
    }
  }
  // Set just around the writing command: AnsweringInArea reports it, and a second AnswerInArea
  // call in that time changes no area.
  answering = true;
  RunWritingCommand(comment ? writing_entries().comment_msg : writing_entries().quote_msg);
  answering = false;
  // Only an area opened above is closed; the entered area has to stay open for the reader.
  if (other) {
    AreaClose(*target);
    AREAS.set_current_id(entered->driver->area_id);
  }
  // Posting reset the message it answered: the reader loads it again.
  reader_flags.redisplay = 0;
}

void QuoteInArea() { AnswerInArea(false, false); }
void CommentInArea() { AnswerInArea(true, false); }

// ---- the confirmation receipt ---------------------------------------------------------

void ConfirmReceipt() {
  receipt_pending = 0;
  if (!have_message() || !CFG || CFG->receipt_mode == 0) return;
  ReaderMsg& msg = *reader_msg;
  if (!(AA->driver->area_kind & AREA_NET) || !(msg.attr.word[0] & (ATTR_CFM | ATTR_RRQ))) return;
  if (CFG->receipt_mode == 2) {
    KMnu menu;
    if (AskReceipt(menu) != 1) return;
  }
  std::snprintf(status_text, sizeof status_text, "%s", LangText(LANG_RECEIPT_GENERATING));
  PaintStatusLine();
  if (writing_entries().make_msg) writing_entries().make_msg(101, msg);
  reader_flags.body_top = 0;
  LoadMessage(msg, DisplayWidth());
}

// ---- the user list ----------------------------------------------------------------------

bool WriteUserList(const char* path) {
  if (!AA) return false;
  kfile f;
  if (!path || !f.fopen(path, "ab", CFG->share_mode)) return false;
  const uint32_t count = AA->msgnos.count();
  const int32_t bar = CFG->colours[COLOUR_PROGRESS + SLOT_PROGRESS_DONE];
  ShowProgress(PROGRESS_OPEN, bar, 0, static_cast<int32_t>(count), LangText(LANG_USERLIST_GENERATING));
  std::unordered_set<std::string> seen;
  bool written = true;
  int32_t last_test_ms = kbd_now_ms();
  int32_t last_cell = -1;
  ReaderMsg m;
  for (uint32_t pos = 1; pos <= count; ++pos) {
    // Esc ends the list early without making it a failure: written stays true and the lines so far
    // are kept.
    if (esc_waiting(last_test_ms)) break;
    std::snprintf(status_text, sizeof status_text, LangText(LANG_STATUS_READING_MSG), pos, count);
    PaintStatusLine();
    // The bar moves in 58 steps and is drawn only when the step changes: with 1000 messages,
    // position 17 gives 0 and position 18 gives 1. The 64-bit product cannot overflow, and with no
    // messages the loop body, and so the division by count, never runs.
    const int32_t cell = static_cast<int32_t>(uint64_t(pos) * 58 / count);
    if (cell != last_cell) {
      ShowProgress(PROGRESS_DRAW, bar, static_cast<int32_t>(pos), static_cast<int32_t>(count), nullptr);
      last_cell = cell;
    }
    if (!AreaLoadHdr(*AA, m, AA->msgnos.at(pos))) continue;
    std::string key = m.from_name;
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!seen.insert(key).second) continue;
    char line[128];
    std::snprintf(line, sizeof line, "%-36.36s%24.24s\r\n", name_last_first(m.from_name).c_str(),
                  m.orig.make_string().c_str());
    // A line the disk did not take leaves the list short: no further line
    // can mend it.
    if (f.fputs(line) < 0) {
      written = false;
      break;
    }
  }
  ResetMsg(m);
  ShowProgress(PROGRESS_CLOSE, bar, 0, 0, nullptr);
  // The close comes first in the test so that the file is closed here even after a failed line.
  return f.fclose() == 0 && written;
}

void MakeUserList() {
  reader_flags.redisplay = 1;
  if (!have_message()) return;
  char name[kPathChars + 1];
  std::snprintf(name, sizeof name, "%s", CFG->user_list_file.c_str());
  if (!InputString(name, kPathChars, LangText(LANG_USERLIST_ASK_FILE), 0)) return;
  // Kept as typed before the list is written, so the next prompt offers the name again even if
  // writing fails; path holds the full form.
  CFG->user_list_file = name;
  const uint32_t position = AA->driver->lastread_index;
  const std::string path = CfgFullPath(name);
  const bool written = WriteUserList(path.c_str());
  AA->driver->lastread_index = position;
  if (!written) {
    ShowInfoWindowf(LangText(LANG_CANNOT_WRITE), path.c_str());
    kbd_wait_ms(kNoticeMs);
    ShowInfoWindow(nullptr);
    PlayEventSound(kEventJobFailed);
  }
}
