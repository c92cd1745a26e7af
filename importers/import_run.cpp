/*
 * Does the shared work of the importers: it splits the argument text, locates and opens files,
 * reports faults and finishes area definitions. The constructor collects the words that the
 * directory methods later use. A decoded area passes from new_area() through add() to the sink or
 * to AddArea, and damage goes through report(), which raises CfgErrorCount. Text files are read by
 * TextLines, which fills a buffer in chunks and takes lines from it.
 */
#include "importers/import_run.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/config_chain.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "platform/file.h"

namespace {

constexpr size_t kStreamBuffer = 8192;
constexpr size_t kTextChunk = 65536;

// Text past 1023 characters is cut; vsnprintf still ends it with a NUL.
std::string vformat(const char* format, va_list ap) {
  char buf[1024];
  std::vsnprintf(buf, sizeof buf, format, ap);
  return buf;
}

}  // namespace

ImportRun::ImportRun(kareafile& a, const char* program, const char* text)
    : af(a), program_(program ? program : ""), args_(text ? text : "") {
  for (std::string& word : split_words(args_))
    if (!IsOptionWord(word.c_str())) words_.push_back(std::move(word));
}

bool ImportRun::has_switch(const char* name) const { return HasOptionWord(args_.c_str(), name); }

std::string ImportRun::directory(std::initializer_list<const char*> env) const {
  if (words_.empty()) return default_directory(env);
  std::string dir = words_.front();
  return add_backslash(dir);
}

std::string ImportRun::default_directory(std::initializer_list<const char*> env) const {
  for (const char* name : env) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the next name is tried.
    if (value && *value) {
      std::string dir = value;
      return add_backslash(dir);
    }
  }
  return af.areapath ? *af.areapath : std::string();
}

std::string ImportRun::directory_and_area_files(std::initializer_list<const char*> env, std::string& origin) {
  std::string dir;
  for (const std::string& word : words_) {
    if (is_directory(word.c_str())) {
      // A second directory word is ignored, while a file word is loaded right away even when the
      // directory follows it.
      if (dir.empty()) {
        dir = word;
        add_backslash(dir);
      }
    } else {
      af.load_areas_bbs(word.c_str(), origin, args_.c_str());
    }
  }
  // No word named a directory: they were all files.
  return dir.empty() ? default_directory(env) : dir;
}

std::string ImportRun::join(const std::string& directory, const char* name) {
  // make_pathname joins a name that begins with '/' to the directory too;
  // on Linux that is a whole path already.
  if (name && name[0] == '/') return name;
  // A DOS path from the root, without its drive.
  if (name && name[0] == '\\') return make_pathname("", name);
  return make_pathname(directory.c_str(), name);
}

bool ImportRun::exists(const std::string& path) { return file_exists(path.c_str()); }

bool ImportRun::open(kfile& f, const std::string& path, const char* mode, bool announce, int share) {
  if (path.empty()) return false;
  // Read, refused or missing, the file counts: the compile that could not
  // take it must run again once it is there or has changed.
  depend(path);
  switch (OpenPlainFile(f, path, mode, share < 0 ? af.share_mode : share)) {
    case PlainOpen::opened: break;
    case PlainOpen::not_plain: ReportNotPlainFile(path); return false;
    case PlainOpen::missing:
    case PlainOpen::failed: return false;
  }
  if (mode) f.setvbuf(nullptr, _IOFBF, kStreamBuffer);
  if (announce && !af.quiet) CfgPrintf("\n\376 Reading %s", path.c_str());
  return true;
}

void ImportRun::depend(const std::string& path) const { AddFileDependencyOpt(path.c_str(), args_.c_str()); }

size_t ImportRun::read_block(kfile& f, const std::string& path, ForeignRecord& rec) const {
  const size_t got = rec.read(f);
  if (!rec.whole())
    damaged(path, "the file ends at byte %zu, inside its %zu bytes; what lies past its end reads as empty", got,
            rec.size());
  return got;
}

void ImportRun::say(const char* format, ...) const {
  va_list ap;
  va_start(ap, format);
  const std::string text = vformat(format, ap);
  va_end(ap);
  // Printed through "%s" so that a percent sign in the finished text is not taken for a format.
  CfgPrintf("%s", text.c_str());
  ++CfgErrorCount;
}

void ImportRun::damaged(const std::string& path, const char* format, ...) const {
  va_list ap;
  va_start(ap, format);
  const std::string fault = vformat(format, ap);
  va_end(ap);
  report(path, fault);
}

void ImportRun::damaged_once(const std::string& path, const char* format, ...) const {
  // The path alone is compared, not the fault: after a bad origin line in CONFIG.BBS, a bad board
  // name in the same file stays silent for this run. The return comes before va_start, so no
  // va_end is owed.
  for (const std::string& p : reported_)
    if (p == path) return;
  reported_.push_back(path);
  va_list ap;
  va_start(ap, format);
  const std::string fault = vformat(format, ap);
  va_end(ap);
  report(path, fault);
}

void ImportRun::report(const std::string& path, const std::string& fault) const {
  CfgPrintf("\n\376 %s: %s: %s", program_.c_str(), path.c_str(), fault.c_str());
  ++CfgErrorCount;
}

namespace {

// A path from another program's file with a character no file name of a
// FidoNet system holds (the codes below 32, and 127): such a path is a
// damaged record, or one made to name what it should not.
bool holds_control(const std::string& path) {
  // Without the cast, bytes from 128 up would be negative where char is signed and count as
  // control characters.
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}

// A foreign text as a report may show it: control characters as '?'.
std::string shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}

}  // namespace

void ImportRun::fill_base_path(std::string* setting, const std::string& dir) const {
  if (!setting || !setting->empty() || dir.empty()) return;
  if (holds_control(dir)) {
    CfgPrintf("\n\376 %s: a directory it names holds a control character; it is not used.", program_.c_str());
    ++CfgErrorCount;
    return;
  }
  char buf[kPathSize];
  copy_dir_path(buf, MapPathDrive(dir).c_str());
  *setting = buf;
}

std::string ImportRun::area_path(const std::string& path) { return MapPathDrive(path); }

AreaDef ImportRun::new_area(uint32_t kind) const {
  AreaDef def;
  def.reset();
  def.area_kind = kind;
  // The first match wins, in the order email, net, news, echo; a kind with none of these bits gets
  // the local attributes.
  if (kind & AREA_EMAIL)
    def.default_attr = af.email_attr;
  else if (kind & AREA_NET)
    def.default_attr = af.net_attr;
  else if (kind & AREA_NEWS)
    def.default_attr = af.news_attr;
  else if (kind & AREA_ECHO)
    def.default_attr = af.echo_attr;
  else
    def.default_attr = af.local_attr;
  return def;
}

void ImportRun::set_attr(AreaDef& def, int word, uint32_t bit, bool on) {
  // Any non-zero word selects index 1, so the index stays 0 or 1.
  uint32_t& w = def.default_attr.word[word ? 1 : 0];
  w = on ? (w | bit) : (w & ~bit);
}

void ImportRun::add(AreaDef& def) const {
  if (holds_control(def.path)) {
    CfgPrintf("\n\376 %s: the path of area %s holds a control character; the area is left out.", program_.c_str(),
              shown(def.echoid).c_str());
    ++CfgErrorCount;
    return;
  }
  if (af.area_sink)
    af.area_sink(def);
  else
    AddArea(def);
}

void ImportRun::add_record_area(const ForeignRecord& rec, const std::string& path, size_t n, AreaDef& def) const {
  // The test covers the record, not one field, so a description that is too long drops the area as
  // well. Take the record's texts before this call, or there is no cut to see.
  if (rec.text_cut())
    pass_over_cut(path, "area record", n);
  else
    add(def);
}

void ImportRun::pass_over_cut(const std::string& path, const char* record, size_t n) const {
  damaged_once(path, "%s %zu holds a text longer than its field; such records are passed over", record, n);
}

bool TextLines::fill() {
  if (ended_) return false;
  // Dropping the lines already handed out keeps the buffer down to one unfinished line plus a new
  // chunk.
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t old = buf_.size();
  buf_.resize(old + kTextChunk);
  const size_t got = f_.fread(buf_.data() + old, 1, kTextChunk);
  buf_.resize(old + got);
  if (got == 0) ended_ = true;
  if (to_ctrl_z_) {
    // The search starts at old, since the bytes before it were searched by earlier calls.
    const size_t z = buf_.find('\x1a', old);
    if (z != std::string::npos) {
      buf_.resize(z);
      ended_ = true;
    }
  }
  // Still true when ^Z was the first new byte and nothing was added; next() then calls again and
  // gets false because ended_ is set.
  return got > 0;
}

bool TextLines::next(std::string& line) {
  size_t nl;
  // fill() moves the unread text to the front and resets pos_, so the search has to take pos_
  // afresh each time. A line longer than 65536 bytes needs several rounds.
  while ((nl = buf_.find('\n', pos_)) == std::string::npos) {
    if (!fill()) break;
  }
  // A last line without LF is still returned: ab, LF, cd gives ab, then cd, then false. A text
  // that ends in LF gives no extra empty line.
  if (nl == std::string::npos && pos_ >= buf_.size()) return false;
  const size_t end = nl == std::string::npos ? buf_.size() : nl;
  size_t len = end - pos_;
  const char* start = buf_.data() + pos_;
  if (len > 0 && start[len - 1] == '\r') --len;
  line.assign(start, strnlen(start, len));
  pos_ = nl == std::string::npos ? buf_.size() : nl + 1;
  return true;
}

std::string directory_part(const std::string& name) {
  const size_t sep = name.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

std::string directory_of_env_file(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::string dir = value;
  if (is_directory(value)) return add_backslash(dir);
  // A bare file name lies in the current directory.
  return directory_part(dir);
}

bool next_config_line(TextLines& lines, std::string& line, size_t limit, const char* comments) {
  while (lines.next(line)) {
    // The cut comes before the trim, so leading blanks use up the limit: with limit 5, three
    // blanks and abcdef give ab.
    if (line.size() > limit) line.resize(limit);
    line = trim_controls(line);
    if (!line.empty() && !std::strchr(comments, line[0])) return true;
  }
  return false;
}

// There is no quoting, so a path with one blank inside it becomes two words.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    const size_t start = p;
    while (p < text.size() && text[p] != ' ' && text[p] != '\t') ++p;
    if (p > start) words.push_back(text.substr(start, p - start));
  }
  return words;
}

std::string trim_controls(const std::string& text) {
  // A text of nothing but blanks moves first up to last, which stops the second loop at once and
  // gives an empty string.
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}
