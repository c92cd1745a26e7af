// A crashmail installation in a scratch directory, for the tests that let
// the real tosser read what we write and write what we read: its
// configuration, the runs of crashwrite, crashmail and crashexport, and the
// type-2 packets they leave.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace ktr_test {

// Whether crashwrite and crashmail can be run here.
inline bool have_crashmail() { return have_program("crashmail") && have_program("crashwrite"); }

// One area of a crashmail configuration.
struct CrashmailArea {
  std::string tag;     // "NETMAIL" makes the netmail area
  std::string format;  // "MSG" (path is the directory) or "JAM" (path is the base)
  std::string path;
  std::string lines;   // lines that belong to the area, such as "EXPORT 2:200/2.0\n"
};

// What the crashmail configurations of the tests choose; the directories
// (in/, out/, tmp/ and the packet directory) and the log, dupe and
// statistics files always lie in the site directory.
struct CrashmailConfig {
  std::string sysop = "Test Sysop";
  std::string aka = "2:200/1.0";  // the address of the site and of every area
  int log_level = 6;
  std::string dupe_mode;            // empty: crashmail's own choice
  std::string packet_dir = "out";   // where crashmail puts the packets it makes
  std::string lines;                // further lines: DEFAULTZONE, NOROUTE, DOMAIN, NODE...
  std::vector<CrashmailArea> areas;
};

// One message of a type-2 packet.
struct PacketMessage {
  uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attr = 0;
  std::string date, to, from, subject, text;
};

// The messages of a type-2 packet (a header of 58 bytes, then packed
// messages); stops at the end marker or at anything that does not fit.
inline std::vector<PacketMessage> parse_packet(const std::string& pkt) {
  std::vector<PacketMessage> out;
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(pkt[at]) | (uint8_t(pkt[at + 1]) << 8)); };
  size_t p = 58;
  auto cstr = [&](size_t max) {
    std::string s;
    while (p < pkt.size() && pkt[p] != '\0' && s.size() < max) s += pkt[p++];
    if (p < pkt.size() && pkt[p] == '\0') ++p;
    return s;
  };
  while (p + 34 <= pkt.size() && u16(p) == 2) {
    PacketMessage m;
    m.orig_node = u16(p + 2);
    m.dest_node = u16(p + 4);
    m.orig_net = u16(p + 6);
    m.dest_net = u16(p + 8);
    m.attr = u16(p + 10);
    p += 14;
    m.date = std::string(pkt.data() + p, strnlen(pkt.data() + p, 20));
    p += 20;
    m.to = cstr(36);
    m.from = cstr(36);
    m.subject = cstr(72);
    m.text = cstr(1u << 20);
    out.push_back(m);
  }
  return out;
}

// The files in `dir` that end in one of `extensions`, sorted by name (which
// crashmail and crashwrite take from the clock: oldest first).
inline std::vector<std::string> packet_files(const std::string& dir,
                                             std::initializer_list<const char*> extensions = {".pkt"}) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    for (const char* x : extensions)
      if (e.path().extension() == x) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A crashmail site in `root` (which exists): its configuration and the runs
// of the peer programs over it. The last run's output (stdout and stderr)
// stays readable through output() until the next run.
class CrashmailSite {
 public:
  CrashmailSite(const std::string& root, const CrashmailConfig& config) : root_(root) {
    namespace fs = std::filesystem;
    for (const std::string& d : {std::string("in"), std::string("out"), std::string("tmp"), config.packet_dir})
      fs::create_directories(root_ + "/" + d);
    for (const CrashmailArea& a : config.areas)
      fs::create_directories(a.format == "MSG" ? fs::path(a.path) : fs::path(a.path).parent_path());
    std::string t = "SYSOP \"" + config.sysop + "\"\n" +
                    "LOGFILE \"" + root_ + "/crashmail.log\"\n" +
                    "LOGLEVEL " + std::to_string(config.log_level) + "\n" +
                    "DUPEFILE \"" + root_ + "/dupes\" 200\n" +
                    (config.dupe_mode.empty() ? "" : "DUPEMODE " + config.dupe_mode + "\n") +
                    "INBOUND \"" + root_ + "/in\"\n" +
                    "OUTBOUND \"" + root_ + "/out\"\n" +
                    "TEMPDIR \"" + root_ + "/tmp\"\n" +
                    "CREATEPKTDIR \"" + root_ + "/tmp\"\n" +
                    "PACKETDIR \"" + root_ + "/" + config.packet_dir + "\"\n" +
                    "STATSFILE \"" + root_ + "/stats\"\n" +
                    "AKA " + config.aka + "\n" + config.lines;
    for (const CrashmailArea& a : config.areas)
      t += (a.tag == "NETMAIL" ? "NETMAIL \"" : "AREA \"") + a.tag + "\" " + config.aka + " " +
           a.format + " \"" + a.path + "\"\n" + a.lines;
    write_file(prefs_path(), t);
  }
  CrashmailSite(const CrashmailSite&) = delete;
  CrashmailSite& operator=(const CrashmailSite&) = delete;

  const std::string& root() const { return root_; }
  std::string prefs_path() const { return root_ + "/crashmail.prefs"; }
  // A directory of the site, with the slash that ends it.
  std::string dir(const std::string& name) const { return root_ + "/" + name + "/"; }

  // Runs `argv` for at most `seconds`, with the "NAME=value" entries of
  // `env` over our environment; returns its exit code, -1 when it did not
  // run to its end.
  int run(const std::vector<std::string>& argv, double seconds = 60,
          const std::vector<std::string>& env = {}) {
    return run_program(argv, output_path(), seconds, env);
  }
  std::string output() const { return read_file(output_path()); }

  // crashwrite puts one message with the text `body` as a packet into
  // `into`; `keywords` are its other arguments (FROMNAME, AREA...).
  int crashwrite(const std::string& into, const std::vector<std::string>& keywords,
                 const std::string& body) {
    std::string text = root_ + "/body.txt";
    write_file(text, body);
    std::vector<std::string> argv = {"crashwrite", "DIR", into, "TEXT", text};
    argv.insert(argv.end(), keywords.begin(), keywords.end());
    return run(argv);
  }

  // crashmail with this site's configuration and the arguments `args`.
  int crashmail(const std::vector<std::string>& args, double seconds = 60,
                const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {"crashmail", "SETTINGS", prefs_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, seconds, env);
  }

 private:
  std::string output_path() const { return root_ + "/output.txt"; }

  std::string root_;
};

// The site of a point 2:250/1 whose hub 2:250/2 sends it echomail: a
// netmail folder, a bad folder, the JAM echo LINUX.ECHO at dir/Jam/Linux
// and the *.MSG echo FIDO.MSG at dir/Fido/Msg.
inline CrashmailConfig point_site_config(const std::string& dir) {
  CrashmailConfig c;
  c.sysop = "Sysop Name";
  c.aka = "2:250/1.0";
  c.dupe_mode = "IGNORE";
  c.lines = "DEFAULTZONE 2\nNOROUTE\nNODE 2:250/2 \"\" \"\"\n";
  c.areas = {{"NETMAIL", "MSG", dir + "/Netmail", ""},
             {"LINUX.ECHO", "JAM", dir + "/Jam/Linux", "EXPORT 2:250/2\n"},
             {"FIDO.MSG", "MSG", dir + "/Fido/Msg", ""},
             {"BAD", "MSG", dir + "/bad", ""}};
  return c;
}

// crashmail tosses `n` messages from the hub into LINUX.ECHO (subjects
// "Message 0" ...), through packets that crashwrite makes in dir/pkt.
// True when every step ran.
inline bool toss_echomail(CrashmailSite& site, const std::string& dir, int n) {
  std::filesystem::create_directories(dir + "/pkt");
  for (int i = 0; i < n; ++i)
    if (site.crashwrite(dir + "/pkt", {"FROMNAME", "Ann Echo", "FROMADDR", "2:250/2", "TONAME", "All", "SUBJECT",
                                       "Message " + std::to_string(i), "AREA", "LINUX.ECHO"},
                        "Text " + std::to_string(i) + "\n") != 0)
      return false;
  return site.crashmail({"TOSSDIR", dir + "/pkt", "NOSECURITY"}) == 0;
}

}  // namespace ktr_test
