// EchoListClass: the echo entries (tag, path or board, description) that an
// area-file importer has read from an AREAS.BBS-style file, and the
// description entries, kept while the configuration is compiled.
//
// The configuration compiler looks entries up from below this subsystem
// without linking to it, so the calls it makes are defined here.
#pragma once

#include <string>
#include <vector>

class EchoListClass {
 public:
  struct Echo {
    std::string tag;
    std::string path;
    std::string desc;
  };
  struct Description {
    std::string tag;
    std::string desc;
  };

  void add_echo(std::string tag, std::string path, std::string desc) {
    echoes.push_back(Echo{std::move(tag), std::move(path), std::move(desc)});
  }
  void add_description(std::string tag, std::string desc) {
    descriptions.push_back(Description{std::move(tag), std::move(desc)});
  }

  // Empties both lists.
  void free_all() {
    echoes.clear();
    echoes.shrink_to_fit();
    descriptions.clear();
    descriptions.shrink_to_fit();
  }

  // Finds the first echo entry whose path equals `path` ignoring ASCII case:
  // its tag goes to `echoid` and, when `desc` is blank, its description to
  // `desc`. Returns 1 when found, else 0.
  int find_by_path(std::string& echoid, const std::string& path, std::string& desc) const {
    for (const Echo& e : echoes) {
      if (!equal_nocase(e.path, path)) continue;
      echoid = e.tag;
      bool blank = true;
      for (char c : desc)
        if (static_cast<unsigned char>(c) > 32) blank = false;
      if (blank) desc = e.desc;
      return 1;
    }
    return 0;
  }

  std::vector<Echo> echoes;
  std::vector<Description> descriptions;

 private:
  static bool equal_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
      if (x != y) return false;
    }
    return true;
  }
};
