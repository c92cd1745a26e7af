#include "config/help_compiler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/file_dependencies.h"
#include "config/kestro_cfg.h"
#include "config/source_stamps.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"

namespace {

constexpr kkey kHelpKey = 0x3B00;  // F1
constexpr int32_t kFirstCategory = 1000;
constexpr size_t kRecordSize = 36;
constexpr size_t kNameChars = 29;

// One line with its own line end, as the source has it. False at the end.
bool read_raw_line(kfile& f, std::string& line) {
  line.clear();
  for (;;) {
    const int c = f.fgetc();
    if (c == EOF) return !line.empty();
    line.push_back(static_cast<char>(c));
    if (c == '\n') return true;
  }
}

bool begins(const std::string& line, const char* marker) {
  const size_t n = std::strlen(marker);
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != marker[i]) return false;
  }
  return true;
}

struct Record {
  uint16_t number = 0;
  std::string name;
  int32_t offset = 0;  // within the texts; the header is added when written
};

// The help file of a source: the index and the texts.
struct Compiled {
  std::vector<Record> records;
  std::string texts;
};

void compile(kfile& f, const std::string& source, Compiled& out) {
  const std::string file = file_name_part(source.c_str());
  bool inside = false;
  bool skipping = false;  // inside a category that is left out
  unsigned line_no = 0;
  std::string line;
  while (read_raw_line(f, line)) {
    ++line_no;
    if (begins(line, "*B ")) {
      const char* p = line.c_str() + 3;
      while (*p == ' ' || *p == '\t') ++p;
      char* end = nullptr;
      const unsigned long number = std::strtoul(p, &end, 10);
      if (end != p && number > 65535) {
        CfgPrintf("\n\376 %s: Help category number in line %u is over 65535; the category is left out.",
                  file.c_str(), line_no);
        CfgBeep();
        ++CfgErrorCount;
        inside = false;
        skipping = true;
        continue;
      }
      skipping = false;
      inside = true;
      Record r;
      r.number = static_cast<uint16_t>(number);
      const size_t comma = line.find(',');
      if (comma != std::string::npos) {
        std::string name = line.substr(comma + 1);
        strtrim(name);
        strltrim(name);
        r.name = name.substr(0, kNameChars);
      }
      out.texts += line;
      r.offset = static_cast<int32_t>(out.texts.size());
      out.records.push_back(r);
      continue;
    }
    if (skipping) {
      if (begins(line, "*E")) skipping = false;
      continue;
    }
    if (!inside) continue;
    out.texts += line;
    if (begins(line, "*E")) inside = false;
  }
}

std::string help_file_bytes(const Compiled& c) {
  const size_t head = 4 + kRecordSize * (c.records.size() + 1) + 4;
  std::string out = "*I\r\n";
  for (const Record& r : c.records) {
    unsigned char rec[kRecordSize] = {};
    store_put_u16(rec, r.number);
    std::memcpy(rec + 2, r.name.data(), r.name.size());
    store_put_i32(rec + 32, static_cast<int32_t>(head) + r.offset);
    out.append(reinterpret_cast<const char*>(rec), kRecordSize);
  }
  unsigned char closing[kRecordSize] = {};
  store_put_i32(closing + 32, -1);
  out.append(reinterpret_cast<const char*>(closing), kRecordSize);
  out += "\r\n\r\n";
  return out + c.texts;
}

}  // namespace

int CompileHelp(int force, const HelpLook& look) {
  const std::string source = CfgFullPath(CFG->help_source.c_str());
  const std::string image = CfgFullPath(CFG->help_image.c_str());
  // Recorded as the other sources are (size and exact times, also when it
  // is missing): an edit within the two seconds of its time stamp makes the
  // next start compile, and the compile starts from a zero stamp.
  AddFileDependency(source.c_str(), 0);
  if (force >= 2 || compare_file_time(source.c_str(), image.c_str()) > 0 ||
      FileChanged(CFG->help_source_stamp, source.c_str())) {
    kfile f;
    if (f.fopen(source.c_str(), "rb", CFG->share_mode)) {
      f.setvbuf(nullptr, _IOFBF, 8192);
      CFG->help_source_stamp = get_file_stamp(source.c_str());
      if (!CfgOptions.quiet) CfgPrintf("\n\376 Reading %s", source.c_str());
      Compiled c;
      compile(f, source, c);
      f.close();
      const std::string bytes = help_file_bytes(c);
      // Written beside the old file and renamed over it: a compile that
      // cannot be written leaves the old file in use.
      if (!replace_file(image.c_str(), bytes.data(), bytes.size()))
        CfgPrintf("\n\376 %s could not be written; the help file there was stays in use.", image.c_str());
    }
  }
  help_define(image.c_str(), kHelpKey, look.window_attr, look.text_attr, look.xref_attr, look.selected_attr,
              nullptr);
  help_block.index_offset = 0;
  help_block.compiler_word = CFG->share_mode;
  help_window(0, 0, kvid.screen_rows - 2, kvid.screen_cols - 1, look.border_type, 0);
  help_set(kFirstCategory);
  return 0;
}
