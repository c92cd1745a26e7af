// The crashmail site of the *.MSG tests: a netmail area and an echo area
// stored as *.MSG beside our areas. crashwrite makes the packets that
// crashmail tosses; SCANAREA exports into packets that take_packets() reads.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/crashmail.h"

namespace fidotest {

using PacketMsg = ktr_test::PacketMessage;

class CrashmailSite : public ktr_test::CrashmailSite {
 public:
  // With `routed`, netmail goes out through 2:200/2 instead of being
  // imported where it arrives.
  explicit CrashmailSite(const std::string& root, bool routed = false)
      : ktr_test::CrashmailSite(root, config(root, routed)) {}

  // crashwrite into the inbound, with TEXT from `body`; `extra` adds keywords.
  int write_packet(const std::vector<std::string>& extra, const std::string& body) {
    return crashwrite(root() + "/in", extra, body);
  }

  int toss() { return crashmail({"TOSS", "NOSECURITY"}); }
  int scan_area(const std::string& tag) { return crashmail({"SCANAREA", tag}); }

  // The messages of every packet crashmail has written, oldest file first;
  // the packets are removed, so the next call sees only new ones.
  std::vector<PacketMsg> take_packets() {
    namespace fs = std::filesystem;
    std::vector<std::string> files = ktr_test::packet_files(root() + "/pkt", {".pkt", ".out"});
    for (const std::string& f : ktr_test::packet_files(root() + "/out", {".pkt", ".out"}))
      files.push_back(f);
    std::sort(files.begin(), files.end());
    std::vector<PacketMsg> msgs;
    for (const std::string& f : files) {
      for (PacketMsg& m : ktr_test::parse_packet(ktr_test::read_file(f))) msgs.push_back(m);
      fs::remove(f);
    }
    for (const auto& e : fs::directory_iterator(root() + "/out")) fs::remove(e.path());
    return msgs;
  }

 private:
  static ktr_test::CrashmailConfig config(const std::string& root, bool routed) {
    ktr_test::CrashmailConfig c;
    c.dupe_mode = "BAD";
    c.packet_dir = "pkt";
    c.lines = std::string("DEFAULTZONE 2\n") + (routed ? "" : "NOROUTE\n") +
              "FORCEINTL\n"
              "DOMAIN \"FidoNet\"\n"
              "NODE 2:200/2.0 \"\" \"\"\n" +
              (routed ? "ROUTE \"2:*/*.*\" \"2:200/2.0\" 2:200/1.0\n" : "") + "MSG_HIGHWATER\n";
    c.areas = {{"NETMAIL", "MSG", root + "/net", ""},
               {"BAD", "MSG", root + "/bad", ""},
               {"TEST", "MSG", root + "/echo", "EXPORT 2:200/2.0\n"}};
    return c;
  }
};

}  // namespace fidotest
