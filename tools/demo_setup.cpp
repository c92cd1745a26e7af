// ktr2_demo_setup DIRECTORY [SHARE]: writes a small set-up to try the
// program on: KESTRO.CFG (a user name, an address, a *.MSG netmail area and
// two JAM echo areas, the character-set tables and an export set) and
// messages saved through the program's own drivers (a netmail to the user,
// a thread with MSGID, REPLY and reply links, a message in Latin-1, a long
// message), with the help source and the translation tables copied from
// SHARE (the share/ folder of the source tree by default).
//
// The directory is made private (mode 0700). A directory that already holds
// a KESTRO.CFG is left exactly as it is, so a second run never touches what
// the user changed or wrote. Exit status 0 when the set-up is there, 1 when
// it could not be written.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/kmsg.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "Demo Point";
constexpr const char* kSysop = "Hub Sysop";
constexpr const char* kOwnAddress = "2:9999/10.1";
constexpr const char* kHubAddress = "2:9999/10";

bool g_failed = false;

void on_fatal(int) { g_failed = true; }

// One area of the set-up over the lists it needs.
template <class Driver>
struct DemoArea {
  std::unique_ptr<Driver> d = std::make_unique<Driver>();
  KTag list, pm;
  DemoArea(const std::string& echoid, const std::string& path, uint32_t kind, uint32_t type) {
    d->strings = {echoid, "", path};
    d->area_kind = kind;
    d->msgbase_type = type;
    d->msgno_list = &list;
    d->pm_list = &pm;
  }
};

struct Message {
  std::string from, to, subject;
  const char* orig = kHubAddress;  // where the sender writes from
  std::string kludges;  // "\x01..." lines, each ending in CR
  std::string body;     // lines ending in LF; stored with CR
  int64_t age_minutes = 0;
  bool netmail = false;
  uint32_t reply_to = 0;
};

std::string cr_lines(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\n') c = '\r';
  return out;
}

// Saves `m` as a new message; its number, 0 on failure.
uint32_t save(kmb_area& area, const Message& m) {
  KMsg k{};
  kmsg_copy_field(k.from_name, sizeof k.from_name, m.from.c_str(), m.from.size());
  kmsg_copy_field(k.to_name, sizeof k.to_name, m.to.c_str(), m.to.size());
  kmsg_copy_field(k.subject, sizeof k.subject, m.subject.c_str(), m.subject.size());
  ftn_addr from{}, own{};
  from.reset_parse(m.orig);
  own.reset_parse(kOwnAddress);
  k.orig = k.orig_stored = from;
  k.dest = k.dest_stored = m.netmail ? own : ftn_addr{};
  k.written = k.arrived = static_cast<uint32_t>(std::time(nullptr) - m.age_minutes * 60);
  k.attr.word[0] = m.netmail ? ATTR_PVT : 0;
  k.reply_to = m.reply_to;
  std::string text = m.kludges + cr_lines(m.body);
  k.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(k.text, text.data(), text.size());
  const int ok = area.save_msg(KMSG_NEW, &k);
  const uint32_t n = ok ? k.msgno : 0;
  kmsg_reset(k);
  if (!n) g_failed = true;
  return n;
}

// Makes `reply` the reply of `original` in the original's header: its first
// reply, or, when it has one, the end of the chain of further replies.
void link_reply(kmb_area& area, uint32_t original, uint32_t reply) {
  KMsg k{};
  k.msgno = original;
  if (!area.load_hdr(&k)) {
    g_failed = true;
    return;
  }
  if (k.replies[0] == 0) {
    k.replies[0] = reply;
    if (!area.save_hdr(KMSG_KEEP, &k)) g_failed = true;
    kmsg_reset(k);
    return;
  }
  uint32_t at = k.replies[0];
  kmsg_reset(k);
  for (;;) {
    KMsg r{};
    r.msgno = at;
    if (!area.load_hdr(&r)) {
      g_failed = true;
      return;
    }
    if (r.reply_next == 0) {
      r.reply_next = reply;
      if (!area.save_hdr(KMSG_KEEP, &r)) g_failed = true;
      kmsg_reset(r);
      return;
    }
    at = r.reply_next;
    kmsg_reset(r);
  }
}

std::string msgid(unsigned serial) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %08x", kHubAddress, 0x6d6f0000u + serial);
  return buf;
}

std::string kludge(const std::string& name, const std::string& value) { return "\x01" + name + ": " + value + "\r"; }

std::string tail(const char* area_line) {
  return std::string("\n--- Hub tosser 1.0\n * Origin: The demo hub (") + kHubAddress + ")\n" + area_line;
}

void write_netmail(const std::string& dir) {
  DemoArea<FidoArea> net("NETMAIL", dir + "/netmail/", AREA_NET, MT_OPUS);
  fs::create_directories(dir + "/netmail");
  net.d->open();
  Message m;
  m.netmail = true;
  m.from = kSysop;
  m.to = kUser;
  m.subject = "Your point address";
  m.kludges = "\x01INTL 2:9999/10 2:9999/10\r\x01TOPT 1\r" + kludge("MSGID", msgid(1));
  m.body =
      "Hello " + std::string(kUser) + ",\n\n"
      "your point number is 1, so your address is " + kOwnAddress + ".\n"
      "Netmail like this one is private: only you and I read it.\n\n"
      "Have fun with the new reader!\n\n" + kSysop + "\n";
  m.age_minutes = 90;
  save(*net.d, m);
  net.d->close();
}

void write_chat(const std::string& dir) {
  DemoArea<JamArea> chat("DEMO.CHAT", dir + "/jam/chat", AREA_ECHO, MT_JAM);
  chat.d->open();
  const char* area = "";
  Message first;
  first.from = kSysop;
  first.to = "All";
  first.subject = "Welcome to the demo echo";
  first.kludges = kludge("MSGID", msgid(2));
  first.body = "Welcome, everyone!\n\nThis is the first message of a thread. Press the reply\n"
               "keys to follow it, or read on with the next message.\n" + tail(area);
  first.age_minutes = 300;
  const uint32_t n1 = save(*chat.d, first);

  Message second;
  second.from = kUser;
  second.to = kSysop;
  second.subject = "Re: Welcome to the demo echo";
  second.orig = kOwnAddress;
  second.kludges = kludge("MSGID", std::string(kOwnAddress) + " 1a2b3c4d") + kludge("REPLY", msgid(2));
  second.body = " HS> Welcome, everyone!\n\nThank you! Glad to be here.\n\n"
                "--- KTR2\n * Origin: A demo point (" + std::string(kOwnAddress) + ")\n";
  second.age_minutes = 240;
  second.reply_to = n1;
  const uint32_t n2 = save(*chat.d, second);
  link_reply(*chat.d, n1, n2);

  Message third;
  third.from = kSysop;
  third.to = kUser;
  third.subject = "Re: Welcome to the demo echo";
  third.kludges = kludge("MSGID", msgid(3)) + kludge("REPLY", std::string(kOwnAddress) + " 1a2b3c4d");
  third.body = " DP> Thank you! Glad to be here.\n\nYou are welcome. The next message in\n"
               "this echo is a long one, to try the scrolling.\n" + tail(area);
  third.age_minutes = 200;
  third.reply_to = n2;
  const uint32_t n3 = save(*chat.d, third);
  link_reply(*chat.d, n2, n3);

  Message fourth;
  fourth.from = "Another Reader";
  fourth.orig = "2:9999/20";
  fourth.to = kSysop;
  fourth.subject = "Re: Welcome to the demo echo";
  fourth.kludges = kludge("MSGID", "2:9999/20 00000004") + kludge("REPLY", msgid(2));
  fourth.body = " HS> This is the first message of a thread.\n\nA second reply to the first message.\n" + tail(area);
  fourth.age_minutes = 150;
  fourth.reply_to = n1;
  const uint32_t n4 = save(*chat.d, fourth);
  link_reply(*chat.d, n1, n4);

  // Written on a system whose mail is in Latin-1: the CHRS line names the
  // set, and the translation table shows its letters on this screen.
  Message fifth;
  fifth.from = "J\xfcrgen M\xfcller";
  fifth.orig = "2:9999/30";
  fifth.to = "All";
  fifth.subject = "Gr\xfc\xdf" "e aus K\xf6ln";
  fifth.kludges = kludge("MSGID", "2:9999/30 00000006") + kludge("CHRS", "LATIN-1 2");
  fifth.body = "Hallo zusammen,\n\nviele Gr\xfc\xdf" "e aus K\xf6ln! This message was written in Latin-1:\n"
               "its umlauts show here because the set-up names a table from LATIN-1 to\n"
               "IBMPC, the screen's character set.\n" + tail(area);
  fifth.age_minutes = 100;
  save(*chat.d, fifth);
  chat.d->close();
}

void write_news(const std::string& dir) {
  DemoArea<JamArea> news("DEMO.NEWS", dir + "/jam/news", AREA_ECHO, MT_JAM);
  news.d->open();
  Message m;
  m.from = kSysop;
  m.to = "All";
  m.subject = "A long message";
  m.kludges = kludge("MSGID", msgid(5));
  m.body = "A long message, to page through.\n\n";
  for (int i = 1; i <= 200; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "Line %3d of 200: the quick brown fox jumps over the lazy dog.\n", i);
    m.body += line;
  }
  m.body += tail("");
  m.age_minutes = 60;
  save(*news.d, m);
  news.d->close();
}

// The translation tables of share/xlat (share/make_xlat_tables.py), each
// pair of sets as XLATTABLE names it.
struct TableFile {
  const char* from;
  const char* to;
  const char* file;
};
constexpr TableFile kTables[] = {
    {"IBMPC", "IBMPC", "ibmpc_ibmpc.xlt"},       {"LATIN-1", "IBMPC", "latin1_ibmpc.xlt"},
    {"IBMPC", "LATIN-1", "ibmpc_latin1.xlt"},    {"CP850", "IBMPC", "cp850_ibmpc.xlt"},
    {"IBMPC", "CP850", "ibmpc_cp850.xlt"},       {"CP866", "IBMPC", "cp866_ibmpc.xlt"},
    {"IBMPC", "CP866", "ibmpc_cp866.xlt"},       {"KOI8-R", "IBMPC", "koi8r_ibmpc.xlt"},
    {"IBMPC", "KOI8-R", "ibmpc_koi8r.xlt"},      {"ISO-8859-5", "IBMPC", "iso8859_5_ibmpc.xlt"},
    {"IBMPC", "ISO-8859-5", "ibmpc_iso8859_5.xlt"}, {"CP1251", "IBMPC", "cp1251_ibmpc.xlt"},
    {"IBMPC", "CP1251", "ibmpc_cp1251.xlt"},
};

std::string config_text(const std::string& dir) {
  std::string tables;
  for (const TableFile& t : kTables) {
    char line[128];
    std::snprintf(line, sizeof line, "XLATTABLE  %-10s %-10s %s\n", t.from, t.to, t.file);
    tables += line;
  }
  return "; The demo set-up of KTR2. Change what you like: the demo command keeps\n"
         "; this file and the message bases as they are once they exist.\n"
         "USERNAME   " + std::string(kUser) + "\n"
         "ADDRESS    " + kOwnAddress + "\n"
         "ORIGIN     \"A demo point\"\n"
         "AREAPATH   " + dir + "/\n"
         "JAMPATH    " + dir + "/\n"
         "AREASCAN   *\n"
         "; The character sets: mail in one of these sets is shown in the screen's\n"
         "; (IBMPC), and what is written here goes out in IBMPC with a CHRS line.\n"
         "XLATDIRECTORY " + dir + "/xlat/\n" + tables +
         "XLATEXPORT IBMPC\n"
         "AREA NETMAIL   \"Netmail\"                  N " + dir + "/netmail/\n"
         "AREA DEMO.CHAT \"Chat in the demo echo\"    J " + dir + "/jam/chat\n"
         "AREA DEMO.NEWS \"News of the demo hub\"     J " + dir + "/jam/news\n";
}

bool write_config(const std::string& path, const std::string& text) {
  const int fd = platform::create_exclusive(path.c_str(), 0600);
  if (fd < 0) return false;
  const bool ok = platform::write_file(fd, text.data(), text.size()) == static_cast<int64_t>(text.size()) &&
                  platform::commit_file(fd) == 0;
  platform::close_file(fd);
  if (!ok) platform::remove_file(path.c_str());
  return ok;
}

// The help source and the translation tables, copied from `share` into the
// set-up: the help source as KESTHELP.CFG, which the program compiles at
// start-up, the tables into xlat/. False when one could not be copied.
bool copy_shared_files(const std::string& share, const std::string& dir) {
  std::error_code ec;
  fs::copy_file(share + "/kesthelp.cfg", dir + "/KESTHELP.CFG", ec);
  if (ec) {
    std::fprintf(stderr, "%s/kesthelp.cfg cannot be copied: %s\n", share.c_str(), ec.message().c_str());
    return false;
  }
  fs::create_directories(dir + "/xlat", ec);
  for (const TableFile& t : kTables) {
    fs::copy_file(share + "/xlat/" + t.file, dir + "/xlat/" + t.file, ec);
    if (ec) {
      std::fprintf(stderr, "%s/xlat/%s cannot be copied: %s\n", share.c_str(), t.file, ec.message().c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY [SHARE]\n", argv[0]);
    return 1;
  }
  const std::string share = argc == 3 ? argv[2] : KTR_SHARE_DIR;
  std::error_code ec;
  const std::string dir = fs::absolute(argv[1], ec).lexically_normal().string();
  const std::string cfg = dir + "/KESTRO.CFG";
  if (fs::exists(cfg, ec)) {
    std::printf("The demo set-up in %s is kept as it is.\n", dir.c_str());
    return 0;
  }
  if (fs::exists(dir + "/jam", ec) || fs::exists(dir + "/netmail", ec)) {
    std::fprintf(stderr, "%s holds message bases but no KESTRO.CFG; nothing was written.\n", dir.c_str());
    return 1;
  }
  fs::create_directories(dir, ec);
  if (ec || ::chmod(dir.c_str(), 0700) != 0) {
    std::fprintf(stderr, "%s cannot be made: %s\n", dir.c_str(), ec ? ec.message().c_str() : std::strerror(errno));
    return 1;
  }
  fs::create_directories(dir + "/jam", ec);
  if (!copy_shared_files(share, dir)) return 1;

  KLog log;
  const std::string log_path = dir + "/demo_setup.log";
  log.open(log_path.c_str(), "ktr2_demo_setup", "DEMO", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
  kmb_settings.user_names = {kUser};
  app_hooks().error_exit = on_fatal;
  FidoInit("LASTREAD", 0, 0, 0, dir.c_str());
  JamInit(dir.c_str(), 0);
  write_netmail(dir);
  if (!g_failed) write_chat(dir);
  if (!g_failed) write_news(dir);
  JamExit();
  FidoExit();
  log.close();
  if (g_failed || !write_config(cfg, config_text(dir))) {
    std::fprintf(stderr, "The demo set-up could not be written; see %s.\n", log_path.c_str());
    return 1;
  }
  std::remove(log_path.c_str());
  std::printf("A demo set-up was written to %s.\n", dir.c_str());
  return 0;
}
