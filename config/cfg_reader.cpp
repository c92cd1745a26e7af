#include "config/cfg_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/keyword_table.h"
#include "config/qwk.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "foundation/util/tokens.h"
#include "platform/file.h"

CfgReaderOptions CfgOptions;
char* KeywordArg = nullptr;
int CfgErrorCount = 0;
uint16_t CurrentKeywordHash = 0;

namespace {

constexpr uint16_t kHashIf = keyword_hash("IF");
constexpr uint16_t kHashElif = keyword_hash("ELIF");
constexpr uint16_t kHashElseif = keyword_hash("ELSEIF");
constexpr uint16_t kHashElse = keyword_hash("ELSE");
constexpr uint16_t kHashEndif = keyword_hash("ENDIF");
constexpr uint16_t kHashIgnore = keyword_hash("IGNORE");
constexpr uint16_t kHashInclude = keyword_hash("INCLUDE");
constexpr uint16_t kHashAreafile = keyword_hash("AREAFILE");
// Accepted lines that do nothing.
constexpr uint16_t kHashNoop = keyword_hash("NOOPLINE");
constexpr uint16_t kHashRemark = keyword_hash("REMARKLINE");

static_assert(kHashIf == 0x4946 && kHashInclude == 0x379B);

// Lines are read 1023 characters at a time; a longer line is refused as a
// whole, so its tail is never taken for a keyword line of its own.
constexpr int kLineBuffer = 1024;

// Files may include each other; a file that includes itself (or a longer
// cycle) stops here instead of exhausting the stack.
constexpr int kMaxDepth = 16;

void default_sink(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}
void (*g_sink)(const char*) = default_sink;

void default_beep() { default_sink("\a"); }
void (*g_beep)() = default_beep;

// Shared by every file of one compile: an IF opened in an included file
// stays open in the file that included it.
int g_depth = 0;
int g_in_block = 0;
int g_else_seen = 0;
int g_condition = 0;
// The open block began inside an IGNORE stretch: its ENDIF belongs to the
// stretch's text and must not end the stretch.
int g_block_in_ignore = 0;

// The file and line being read, for messages.
std::string g_file_name;
unsigned g_line = 0;

// The files open in the chain of includes, by identity (device, inode), so
// that a file including itself, directly or through others, is refused
// instead of read again and again.
std::vector<std::pair<uint64_t, uint64_t>> g_open_files;

// What a configured name names: false when it is nothing, or no plain file
// (a device or a directory is never read as a configuration).
bool regular_file(const std::string& full, platform::path_info* info) {
  return platform::stat_path(native_path(full).c_str(), info) == 0 && info->is_regular;
}

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void mark_soup_news() {
  if (CFG->soup_newsrc.empty()) return;
  kfile file;
  if (!file.fopen(CFG->soup_newsrc.c_str(), "rt", platform::share_deny_none)) return;
  AddFileDependency(CFG->soup_newsrc.c_str(), 0);
  char line[512];
  while (file.fgets(line, sizeof line)) {
    char* cut = std::strpbrk(line, ":! ");
    if (!cut) continue;
    *cut = '\0';
    Area* area = AREAS.area_by_echoid(line);
    if (!area) continue;
    uint32_t& kind = area->driver->area_kind;
    kind |= AREA_SOUP | ((kind & AREA_NET) ? AREA_EMAIL : AREA_NEWS);
  }
}

void mark_soup_mail() {
  if (CFG->soup_email_area.empty()) return;
  if (Area* area = AREAS.area_by_echoid(CFG->soup_email_area.c_str()))
    area->driver->area_kind |= AREA_SOUP | AREA_EMAIL;
}

void mark_qwk() {
  if (!QWK) return;
  for (int b = QWK->first_bbs(); b; b = QWK->next_bbs())
    for (int c = QWK->first_conf(); c; c = QWK->next_conf())
      if (Area* area = AREAS.area_by_echoid(QWK->conf_echo()))
        area->driver->area_kind |= AREA_QWK;
}

}  // namespace

void CfgTraceLine(const char* what) {
  if (!CfgOptions.trace) return;
  if (g_line == 0)
    CfgPrintf("\n  %s.", what);
  else
    CfgPrintf("\n  %s: %s at line %u.", g_file_name.c_str(), what, g_line);
}

void SetCfgOutput(void (*sink)(const char*)) { g_sink = sink ? sink : default_sink; }
void SetCfgBeep(void (*beep)()) { g_beep = beep ? beep : default_beep; }

void CfgBeep() {
  if (!CfgOptions.mute) g_beep();
}

void CfgPrintf(const char* format, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  g_sink(buf);
}

void ResetCfgReader() {
  g_depth = 0;
  g_in_block = 0;
  g_else_seen = 0;
  g_condition = 0;
  g_block_in_ignore = 0;
  CfgErrorCount = 0;
  KeywordArg = nullptr;
  g_file_name.clear();
  g_line = 0;
  g_open_files.clear();
}

void CfgReportLine(const char* what) {
  if (g_line == 0) {
    CfgPrintf("\n\376 %s.", what);
    return;
  }
  CfgPrintf("\n\376 %s: %s at line %u.", g_file_name.c_str(), what, g_line);
  ++CfgErrorCount;
}

const char* CfgCurrentFile() { return g_file_name.c_str(); }
unsigned CfgCurrentLine() { return g_line; }

int EvalIfCondition(const char* text) {
  static const char* const kTrue[] = {"OS/2", "OS2", "INOS2", "MOONSTEP", "YES", "TRUE", "ON"};
  static const char* const kFalse[] = {"NT", "W32", "WIN32", "386", "DOS"};
  auto equal = [text](const char* word) {
    const char* a = text;
    for (; *a && *word; ++a, ++word)
      if (ktr_detail::ascii_upper(static_cast<unsigned char>(*a)) != static_cast<unsigned char>(*word))
        return false;
    return *a == '\0' && *word == '\0';
  };
  for (const char* w : kTrue)
    if (equal(w)) return 1;
  for (const char* w : kFalse)
    if (equal(w)) return 0;
  return std::strtol(text, nullptr, 10) != 0 ? 1 : 0;
}

int ProcessKeyword(uint16_t hash, char first, char* rest) {
  KeywordArg = rest;
  const KeywordEntry* entry = FindKeyword(first, hash, CfgOptions.old_keywords != 0);
  if (!entry) return 0;
  CurrentKeywordHash = hash;
  entry->handler();
  return 1;
}

int ReadCfgFile(const char* name) {
  const std::string full = CfgFullPath(name);
  // A file that cannot be read is recorded all the same (as missing), so
  // that creating it later makes the next start compile.
  AddFileDependency(full.c_str(), 0);
  platform::path_info info;
  if (!regular_file(full, &info)) return 0;
  kfile file;
  if (!file.fopen(full.c_str(), "rt", CFG->share_mode)) return 0;
  g_open_files.emplace_back(info.device, info.inode);

  if (g_depth == 0) CfgPrintf(" ... ");
  ++g_depth;
  if (!CfgOptions.quiet) CfgPrintf("\n\376 Reading %s", full.c_str());
  file.setvbuf(nullptr, _IOFBF, 8192);

  const std::string saved_name = g_file_name;
  const unsigned saved_line = g_line;
  const std::string short_name = file_name_part(full.c_str());
  g_file_name = short_name;
  unsigned line_no = 0;
  // Two reasons to pass over lines: the current branch of a conditional
  // block is not taken, or an IGNORE stretch is open. They are kept apart so
  // that an IF block inside an IGNORE stretch cannot end that stretch.
  bool cond_skip = false;
  bool ignore_skip = false;
  const char* fname = short_name.c_str();

  TextLineReader reader(file, kLineBuffer - 1);
  std::string line_text;
  char buf[kLineBuffer];
  for (;;) {
    int got = reader.read(line_text);
    if (got == 0) break;
    std::memcpy(buf, line_text.c_str(), line_text.size() + 1);
    g_line = ++line_no;
    if (got < 0) {
      if (!cond_skip && !ignore_skip) {
        CfgPrintf("\n\376 %s: Line %u is too long (more than %d characters) and was ignored.", fname,
                  line_no, kLineBuffer - 1);
        ++CfgErrorCount;
      }
      continue;
    }
    char* p = buf;
    while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
    if (!is_letter(static_cast<unsigned char>(*p))) continue;

    char* keyword;
    char* rest = p;
    const uint16_t hash = get_token_crc(keyword, rest);

    bool reader_keyword = true;
    switch (hash) {
      case kHashIf:
        if (g_in_block) {
          CfgPrintf("\n\376 %s: Misplaced IF at line %u. IF's cannot be nested.", fname, line_no);
          ++CfgErrorCount;
        }
        g_in_block = 1;
        g_block_in_ignore = ignore_skip ? 1 : 0;
        g_condition = EvalIfCondition(rest);
        cond_skip = g_condition == 0;
        break;
      case kHashElif:
      case kHashElseif:
        if (!g_in_block || g_else_seen) {
          CfgPrintf("\n\376 %s: Misplaced ELIF/ELSEIF at line %u.", fname, line_no);
          ++CfgErrorCount;
        }
        if (g_condition == 1) {
          cond_skip = true;
        } else {
          g_condition = EvalIfCondition(rest);
          cond_skip = g_condition == 0;
        }
        break;
      case kHashElse:
        if (!g_in_block || g_else_seen) {
          CfgPrintf("\n\376 %s: Misplaced ELSE at line %u.", fname, line_no);
          ++CfgErrorCount;
        }
        g_else_seen = 1;
        g_condition = g_condition ? 0 : 1;
        cond_skip = g_condition == 0;
        break;
      case kHashEndif:
        if (!g_in_block) {
          CfgPrintf("\n\376 %s: Misplaced ENDIF at line %u.", fname, line_no);
          ++CfgErrorCount;
        }
        // An ENDIF ends an IGNORE stretch, unless it closes an IF block that
        // lies inside the stretch.
        if (!g_in_block || !g_block_in_ignore) ignore_skip = false;
        g_in_block = 0;
        g_block_in_ignore = 0;
        g_else_seen = 0;
        cond_skip = false;
        break;
      case kHashIgnore:
        ignore_skip = !ignore_skip;
        break;
      default:
        reader_keyword = false;
    }
    const bool skipping = cond_skip || ignore_skip;
    if (CfgOptions.trace)
      CfgPrintf("\n %c%04u: %s %s", skipping ? '-' : '+', line_no, keyword, CfgTraceArgument(hash, rest));
    if (skipping || reader_keyword) continue;

    if (hash == kHashNoop || hash == kHashRemark) continue;
    if (hash == kHashInclude) {
      if (!CfgOptions.quiet) CfgPrintf("\n\376 Including %s", rest);
      if (g_depth >= kMaxDepth) {
        CfgPrintf("\n\376 %s: INCLUDE at line %u ignored: files nested more than %d deep.", fname, line_no,
                  kMaxDepth);
        ++CfgErrorCount;
        continue;
      }
      const std::string target = CfgFullPath(rest);
      platform::path_info target_info;
      if (platform::stat_path(native_path(target).c_str(), &target_info) == 0) {
        if (!target_info.is_regular) {
          CfgPrintf("\n\376 %s: INCLUDE at line %u ignored: %s is not a plain file.", fname, line_no,
                    target.c_str());
          ++CfgErrorCount;
          continue;
        }
        bool open_already = false;
        for (const auto& id : g_open_files)
          open_already |= id.first == target_info.device && id.second == target_info.inode;
        if (open_already) {
          CfgPrintf("\n\376 %s: INCLUDE at line %u ignored: %s is being read already.", fname, line_no,
                    target.c_str());
          ++CfgErrorCount;
          continue;
        }
      }
      ReadCfgFile(rest);
      g_file_name = short_name;
      g_line = line_no;
      if (!CfgOptions.quiet) CfgPrintf("\n\376 Resuming %s", full.c_str());
      continue;
    }
    if (hash == kHashAreafile) {
      if (!CfgOptions.quiet) CfgPrintf("\n\376 Handling %s %s", keyword, rest);
      CfgAreafile(AREAS, rest);
      if (!CfgOptions.quiet) CfgPrintf("\n\376 Resuming %s", full.c_str());
      continue;
    }
    if (!ProcessKeyword(hash, keyword[0], rest)) {
      CfgPrintf("\n\376 %s: Unknown keyword \"%s\" at line %u.", fname, keyword, line_no);
      CfgBeep();
      ++CfgErrorCount;
    }
  }

  if (g_depth == 1) {
    CFG->rand_source = CfgFullPath(CFG->rand_source.c_str());
    if (CfgGroupCount() == 0) {
      if (file_exists(CFG->rand_source.c_str())) {
        ReadCfgFile(CFG->rand_source.c_str());
        g_file_name = short_name;
        CfgSetGroupCount(-1);
      } else {
        AddFileDependency(CFG->rand_source.c_str(), 0);
      }
    }
  }
  file.close();
  if (!g_open_files.empty()) g_open_files.pop_back();
  --g_depth;
  g_file_name = saved_name;
  g_line = saved_line;
  if (g_depth > 0) return 1;

  CfgFinishGroups();
  mark_soup_news();
  mark_soup_mail();
  mark_qwk();
  return 1;
}
