/*
 * Turns the words of a netmail subject into a list of files and writes as many messages as it
 * takes to name them all. SubjectToFileList comes first: it fills the shared file_list, drops
 * names too long for any subject, and puts back into the subject what fits into one message.
 * MakeFileMsgs then walks the same list and starts a new message whenever the subject is full.
 * Both build their text through piece_of and hold it to kFileSubjectMax, so the two agree on what
 * a file looks like in a subject.
 */
#include "compose/file_list.h"

#include <cstring>
#include <string>
#include <vector>

#include "compose/control_writer.h"
#include "compose/posting.h"
#include "compose/text_services.h"
#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/strings.h"
#include "message/aka_select.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "services/info_windows.h"
#include "services/prompts.h"

std::vector<FileListEntry> file_list;
// The sum of the entries' counts, adjusted by hand wherever an entry or file is added or dropped.
// Zero tells SubjectToFileList that nothing is left, and MakeFileMsgs takes it as the length of
// its progress bar.
int32_t file_list_total = 0;
// Must be right before SubjectToFileList runs: it decides whether '^' asks for truncation and
// whether an attach keeps its ATTR_KFS and ATTR_TFS bits.
bool file_words_from_elsewhere = false;

namespace {

constexpr int32_t kNoticeMs = 10000;

// A setting of 0 or less counts from the right edge of the screen: -1 on 80 columns gives 79.
int32_t display_margin() {
  const int32_t m = CFG ? CFG->display_margin_now : 0;
  return m > 0 ? m : kvid.screen_cols + m;
}

// Only blanks separate words, and no empty word comes out, which lets the callers look at word[0]
// without a check.
std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> out;
  for (const char* p = text; *p;) {
    while (*p == ' ') ++p;
    const char* e = p;
    while (*e && *e != ' ') ++e;
    if (e > p) out.emplace_back(p, e);
    p = e;
  }
  return out;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The subject piece of one file of an entry, with its closing blank:
// "^" for the truncate mark, the entry's name (a folder when files were
// chosen), the file's name, and " !password". Requests are upper case:
// they name files of another system, which matches them without regard to
// case, while an attach names a file here whose case is part of its name.
std::string piece_of(const FileListEntry& e, const PickedFile* f, bool request) {
  std::string p = e.truncate ? "^" : "";
  p += e.name;
  if (f) p += f->name;
  // The password was stored with its '!', so only the blank is added: name "files/", file "a.zip"
  // and password "!pw" give "files/a.zip !pw ".
  if (e.password[0]) {
    p += ' ';
    p += e.password;
  }
  if (request) p = upper(p);
  return p + ' ';
}

void refuse(const std::string& piece) {
  std::string shown = piece;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  LOG.printf("! %s is longer than a file message's subject (%zu characters); not sent", shown.c_str(),
             kFileSubjectMax);
  ShowInfoWindowf(LangText(LANG_FILE_TOO_LONG), shown.c_str());
  kbd_wait_ms(kNoticeMs);
  ShowInfoWindow(nullptr);
}

// Drops the files whose piece cannot go into any subject whole: a subject
// cut there would name another file, or none.
void refuse_long_pieces(bool request) {
  for (auto e = file_list.begin(); e != file_list.end();) {
    if (e->files.empty()) {
      const std::string p = piece_of(*e, nullptr, request);
      // The closing blank is not counted, since it is stripped before the subject is stored.
      if (p.size() - 1 > kFileSubjectMax) {
        refuse(p);
        file_list_total -= e->count;
        e = file_list.erase(e);
        continue;
      }
    } else {
      for (auto f = e->files.begin(); f != e->files.end();) {
        const std::string p = piece_of(*e, &*f, request);
        if (p.size() - 1 > kFileSubjectMax) {
          refuse(p);
          f = e->files.erase(f);
          --e->count;
          --file_list_total;
        } else {
          ++f;
        }
      }
      // An entry that has lost all its files must go too: with an empty file list, piece_of would
      // name the bare folder.
      if (e->count <= 0) {
        e = file_list.erase(e);
        continue;
      }
    }
    ++e;
  }
}

void set_password(FileListEntry* last, const std::string& word) {
  if (last) strxcpy(last->password, word.c_str(), sizeof last->password);
}

// A password belongs to the entry accepted just before it; after a name for which nothing was
// picked, `last` is null and the password is dropped. Without `passwords`, a word starting with
// '!' is an ordinary name.
void pick_words(const std::vector<std::string>& words, const char* title, bool passwords) {
  FileListEntry* last = nullptr;
  for (const std::string& w : words) {
    if (passwords && w[0] == '!') {
      set_password(last, w);
      continue;
    }
    FileListEntry e;
    std::string name = w;
    if (name[0] == '^') {
      name.erase(0, 1);
      // Another system's words truncate nothing here.
      e.truncate = file_words_from_elsewhere ? 0 : 1;
    }
    strxcpy(e.name, name.c_str(), sizeof e.name);
    PickFiles(title, e, file_words_from_elsewhere);
    if (e.count <= 0) {
      last = nullptr;
      continue;
    }
    file_list_total += e.count;
    file_list.push_back(std::move(e));
    // Taken afresh after each push_back, which may move the entries.
    last = &file_list.back();
  }
}

std::string file_msg_text(const ReaderMsg& msg) {
  const uint32_t w = msg.attr.word[0];
  if (w & ATTR_ATT) return LangText(LANG_FILEMSG_ATTACH_TEXT);
  if (w & ATTR_FRQ) return LangText(LANG_FILEMSG_REQUEST_TEXT);
  if (w & ATTR_URQ) return LangText(LANG_FILEMSG_UPDATE_TEXT);
  return LangText(LANG_FILEMSG_PLAIN_TEXT);
}

// Leaves 257 bytes of room beyond the text. The old text is freed first, so if no new buffer is
// returned the message has none.
void set_text(ReaderMsg& msg, const std::string& text) {
  kmsg_free_text(msg.text);
  msg.text = kmsg_alloc_text(text.size() + 257);
  if (msg.text) std::memcpy(msg.text, text.data(), text.size());
}

}  // namespace

void ClearFileList() {
  file_list.clear();
  file_list_total = 0;
}

// The list is cleared even when the call then returns early. The subject is rewritten only if some
// file is left; otherwise it stays as it was passed in.
void SubjectToFileList(ReaderMsg& msg, char* subject, size_t size) {
  ClearFileList();
  if (!AA || !(AA->driver->area_kind & AREA_NET) || !subject || size == 0) return;
  const uint32_t w = msg.attr.word[0];
  const bool request = (w & ATTR_FRQ) != 0;
  std::vector<std::string> words = words_of(subject);
  // Requested names are taken as they stand, one file each, without the picker. In "a.zip !pw
  // b.zip" the password goes to a.zip alone.
  if (request) {
    FileListEntry* last = nullptr;
    for (const std::string& word : words) {
      if (word[0] == '!') {
        set_password(last, word);
        continue;
      }
      FileListEntry e;
      strxcpy(e.name, word.c_str(), sizeof e.name);
      e.count = 1;
      ++file_list_total;
      file_list.push_back(std::move(e));
      last = &file_list.back();
    }
  } else if (w & (ATTR_ATT | ATTR_URQ)) {
    // An empty subject still reaches the picker, with "." as its name.
    if (words.empty()) words.push_back(".");
    const bool attach = (w & ATTR_ATT) != 0;
    // Files another system's message named are sent, if the user chooses
    // them, and left as they are: no mailer deletes or truncates them after.
    if (attach && file_words_from_elsewhere) msg.attr.word[0] &= ~(ATTR_KFS | ATTR_TFS);
    pick_words(words, LangText(attach ? LANG_ATTACH_FILES_TITLE : LANG_UPDATE_FILES_TITLE), !attach);
  } else {
    return;
  }
  refuse_long_pieces(request);
  if (file_list_total <= 0) return;
  std::string built;
  bool full = false;
  for (const FileListEntry& e : file_list) {
    const size_t n = e.files.empty() ? 1 : e.files.size();
    for (size_t i = 0; i < n && !full; ++i) {
      const std::string p = piece_of(e, e.files.empty() ? nullptr : &e.files[i], request);
      // The first piece that does not fit ends the rebuilding, so the subject shows a leading run
      // of the list; the remaining files stay in file_list for MakeFileMsgs.
      if (!built.empty() && built.size() + p.size() > kFileSubjectMax) {
        full = true;
        break;
      }
      built += p;
    }
  }
  while (!built.empty() && built.back() == ' ') built.pop_back();
  strxcpy(subject, built.c_str(), size);
}

bool MakeFileMsgText(ReaderMsg& msg) {
  const uint32_t area_id = AA ? AA->driver->area_id : 0;
  set_text(msg, ExpandTokens(MAKEMSG_NEW, file_msg_text(msg), msg, msg, area_id));
  return true;
}

// Returns the number of messages actually saved, which may be lower than the number tried. The
// first one uses the text `msg` came with; the text and attributes are put back at the end.
int MakeFileMsgs(int32_t mode, ReaderMsg& msg) {
  if (!AA || !CFG) return 0;
  Area& area = *AA;
  const uint32_t w = msg.attr.word[0];
  const bool request = (w & ATTR_FRQ) != 0;
  LangId title = LANG_UPDATE_PROGRESS_TITLE, status = LANG_UPDATE_PROGRESS;
  if (w & ATTR_ATT) {
    title = LANG_ATTACH_PROGRESS_TITLE;
    status = LANG_ATTACH_PROGRESS;
  } else if (request) {
    title = LANG_REQUEST_PROGRESS_TITLE;
    status = LANG_REQUEST_PROGRESS;
  }
  const int32_t total = file_list_total;
  const int32_t bar = CFG->colours[COLOUR_PROGRESS + SLOT_PROGRESS_DONE];
  const bool progress = total > 1;
  if (progress) ShowProgress(PROGRESS_OPEN, bar, 1, total, LangText(title));

  const int32_t gate = CFG->zone_gate;
  // Mail to another zone goes through the gate unless it is marked direct. A setting of 1 does so
  // unasked; other nonzero values leave it to the user.
  if (gate != 0 && msg.dest.zone != msg.orig.zone && !(w & ATTR_DIR)) {
    KMnu menu;
    if (gate == 1 || AskZoneGate(menu) == 1) MakeZoneGateAddr(msg.dest_stored, msg.orig.zone, msg.dest.zone);
  }
  // A stored address still without a net takes the real destination.
  if (msg.dest_stored.net == 0) msg.dest_stored = msg.dest;

  const std::string kept = msg.text ? msg.text : "";
  // Each message is saved with the attributes of the first: a save may
  // take FRQ off the one it stored (its request went to the outbound).
  const Attr attributes = msg.attr;
  // Only the first message can replace an existing one; write_one switches to KMSG_NEW for those
  // after it.
  int save_mode = mode == MAKEMSG_CHANGE ? KMSG_KEEP : KMSG_NEW;
  int written = 0, counter = 0, done = 0;
  std::string subject;
  auto write_one = [&]() {
    if (counter != 0) {
      save_mode = KMSG_NEW;
      area.driver->new_msgno(&msg);
      MakeFileMsgText(msg);
      FormatLines(msg, display_margin());
    }
    msg.attr = attributes;
    WriteControlLines(mode, msg);
    std::string s = subject;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    strxcpy(msg.subject, s.c_str(), sizeof msg.subject);
    ShowPostingHeader(msg);
    BuildRawMsgText(msg);
    if (AreaSaveMsg(area, save_mode, msg)) ++written;
    // Counts attempts, not successes, so that even after a failed first save the next message gets
    // its own number and text.
    ++counter;
  };
  for (const FileListEntry& e : file_list) {
    const int32_t n = e.files.empty() ? e.count : static_cast<int32_t>(e.files.size());
    for (int32_t i = 0; i < n; ++i) {
      if (progress) {
        ShowProgress(PROGRESS_DRAW, bar, done + 1, total, nullptr);
        const ftn_addr& d = msg.dest;
        SetStatusLinef(LangText(status), done + 1, total, static_cast<unsigned>(static_cast<uint16_t>(d.zone)),
                       static_cast<unsigned>(static_cast<uint16_t>(d.net)),
                       static_cast<unsigned>(static_cast<uint16_t>(d.node)),
                       static_cast<unsigned>(static_cast<uint16_t>(d.point)));
      }
      ++done;
      const std::string p = piece_of(e, e.files.empty() ? nullptr : &e.files[static_cast<size_t>(i)], request);
      // A piece that fits no subject was refused when the list was made;
      // one that comes here all the same is not cut into another name.
      if (p.size() - 1 > kFileSubjectMax) continue;
      // The closing blank counts here. With a limit of 20 and three pieces of 9 characters, two
      // make 18; the third would make 27, so the two go out and the third opens the next subject.
      if (subject.size() + p.size() > kFileSubjectMax) {
        // A first piece of exactly the greatest length exceeds the limit by its blank and lands
        // here with nothing collected yet; the test keeps an empty message from being written.
        if (!strisblank(subject.c_str())) write_one();
        subject = p;
      } else {
        subject += p;
      }
    }
  }
  // The loop writes only when a piece overflows, so the last subject is still waiting here.
  if (!strisblank(subject.c_str())) write_one();

  msg.attr = attributes;
  set_text(msg, kept);
  FormatLines(msg, display_margin());
  if (progress) ShowProgress(PROGRESS_CLOSE, bar, 0, 0, nullptr);
  return written;
}
