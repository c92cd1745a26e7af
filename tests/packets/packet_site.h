// The packet tests' set-up: a compiled configuration with JAM and *.MSG
// areas and the QWK and SOUP settings, the drivers started as start-up
// starts them, the headless console with the status line, and the packet
// fixture scripts (tests/fixtures/packets) as the peer that writes the
// packets we import and reads the ones we export.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "msgbase/kmsg.h"
#include "tests/reader/scanning/scan_site.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fixture_script.h"

namespace ktr_test {

namespace fs = std::filesystem;

inline std::string packet_script(const char* name) {
  return std::string(KTR_SOURCE_DIR) + "/tests/fixtures/packets/" + name;
}

// One message as the base holds it.
struct StoredMsg {
  KMsg header{};
  std::string text;
};

class PacketSite : public ScanSite {
 protected:
  void SetUp() override {
    ScanSite::SetUp();
    qwk_in = site.path("qwk/in/");
    qwk_out = site.path("qwk/out/");
    soup_in = site.path("soup/in/");
    soup_out = site.path("soup/out/");
    for (const std::string& d : {qwk_in, qwk_out, soup_in, soup_out}) fs::create_directories(d);
  }

  // Runs a fixture script; its exit code, its output in *out.
  int script(const char* name, const std::vector<std::string>& args, std::string* out = nullptr) {
    FixtureScript s(packet_script(name), "", site.path("script.out"));
    return s.run(args, out);
  }
  // Writes the QWK packet of `scenario` (a name or a JSON file) into the
  // QWK import folder.
  void qwk_packet(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"write", qwk_in, scenario};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out;
    ASSERT_EQ(script("qwk_packet.py", args, &out), 0) << out;
  }
  void soup_packet(const std::string& scenario) {
    std::string out;
    ASSERT_EQ(script("soup_packet.py", {"write", soup_in, scenario}, &out), 0) << out;
  }
  // A description file for a script, written into the site.
  std::string desc(const std::string& name, const std::string& json) {
    site.write(name, json);
    return site.path(name);
  }

  // Every message of an area, in number order, as the base holds it.
  std::vector<StoredMsg> stored(const char* echoid) {
    std::vector<StoredMsg> out;
    Area& a = area(echoid);
    AreaOpen(a);
    for (uint32_t i = 1; i <= a.msgnos.count(); ++i) {
      StoredMsg m;
      m.header.msgno = a.msgnos.at(i);
      if (a.driver->load_msg(&m.header)) m.text = m.header.text ? m.header.text : "";
      kmsg_free_text(m.header.text);
      m.header.text = nullptr;
      out.push_back(m);
    }
    AreaClose(a);
    return out;
  }

  bool exists(const std::string& path) const { return fs::exists(path); }
  // The names in a folder, sorted, each with a trailing '/' for a folder.
  static std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      out.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string qwk_in, qwk_out, soup_in, soup_out;
};

// The lines of a stored text (CR ended).
inline std::vector<std::string> cr_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t e = text.find('\r', at);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(at, e - at));
    at = e + 1;
  }
  return out;
}

}  // namespace ktr_test
