// A crashmail installation in a temporary directory, with a netmail area and
// an echo area stored as *.MSG, for the tests that let the real tosser read
// what we write and write what we read. crashwrite makes the packets that
// crashmail tosses; SCANAREA exports into packets that read_packets parses.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fidotest {

// One message of a type-2 packet.
struct PacketMsg {
  uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attr = 0;
  std::string date, to, from, subject, text;
};

class CrashmailSite {
 public:
  // With `routed`, netmail goes out through 2:200/2 instead of being
  // imported where it arrives.
  explicit CrashmailSite(const std::string& root, bool routed = false) : root_(root) {
    namespace fs = std::filesystem;
    for (const char* d : {"in", "out", "tmp", "pkt", "net", "echo", "bad"})
      fs::create_directories(root_ + "/" + d);
    std::ofstream prefs(prefs_path());
    prefs << "SYSOP \"Test Sysop\"\n"
          << "LOGFILE \"" << root_ << "/crashmail.log\"\n"
          << "LOGLEVEL 6\n"
          << "DUPEFILE \"" << root_ << "/dupes\" 200\n"
          << "DUPEMODE BAD\n"
          << "DEFAULTZONE 2\n"
          << "INBOUND \"" << root_ << "/in\"\n"
          << "OUTBOUND \"" << root_ << "/out\"\n"
          << "TEMPDIR \"" << root_ << "/tmp\"\n"
          << "CREATEPKTDIR \"" << root_ << "/tmp\"\n"
          << "PACKETDIR \"" << root_ << "/pkt\"\n"
          << "STATSFILE \"" << root_ << "/stats\"\n"
          << (routed ? "" : "NOROUTE\n")
          << "FORCEINTL\n"
          << "AKA 2:200/1.0\n"
          << "DOMAIN \"FidoNet\"\n"
          << "NODE 2:200/2.0 \"\" \"\"\n"
          << (routed ? "ROUTE \"2:*/*.*\" \"2:200/2.0\" 2:200/1.0\n" : "")
          << "MSG_HIGHWATER\n"
          << "NETMAIL \"NETMAIL\" 2:200/1.0 MSG \"" << root_ << "/net\"\n"
          << "AREA \"BAD\" 2:200/1.0 MSG \"" << root_ << "/bad\"\n"
          << "AREA \"TEST\" 2:200/1.0 MSG \"" << root_ << "/echo\"\n"
          << "EXPORT 2:200/2.0\n";
  }

  std::string prefs_path() const { return root_ + "/crashmail.prefs"; }
  std::string dir(const char* name) const { return root_ + "/" + name + "/"; }

  // Runs a program with an argument vector; its output goes to a file that
  // output() gives back. Returns the exit code, -1 when it did not run.
  int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string out = root_ + "/output.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output() const {
    std::ifstream in(root_ + "/output.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // crashwrite into the inbound, with TEXT from `body`; `extra` adds keywords.
  int write_packet(const std::vector<std::string>& extra, const std::string& body) {
    std::string text = root_ + "/body.txt";
    std::ofstream(text) << body;
    std::vector<std::string> args = {"crashwrite", "DIR", root_ + "/in", "TEXT", text};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }

  int toss() { return run({"crashmail", "SETTINGS", prefs_path(), "TOSS", "NOSECURITY"}); }
  int scan_area(const std::string& tag) {
    return run({"crashmail", "SETTINGS", prefs_path(), "SCANAREA", tag});
  }

  // The messages of every packet crashmail has written, oldest file first;
  // the packets are removed, so the next call sees only new ones.
  std::vector<PacketMsg> take_packets() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* d : {"pkt", "out"})
      for (const auto& e : fs::directory_iterator(root_ + "/" + d))
        if (e.path().extension() == ".pkt" || e.path().extension() == ".out")
          files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<PacketMsg> msgs;
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::string b((std::istreambuf_iterator<char>(in)), {});
      parse(b, &msgs);
      fs::remove(f);
    }
    for (const auto& e : fs::directory_iterator(root_ + "/out")) fs::remove(e.path());
    return msgs;
  }

 private:
  static uint16_t w(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
  }
  static std::string cstr(const std::string& b, size_t* at) {
    size_t end = b.find('\0', *at);
    if (end == std::string::npos) end = b.size();
    std::string s = b.substr(*at, end - *at);
    *at = end + 1;
    return s;
  }
  static void parse(const std::string& b, std::vector<PacketMsg>* out) {
    size_t at = 58;
    while (at + 34 <= b.size() && w(b, at) == 2) {
      PacketMsg m;
      m.orig_node = w(b, at + 2);
      m.dest_node = w(b, at + 4);
      m.orig_net = w(b, at + 6);
      m.dest_net = w(b, at + 8);
      m.attr = w(b, at + 10);
      m.date = b.substr(at + 14, 20).c_str();
      at += 34;
      m.to = cstr(b, &at);
      m.from = cstr(b, &at);
      m.subject = cstr(b, &at);
      m.text = cstr(b, &at);
      out->push_back(m);
    }
  }

  std::string root_;
};

}  // namespace fidotest
