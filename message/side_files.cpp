#include "message/side_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "message/aka_select.h"
#include "platform/file.h"
#include "platform/path_case.h"

int32_t errorlevel = 0;
NewMailCounts new_mail;
std::vector<std::string> EchoTossList;

namespace {

constexpr int kFreqAllowedLength = 255;
constexpr size_t kEchoIdMax = 80;
// Lines of any length are read whole; nothing longer than this is kept.
constexpr int kEchoListLineMax = 1 << 16;
constexpr int32_t kFreqUseFlowFile = 0x20;

int share_mode() { return CFG ? CFG->share_mode : platform::share_deny_none; }

// The name a file of the program's own gets in a configured directory: as
// an existing file is spelled, else as given (the fixed names are given in
// lower case).
std::string resolved(const std::string& path) { return platform::resolve_path_case(native_path(path)); }

std::string directory_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Reads the whole file; false when it exists and cannot be read. A missing
// file reads as empty.
bool read_whole(const std::string& path, std::string& out) {
  out.clear();
  platform::path_info info;
  if (platform::stat_path(path.c_str(), &info) != 0) return true;
  kfile f;
  if (!f.fopen(path.c_str(), "rb", share_mode())) return false;
  return f.read_rest(out);
}

bool write_beside(const std::string& path, const std::string& text) {
  std::string tmp;
  const int fd = platform::create_unique(directory_of(path), "ktr", ".tmp", &tmp);
  if (fd < 0) return false;
  bool ok = platform::write_file(fd, text.data(), text.size()) == static_cast<int64_t>(text.size());
  ok = platform::close_file(fd) == 0 && ok;
  if (ok && platform::rename_path(tmp.c_str(), path.c_str()) == 0) return true;
  platform::remove_file(tmp.c_str());
  return false;
}

void ensure_directory(const std::string& path) {
  if (!platform::path_exists(path.c_str())) platform::make_directory(path.c_str());
}


// The request text as it goes into the .req file: control characters
// dropped (a name from a received text must not smuggle line ends or
// escapes into the mailer's list), at most 255 characters cut at the last
// whole name, and each name on a line of its own with its password behind
// it.
std::string request_lines(const char* text) {
  std::string s;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= ' ' && *p != 0x7F) s += static_cast<char>(*p);
  if (s.size() > static_cast<size_t>(kFreqAllowedLength)) {
    size_t cut = s.rfind(' ', kFreqAllowedLength);
    // A password belongs to its name: cut in front of the name.
    while (cut != std::string::npos && cut + 1 < s.size() && s[cut + 1] == '!' && cut > 0)
      cut = s.rfind(' ', cut - 1);
    s.resize(cut == std::string::npos ? 0 : cut);
  }
  strtrim(s);
  strltrim(s);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ' && !(i + 1 < s.size() && s[i + 1] == '!')) {
      if (!out.empty() && out.back() != '\n') out += '\n';
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

bool AppendLineToFile(const std::string& path, const std::string& line) {
  std::string text;
  const std::string target = resolved(path);
  if (!read_whole(target, text)) return false;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += line;
  text += '\n';
  return write_beside(target, text);
}

std::string EchoTossListPath() {
  if (!CFG || CFG->semaphores[SEM_EXPORTLIST].empty()) return std::string();
  return add_path(CFG->area_path.c_str(), CFG->semaphores[SEM_EXPORTLIST].c_str());
}

void ReadEchoIdList(const std::string& path, std::vector<std::string>& list) {
  list.clear();
  if (path.empty()) return;
  kfile f;
  if (!f.fopen(path.c_str(), "rt", share_mode())) return;
  // Lines are read whole: the tail of a long one must not become an id.
  TextLineReader reader(f, kEchoListLineMax);
  std::string line;
  for (int got; (got = reader.read(line)) != 0;) {
    if (strisblank(line.c_str())) continue;
    if (line.size() > kEchoIdMax) line.resize(kEchoIdMax);
    strtrimws(line.data());
    line.resize(std::strlen(line.c_str()));
    if (!line.empty()) list.push_back(line);
  }
}

void NoteNewMail(Area& area) {
  const uint32_t kind = area.driver->area_kind;
  if (kind & AREA_LOCAL) {
    errorlevel |= 1;
    ++new_mail.local;
    return;
  }
  if (kind & AREA_NET) {
    errorlevel |= 2;
    ++new_mail.netmail;
    return;
  }
  errorlevel |= 4;
  ++new_mail.echo;
  const std::string& id = area.driver->echo_id();
  if (FindEchoId(EchoTossList, id.c_str()) < EchoTossList.size()) return;
  EchoTossList.push_back(id.size() > kEchoIdMax ? id.substr(0, kEchoIdMax) : id);
  const std::string path = EchoTossListPath();
  if (path.empty()) return;
  // The tosser may have emptied the list since start-up, or another program
  // added its own ids: only ours goes in, and only when it is missing.
  std::vector<std::string> on_disk;
  ReadEchoIdList(path, on_disk);
  if (FindEchoId(on_disk, id.c_str()) < on_disk.size()) return;
  // The message is saved all the same; the log tells why the tosser did not
  // hear of it at once.
  if (!AppendLineToFile(path, EchoTossList.back()))
    LOG.printf("! The echo-toss list %s could not be written.", path.c_str());
}

void AppendExportList(ExportList which, const char* echoid, uint32_t msgno) {
  if (!CFG) return;
  const char* name = which == ExportList::kQwk ? "ZODIVIR.LST" : "DEDOVUVO.LST";
  const std::string path = add_path(CFG->home_dir.c_str(), generated_name(name).c_str());
  if (!AppendLineToFile(path, std::string(echoid) + " " + std::to_string(msgno)))
    LOG.printf("! The export list %s could not be written.", path.c_str());
}

std::string OutboundBaseName(const ftn_addr& dest) {
  if (!CFG || CFG->outbound_path.empty()) return std::string();
  std::string base = native_path(CFG->outbound_path);
  strip_backslash(base);
  const AkaEntry* main = MainAka();
  if (main && dest.zone != main->addr.zone) {
    base += strprintf(".%03x", static_cast<unsigned>(static_cast<uint16_t>(dest.zone)));
    base = resolved(base);
    ensure_directory(base);
  }
  base += strprintf("/%04x%04x", static_cast<unsigned>(static_cast<uint16_t>(dest.net)),
                    static_cast<unsigned>(static_cast<uint16_t>(dest.node)));
  if (dest.point != 0) {
    base = resolved(base + ".pnt");
    ensure_directory(base);
    base += strprintf("/%08x", static_cast<unsigned>(static_cast<uint16_t>(dest.point)));
  }
  return base;
}

bool WriteOutboundRequest(const char* text, const ftn_addr& dest, const Attr& attr) {
  const std::string base = OutboundBaseName(dest);
  if (base.empty()) return false;
  const std::string lines = request_lines(text ? text : "");
  bool written = false;
  if (!lines.empty()) written = AppendLineToFile(base + ".req", lines);
  if (CFG->freq_options & kFreqUseFlowFile) {
    const char* ext = (attr.word[0] & ATTR_IMM)   ? ".ilo"
                      : (attr.word[0] & ATTR_CRA) ? ".clo"
                      : (attr.word[0] & ATTR_HLD) ? ".hlo"
                                                  : ".flo";
    touch_file(resolved(base + ext).c_str());
  }
  return written;
}
