// What the tests of the reader in a real terminal share: message bases
// written through our own drivers (JAM and *.MSG, with reply links and
// any bytes in names, subjects and texts), a configuration beside them,
// and the real program run in a tmux pane of 80 x 25 whose exit status is
// kept in a file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ftn_addr.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/kmsg.h"
#include "platform/cp437.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace ktr_test {

inline std::string ktr2_path() {
  const char* e = std::getenv("KTR_BINARY_DIR");
  return std::string(e ? e : KTR_BINARY_DIR) + "/ktr2";
}

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One message to save.
struct TestMessage {
  std::string from = "Sender", to = "All", subject = "Subject";
  std::string text = "Text\r";  // stored as it stands (CR line ends)
  std::string orig = "2:200/2", dest;
  uint32_t attr = 0;
  uint32_t reply_to = 0, reply_first = 0, reply_next = 0;
  uint32_t written = 1700000000;
};

// A message with the given sender, subject and text, the rest as above.
inline TestMessage make_message(const std::string& from, const std::string& subject, const std::string& text) {
  TestMessage m;
  m.from = from;
  m.subject = subject;
  m.text = text;
  return m;
}

// Message bases written through the drivers: the JAM and *.MSG kinds are
// started for "Test User" while the object lives.
class BaseWriter {
 public:
  explicit BaseWriter(const std::string& dir) {
    saved_ = app_hooks();
    app_hooks().error_exit = [](int) { failed() = true; };
    kmb_settings = kmb_settings_t{};
    kmb_settings.user_names = {"Test User"};
    log_.open((dir + "/writer.log").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
    kmb_settings.log = &log_;
    JamInit(dir.c_str(), 0);
    FidoInit("lastread", 0, 0, 0, dir.c_str());
  }
  ~BaseWriter() {
    JamExit();
    FidoExit();
    log_.close();
    kmb_settings = kmb_settings_t{};
    app_hooks() = saved_;
  }
  BaseWriter(const BaseWriter&) = delete;
  BaseWriter& operator=(const BaseWriter&) = delete;

  static bool& failed() {
    static bool f = false;
    return f;
  }

  // Saves the messages as new ones in the JAM base `path` (or, with
  // `msg_dir`, the *.MSG directory `path`, with the Opus header when
  // `opus`), in order; their numbers.
  std::vector<uint32_t> save(const std::string& path, const std::vector<TestMessage>& messages, bool msg_dir = false,
                             bool netmail = false, bool opus = false) {
    std::unique_ptr<kmb_area> d;
    if (msg_dir) {
      std::filesystem::create_directories(path);
      d = std::make_unique<FidoArea>();
      d->msgbase_type = opus ? MT_OPUS : MT_FTS1;
    } else {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      d = std::make_unique<JamArea>();
      d->msgbase_type = MT_JAM;
    }
    KTag list, pm;
    d->strings = {"WRITER", "", msg_dir && path.back() != '/' ? path + "/" : path};
    d->area_kind = netmail ? AREA_NET : AREA_ECHO;
    d->msgno_list = &list;
    d->pm_list = &pm;
    d->open();
    std::vector<uint32_t> numbers;
    for (const TestMessage& m : messages) {
      KMsg k{};
      kmsg_copy_field(k.from_name, sizeof k.from_name, m.from.data(), m.from.size());
      kmsg_copy_field(k.to_name, sizeof k.to_name, m.to.data(), m.to.size());
      kmsg_copy_field(k.subject, sizeof k.subject, m.subject.data(), m.subject.size());
      k.orig.reset_parse(m.orig.c_str());
      k.orig_stored = k.orig;
      if (!m.dest.empty()) {
        k.dest.reset_parse(m.dest.c_str());
        k.dest_stored = k.dest;
      }
      k.written = k.arrived = m.written;
      k.attr.word[0] = m.attr;
      k.reply_to = m.reply_to;
      k.replies[0] = m.reply_first;
      k.reply_next = m.reply_next;
      k.text = kmsg_alloc_text(m.text.size() + 1);
      std::memcpy(k.text, m.text.data(), m.text.size());
      const int ok = d->save_msg(KMSG_NEW, &k);
      numbers.push_back(ok ? k.msgno : 0);
      kmsg_reset(k);
    }
    d->close();
    return numbers;
  }

 private:
  KLog log_;
  AppHooks saved_;
};

// The real program in a tmux pane, started in `dir` with `args`; its exit
// status goes into a file of the pane's own.
class ReaderPane {
 public:
  ReaderPane(const std::string& dir, const std::string& args, int cols = 80, int rows = 25) {
    status_ = files_.file("status");
    const std::string cmd = "cd " + TmuxSession::quote(dir) + " && " + ktr2_path() + " " + args + "; echo rc=$? > " +
                            TmuxSession::quote(status_) + "; sleep 60";
    ok_ = session_.start("sh -c " + TmuxSession::quote(cmd), "C.UTF-8", cols, rows);
  }
  bool ok() const { return ok_; }
  TmuxSession& session() { return session_; }
  bool shows(const std::string& text) { return session_.wait_for(text); }
  void keys(const std::string& names, int settle_ms = 250) { session_.keys(names, settle_ms); }
  // The rows of the pane with their trailing blanks.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    std::istringstream in(session_.output("capture-pane -p -N -t t"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string row(size_t r) {
    const std::vector<std::string> all = rows();
    return r < all.size() ? all[r] : "";
  }
  // The exit status, -1 when the program did not end within `seconds`.
  int status(int seconds = 20) { return wait_exit_status(status_, seconds); }
  bool ended() const { return !read_file(status_).empty(); }

 private:
  TempDir files_;
  std::string status_;
  TmuxSession session_;
  bool ok_ = false;
};

// The number of screen columns of a captured row (a character of several
// UTF-8 bytes takes one column).
inline size_t columns(const std::string& row) {
  size_t n = 0;
  for (unsigned char c : row)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The UTF-8 text a terminal shows for code page 437 bytes.
inline std::string as_shown(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    const uint32_t u = platform::cp437_to_unicode(b);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace ktr_test
