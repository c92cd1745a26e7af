// The compiled configuration image: writing it beside the old one, reading
// it back with every count checked, and the compile that runs when it is
// not current.
//
// Stored form, all numbers little-endian, nothing between the items:
//   header (288): identity date text (12), identity time text (9), uint16
//     record size, stamp of the main configuration file, its path (261);
//   uint32 n, then n dependency entries (kDependencyBytes each);
//   the record block (kCfgRecordBytes): the header again, the fields of
//     VisitCfgRecord, zeros;
//   the entries of the lists of VisitCfgLists, each list's count taken from
//     the record; the tables of VisitCfgTables;
//   the editor settings, the groups (then uint32 CRC-32 and int64 size of
//     the group item file), the QWK settings, the area list;
//   uint32 CRC-32 of every byte before it.
#include "config/config_image.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_complete.h"
#include "config/cfg_image_layout.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/edit_settings.h"
#include "config/file_dependencies.h"
#include "config/image_identity.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "config/qwk.h"
#include "config/source_stamps.h"
#include "config/xlat_compiler.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/beside_file.h"
#include "foundation/util/crc.h"
#include "foundation/util/error_text.h"
#include "foundation/util/grp.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "foundation/util/store_io.h"
#include "foundation/util/wildcard.h"
#include "msgbase/nodelist/node_flag_names.h"
#include "platform/path_case.h"

namespace {

// ---- encoding ------------------------------------------------------------------------

void put_u16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_u64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t get_u64(const uint8_t* p) { return get_u32(p) | (static_cast<uint64_t>(get_u32(p + 4)) << 32); }

// Writes a layout into bytes. A text that does not fit its field (or holds a
// NUL where none may stand) is never cut: the encoder remembers the field
// and the image is not written.
class Encoder {
 public:
  explicit Encoder(std::string& out) : out_(out) {}

  void i32(const char*, const int32_t& v) { put_u32(out_, static_cast<uint32_t>(v)); }
  void u32(const char*, const uint32_t& v) { put_u32(out_, v); }
  void u16(const char*, const uint16_t& v) { put_u16(out_, v); }
  void u8(const char*, const uint8_t& v) { out_ += static_cast<char>(v); }
  void ch(const char*, const char& v) { out_ += v; }
  void text(const char* name, const std::string& s, size_t bytes) {
    if (s.size() >= bytes || s.find('\0') != std::string::npos) refuse(name, s, bytes - 1);
    const size_t n = s.size() < bytes ? s.size() : bytes - 1;
    out_.append(s.data(), n);
    out_.append(bytes - n, '\0');
  }
  void counted(const char* name, const std::string& s, size_t bytes) {
    if (s.size() >= bytes) refuse(name, s, bytes - 1);
    const size_t n = s.size() < bytes ? s.size() : bytes - 1;
    out_ += static_cast<char>(n);
    out_.append(s.data(), n);
    out_.append(bytes - 1 - n, '\0');
  }
  void stamp(const char*, const file_stamp& v) { put_u32(out_, v.raw); }
  void addr(const char*, const ftn_addr& a) {
    for (int16_t v : {a.zone, a.net, a.node, a.point}) put_u16(out_, static_cast<uint16_t>(v));
  }
  void attr(const char*, const Attr& a) {
    put_u32(out_, a.word[0]);
    put_u32(out_, a.word[1]);
  }
  template <size_t N>
  void i32s(const char*, const std::array<int32_t, N>& a) {
    for (int32_t v : a) put_u32(out_, static_cast<uint32_t>(v));
  }
  void drive_letters(const char*, const std::array<uint8_t, 256>& map) {
    out_.append(reinterpret_cast<const char*>(&map['A']), 26);
  }
  template <size_t N>
  void texts(const char* name, std::array<std::string, N>& a, size_t bytes) {
    for (const std::string& s : a) text(name, s, bytes);
  }
  template <class T>
  void count(const char*, const std::vector<T>& v) {
    put_u32(out_, static_cast<uint32_t>(v.size()));
  }
  template <class T>
  void compile_only(const char*, const std::vector<T>&) {}
  template <class T>
  void list(const char* name, std::vector<T>& v, size_t size) {
    for (T& e : v) {
      if constexpr (std::is_same_v<T, std::string>)
        text(name, e, size);
      else
        VisitEntry(*this, e);
    }
  }
  // The key lists store themselves; the caller writes them.
  void key_lists(std::vector<KeyBinding>&, std::vector<KeyMacro>&) {}

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }

 private:
  void refuse(const char* name, const std::string& s, size_t most) {
    if (!problem_.empty()) return;
    char buf[200];
    if (s.find('\0') != std::string::npos)
      std::snprintf(buf, sizeof buf, "the setting %s holds a NUL character", name);
    else
      std::snprintf(buf, sizeof buf, "the setting %s is %zu characters long, more than its %zu", name, s.size(), most);
    problem_ = buf;
  }

  std::string& out_;
  std::string problem_;
};

// Reads a layout from a block of bytes. Every read is bounded by the block;
// a text without its NUL, a count byte past its field or a block that ends
// early make the whole read fail.
class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size) : p_(data), n_(size) {}

  void i32(const char*, int32_t& v) {
    if (need(4)) v = static_cast<int32_t>(get_u32(p_ + take(4)));
  }
  void u32(const char*, uint32_t& v) {
    if (need(4)) v = get_u32(p_ + take(4));
  }
  void u16(const char*, uint16_t& v) {
    if (need(2)) v = get_u16(p_ + take(2));
  }
  void u8(const char*, uint8_t& v) {
    if (need(1)) v = p_[take(1)];
  }
  void ch(const char*, char& v) {
    if (need(1)) v = static_cast<char>(p_[take(1)]);
  }
  void text(const char*, std::string& s, size_t bytes) {
    if (!need(bytes)) return;
    const char* at = reinterpret_cast<const char*>(p_ + take(bytes));
    const void* nul = std::memchr(at, '\0', bytes);
    if (!nul) {
      bad_ = true;
      return;
    }
    s.assign(at, static_cast<size_t>(static_cast<const char*>(nul) - at));
  }
  void counted(const char*, std::string& s, size_t bytes) {
    if (!need(bytes)) return;
    const uint8_t* at = p_ + take(bytes);
    if (at[0] >= bytes) {
      bad_ = true;
      return;
    }
    s.assign(reinterpret_cast<const char*>(at + 1), at[0]);
  }
  void stamp(const char*, file_stamp& v) {
    if (need(4)) v.raw = get_u32(p_ + take(4));
  }
  void addr(const char*, ftn_addr& a) {
    if (!need(8)) return;
    const uint8_t* at = p_ + take(8);
    a.zone = static_cast<int16_t>(get_u16(at));
    a.net = static_cast<int16_t>(get_u16(at + 2));
    a.node = static_cast<int16_t>(get_u16(at + 4));
    a.point = static_cast<int16_t>(get_u16(at + 6));
  }
  void attr(const char*, Attr& a) {
    if (!need(8)) return;
    const uint8_t* at = p_ + take(8);
    a.word[0] = get_u32(at);
    a.word[1] = get_u32(at + 4);
  }
  template <size_t N>
  void i32s(const char* name, std::array<int32_t, N>& a) {
    for (int32_t& v : a) i32(name, v);
  }
  void drive_letters(const char*, std::array<uint8_t, 256>& map) {
    if (!need(26)) return;
    for (int c = 0; c < 256; ++c) map[c] = static_cast<uint8_t>(c);
    std::memcpy(&map['A'], p_ + take(26), 26);
  }
  template <size_t N>
  void texts(const char* name, std::array<std::string, N>& a, size_t bytes) {
    for (std::string& s : a) text(name, s, bytes);
  }
  template <class T>
  void count(const char*, std::vector<T>& v) {
    uint32_t n = 0;
    u32(nullptr, n);
    counts_[&v] = n;
  }
  template <class T>
  void compile_only(const char*, std::vector<T>& v) {
    v.clear();
  }
  void key_lists(std::vector<KeyBinding>&, std::vector<KeyMacro>&) {}

  // Decodes `v.size()` entries of `size` bytes each.
  template <class T>
  void entries(const char* name, std::vector<T>& v, size_t size) {
    for (T& e : v) {
      const size_t start = pos_;
      if constexpr (std::is_same_v<T, std::string>)
        text(name, e, size);
      else
        VisitEntry(*this, e);
      if (pos_ - start != size) bad_ = true;
      if (bad_) return;
    }
  }

  bool bad() const { return bad_; }
  size_t position() const { return pos_; }
  // The counts the record gave each list, by the list's address.
  std::unordered_map<const void*, uint32_t>& counts() { return counts_; }

 private:
  bool need(size_t k) {
    if (bad_ || k > n_ - pos_) {
      bad_ = true;
      return false;
    }
    return true;
  }
  size_t take(size_t k) {
    const size_t at = pos_;
    pos_ += k;
    return at;
  }

  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool bad_ = false;
  std::unordered_map<const void*, uint32_t> counts_;
};

// ---- the header ------------------------------------------------------------------------

void encode_header(std::string& out, const KestroCfg& c, Encoder& enc) {
  const size_t start = out.size();
  out.append(ConfigImageIdDate());
  out.append(start + kCfgIdDateBytes - out.size(), '\0');
  out.append(ConfigImageIdTime());
  out.append(start + kCfgIdDateBytes + kCfgIdTimeBytes - out.size(), '\0');
  put_u16(out, static_cast<uint16_t>(kCfgRecordBytes));
  put_u32(out, c.compiled_cfg_stamp.raw);
  enc.text("compiled_cfg_path", c.compiled_cfg_path, kCfgPathBytes);
}

// What a header says.
struct Header {
  bool same_identity = false;
  file_stamp stamp{};
  std::string path;
  bool path_ok = false;
};

Header decode_header(const uint8_t* h) {
  Header out;
  char date[kCfgIdDateBytes] = {};
  char time[kCfgIdTimeBytes] = {};
  std::strncpy(date, ConfigImageIdDate(), sizeof date - 1);
  std::strncpy(time, ConfigImageIdTime(), sizeof time - 1);
  out.same_identity = std::memcmp(h, date, sizeof date) == 0 &&
                      std::memcmp(h + kCfgIdDateBytes, time, sizeof time) == 0 &&
                      get_u16(h + kCfgIdDateBytes + kCfgIdTimeBytes) == kCfgRecordBytes;
  const size_t at = kCfgIdDateBytes + kCfgIdTimeBytes + 2;
  out.stamp.raw = get_u32(h + at);
  const char* path = reinterpret_cast<const char*>(h + at + 4);
  const void* nul = std::memchr(path, '\0', kCfgPathBytes);
  out.path_ok = nul != nullptr;
  if (nul) out.path.assign(path, static_cast<size_t>(static_cast<const char*>(nul) - path));
  return out;
}

// ---- dependency entries ------------------------------------------------------------------

bool encode_dependency(std::string& out, const FileDependency& d) {
  if (d.path.size() >= kDependencyPathBytes || d.path.find('\0') != std::string::npos) return false;
  put_u32(out, d.stamp.raw);
  out += d.path;
  out.append(kDependencyPathBytes - d.path.size(), '\0');
  out += static_cast<char>(d.flag);
  put_u64(out, static_cast<uint64_t>(d.size));
  put_u64(out, static_cast<uint64_t>(d.mtime));
  put_u32(out, static_cast<uint32_t>(d.mtime_nsec));
  put_u64(out, static_cast<uint64_t>(d.ctime));
  put_u32(out, static_cast<uint32_t>(d.ctime_nsec));
  return true;
}

bool decode_dependency(const uint8_t* p, FileDependency& d) {
  d.stamp.raw = get_u32(p);
  const char* path = reinterpret_cast<const char*>(p + 4);
  const void* nul = std::memchr(path, '\0', kDependencyPathBytes);
  if (!nul) return false;
  d.path.assign(path, static_cast<size_t>(static_cast<const char*>(nul) - path));
  const uint8_t* q = p + 4 + kDependencyPathBytes;
  d.flag = q[0];
  d.size = static_cast<int64_t>(get_u64(q + 1));
  d.mtime = static_cast<int64_t>(get_u64(q + 9));
  d.mtime_nsec = get_u32(q + 17);
  d.ctime = static_cast<int64_t>(get_u64(q + 21));
  d.ctime_nsec = get_u32(q + 29);
  return d.size >= -1 && d.mtime_nsec < 1000000000 && d.ctime_nsec < 1000000000;
}

// ---- paths -------------------------------------------------------------------------------

std::string main_cfg_path() { return CfgFullPath(CFG->cfg_file.c_str()); }

std::string group_image_path() {
  return CfgFullPath(CfgOwnFileName(CFG->rand_image, "KESTRAND.KSO").c_str());
}

// The library's drive map as the record gives it.
void apply_drive_map(const KestroCfg& c) {
  clear_drive_map();
  for (int letter = 'A'; letter <= 'Z'; ++letter) {
    const char to = static_cast<char>(c.drive_map[static_cast<unsigned char>(letter)]);
    if (to != letter && to >= 'A' && to <= 'Z') set_drive_map(static_cast<char>(letter), std::string(1, to));
  }
  for (const DriveDirEntry& d : c.drive_dirs) set_drive_map(d.letter, d.dir);
}

// ---- reading -------------------------------------------------------------------------------

// Reads exactly n bytes, never more than the file still holds.
bool read_block(kfile& f, int64_t file_size, std::vector<uint8_t>& out, uint64_t n) {
  const int64_t at = f.ftell();
  if (at < 0 || n > static_cast<uint64_t>(file_size - at)) return false;
  out.resize(static_cast<size_t>(n));
  return n == 0 || f.fread(out.data(), 1, static_cast<size_t>(n)) == n;
}

// Everything an image holds, read aside; taken over only when all of it
// was read and checked.
struct LoadedImage {
  // The group table takes the form of the program's own.
  LoadedImage(uint32_t types, uint32_t name_size) : grp(types, name_size) {}
  KestroCfg cfg;
  NodeFlagNames names;
  std::vector<FileDependency> deps;
  KestroCfgEdit edit;
  Grp grp;
  Qwk qwk;
};

enum class Verdict { load, compile };

// Reads the lists whose counts the record gave.
class ListReader {
 public:
  ListReader(kfile& f, int64_t size, Decoder& record) : f_(f), size_(size), counts_(record.counts()) {}

  template <class T>
  void list(const char* name, std::vector<T>& v, size_t entry) {
    if (bad_) return;
    const auto it = counts_.find(&v);
    if (it == counts_.end()) {
      bad_ = true;
      return;
    }
    const uint64_t bytes = static_cast<uint64_t>(it->second) * entry;
    std::vector<uint8_t> block;
    if (!read_block(f_, size_, block, bytes)) {
      bad_ = true;
      return;
    }
    v.assign(it->second, T{});
    Decoder d(block.data(), block.size());
    d.entries(name, v, entry);
    bad_ = d.bad() || d.position() != block.size();
  }
  template <size_t N>
  void texts(const char* name, std::array<std::string, N>& a, size_t bytes) {
    if (bad_) return;
    std::vector<uint8_t> block;
    if (!read_block(f_, size_, block, N * bytes)) {
      bad_ = true;
      return;
    }
    Decoder d(block.data(), block.size());
    d.texts(name, a, bytes);
    bad_ = d.bad();
  }
  void key_lists(std::vector<KeyBinding>& bindings, std::vector<KeyMacro>& macros) {
    if (bad_) return;
    const auto b = counts_.find(&bindings);
    const auto m = counts_.find(&macros);
    if (b == counts_.end() || m == counts_.end()) {
      bad_ = true;
      return;
    }
    const int64_t left = size_ - f_.ftell();
    if (static_cast<uint64_t>(b->second) * 8 + static_cast<uint64_t>(m->second) * 262 >
        static_cast<uint64_t>(left)) {
      bad_ = true;
      return;
    }
    bad_ = LoadKeyBindings(f_, b->second, bindings) != load_result::ok ||
           LoadKeyMacros(f_, m->second, macros) != load_result::ok;
  }

  bool bad() const { return bad_; }

 private:
  kfile& f_;
  int64_t size_;
  std::unordered_map<const void*, uint32_t>& counts_;
  bool bad_ = false;
};

constexpr size_t kChecksumBytes = 4;

// The CRC-32 of the class library (crc32_table, reflected), eight bytes a
// step: every start reads the whole image through it, so it must cost
// little beside the reading.
struct Crc32Slices {
  uint32_t t[8][256];
};

constexpr Crc32Slices make_crc32_slices() {
  Crc32Slices s{};
  for (int i = 0; i < 256; ++i) s.t[0][i] = crc32_table[static_cast<size_t>(i)];
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) s.t[k][i] = (s.t[k - 1][i] >> 8) ^ s.t[0][s.t[k - 1][i] & 0xFF];
  return s;
}

constexpr Crc32Slices kCrc32Slices = make_crc32_slices();

// strcrc32 (without case folding) of the bytes, from `h`.
uint32_t crc32_run(uint32_t h, const unsigned char* p, size_t n) {
  const auto& t = kCrc32Slices.t;
  for (; n >= 8; p += 8, n -= 8) {
    const uint32_t a = h ^ get_u32(p);
    const uint32_t b = get_u32(p + 4);
    h = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
        t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
  }
  for (; n > 0; ++p, --n) h = (h >> 8) ^ t[0][(h ^ *p) & 0xFF];
  return h;
}

// The checksum of the first `n` bytes of an open file, read from its start;
// false when they could not all be read. Leaves the position behind them.
bool sum_of_start(kfile& f, int64_t n, uint32_t& crc) {
  if (n < 0 || f.fseek(0, SEEK_SET) != 0) return false;
  std::vector<unsigned char> buf(256 * 1024);
  uint32_t h = 0xFFFFFFFFu;
  for (int64_t left = n; left > 0;) {
    const size_t want = left < static_cast<int64_t>(buf.size()) ? static_cast<size_t>(left) : buf.size();
    if (f.fread(buf.data(), 1, want) != want) return false;
    h = crc32_run(h, buf.data(), want);
    left -= static_cast<int64_t>(want);
  }
  crc = h ^ 0xFFFFFFFFu;
  return true;
}

// True when the image's last four bytes are the checksum of the bytes
// before them (`size` is the whole file's).
bool checksum_holds(const unsigned char* image, int64_t size) {
  if (size < static_cast<int64_t>(kChecksumBytes)) return false;
  const size_t n = static_cast<size_t>(size) - kChecksumBytes;
  const uint32_t crc = crc32_run(0xFFFFFFFFu, image, n) ^ 0xFFFFFFFFu;
  return get_u32(image + n) == crc;
}

// No image of ours comes near this (a million areas take about 110 MB):
// a larger file at its place is not read in, it is compiled over.
constexpr int64_t kLargestImage = int64_t{1} << 30;

// The whole file of an open handle, read in as few calls as the system
// allows; false when it could not all be read (or is no image's size).
bool read_whole(kfile& f, int64_t size, std::unique_ptr<unsigned char[]>& out) {
  if (size > kLargestImage) return false;
  out.reset(new (std::nothrow) unsigned char[static_cast<size_t>(size) + 1]);
  if (!out) return false;
  int64_t done = 0;
  while (done < size) {
    const int64_t r = platform::read_file_at(f.handle(), out.get() + done, static_cast<size_t>(size - done), done);
    if (r <= 0) return false;
    done += r;
  }
  return true;
}

// Decides whether the image at `path` can be loaded, and reads it into
// `img` when it can. `force` may be raised to 2.
Verdict read_image(const std::string& path, int* force, LoadedImage& img) {
  // The image is read in once, whole: the checksum and every reader below
  // go over the bytes in memory.
  kfile file;
  if (file.open(path.c_str(), platform::open_rdonly, CFG->share_mode) == -1) return Verdict::compile;
  const int64_t file_size = file.filelength();
  if (file_size < static_cast<int64_t>(kCfgHeaderBytes + kChecksumBytes)) return Verdict::compile;
  std::unique_ptr<unsigned char[]> image;
  if (!read_whole(file, file_size, image)) return Verdict::compile;
  file.close();
  // The checksum is not part of what the readers below may read.
  const int64_t size = file_size - static_cast<int64_t>(kChecksumBytes);
  kfile f(fmemopen(image.get(), static_cast<size_t>(size), "rb"));
  if (!f.stream()) return Verdict::compile;

  std::vector<uint8_t> header;
  if (!read_block(f, size, header, kCfgHeaderBytes)) return Verdict::compile;
  const Header h = decode_header(header.data());
  // Another build's image compiles everything anew, whatever else it holds.
  if (*force == 0 && !h.same_identity) *force = 2;
  if (*force != 0) return Verdict::compile;
  // Nothing of a damaged image is trusted, its dependencies included.
  if (!checksum_holds(image.get(), file_size)) return Verdict::compile;
  if (!h.path_ok) return Verdict::compile;
  // An image made from another configuration file (one moved or copied
  // with its image) describes that file, not this one.
  if (!platform::same_name_ignoring_case(native_path(h.path), native_path(main_cfg_path())))
    return Verdict::compile;
  if (FileChanged(h.stamp, h.path.c_str())) return Verdict::compile;

  std::vector<uint8_t> block;
  if (!read_block(f, size, block, 4)) return Verdict::compile;
  const uint32_t n = get_u32(block.data());
  if (!read_block(f, size, block, static_cast<uint64_t>(n) * kDependencyBytes)) return Verdict::compile;
  img.deps.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    if (!decode_dependency(block.data() + static_cast<size_t>(i) * kDependencyBytes, img.deps[i]))
      return Verdict::compile;
  for (const FileDependency& d : img.deps)
    if (DependencyChanged(d)) return Verdict::compile;

  // The record: its header must be the image's header again.
  if (!read_block(f, size, block, kCfgRecordBytes)) return Verdict::compile;
  if (std::memcmp(block.data(), header.data(), kCfgHeaderBytes) != 0) return Verdict::compile;
  Decoder record(block.data() + kCfgHeaderBytes, kCfgRecordBytes - kCfgHeaderBytes);
  VisitCfgRecord(record, img.cfg);
  if (record.bad()) return Verdict::compile;
  img.cfg.compiled_cfg_stamp = h.stamp;
  img.cfg.compiled_cfg_path = h.path;

  ListReader lists(f, size, record);
  VisitCfgLists(lists, img.cfg);
  VisitCfgTables(lists, img.cfg, img.names);
  if (lists.bad()) return Verdict::compile;

  if (img.edit.read_cfg(f) != load_result::ok) return Verdict::compile;
  if (img.grp.load(f) != load_result::ok) return Verdict::compile;
  if (!read_block(f, size, block, 12)) return Verdict::compile;
  const uint32_t group_crc = get_u32(block.data());
  const int64_t group_size = static_cast<int64_t>(get_u64(block.data() + 4));
  if (img.qwk.load(f) != load_result::ok) return Verdict::compile;

  // The group items live in their own file; an image whose groups have
  // items must find that file as it wrote it (a crash between putting the
  // two into place leaves them apart).
  if (img.grp.item_count() > 0) {
    uint32_t crc = 0;
    int64_t bytes = 0;
    CfgFileSum(CfgFullPath(CfgOwnFileName(img.cfg.rand_image, "KESTRAND.KSO").c_str()).c_str(), crc, bytes);
    if (crc != group_crc || bytes != group_size) return Verdict::compile;
  }

  // The area list last, straight from the bytes: it reads into the one
  // list itself and leaves it empty on failure.
  const int64_t at = f.ftell();
  size_t used = 0;
  if (at < 0 || at > size ||
      AREAS.read_cfg(image.get() + at, static_cast<size_t>(size - at), &used) != load_result::ok)
    return Verdict::compile;
  if (at + static_cast<int64_t>(used) != size) {
    AREAS.reset();
    AREAS.release_drivers();
    return Verdict::compile;
  }
  return Verdict::load;
}

// Takes over what was read.
void take_image(LoadedImage& img) {
  // The running program names itself.
  img.cfg.version = CFG->version;
  img.cfg.program_name = CFG->program_name;
  *CFG = std::move(img.cfg);
  NODE_FLAG_NAMES = img.names;
  if (EDIT) EDIT->swap(img.edit);
  if (QWK) QWK->swap(img.qwk);
  if (GRP) {
    GRP->swap(img.grp);
    GRP->set_file(nullptr);
    if (GroupFile.isopen()) GroupFile.close();
    if (GRP->item_count() > 0 && GroupFile.fopen(group_image_path().c_str(), "rb", CFG->share_mode))
      GRP->set_file(&GroupFile);
  }
  SetCfgDependencies(std::move(img.deps));
  apply_drive_map(*CFG);
}

// ---- compiling ----------------------------------------------------------------------------

void compile() {
  ResetCfgReader();
  ResetAreaDefState();
  CfgResetGroupState();
  CfgDefaultLists();
  SetCfgDependencies({});
  const std::string main = main_cfg_path();
  if (ReadCfgFile(main.c_str())) {
    CFG->compiled_cfg_path = main;
    CFG->compiled_cfg_stamp = get_file_stamp(main.c_str());
    if (AFILE) AFILE->echo_list.free_all();
    CompleteCfgSettings();
  }
  if (CFG->xlat_import.empty()) CFG->xlat_import = CFG->xlat_local;
  CompileXlat();
  for (XlatEntry& e : CFG->xlat_escapes) e.source.clear();
  for (XlatEntry& e : CFG->xlat_tables) e.source.clear();
}

// ---- writing ------------------------------------------------------------------------------

void derive_scan_flags() {
  struct PatternList {
    const std::vector<std::string>* patterns;
    uint8_t flag;
  };
  const PatternList lists[] = {{&CFG->scan_select, 1}, {&CFG->scan_skip, 2},   {&CFG->scan_back, 4},
                               {&CFG->pm_scan, 8},     {&CFG->pm_scan_skip, 16}, {&CFG->pm_scan_back, 32}};
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    kmb_area* d = AREAS.area_at(i)->driver;
    const char* echoid = d->echo_id().c_str();
    for (const PatternList& l : lists)
      for (const std::string& p : *l.patterns)
        if (strwildmatch(echoid, p.c_str())) {
          d->def_flags |= l.flag;
          break;
        }
  }
}

void free_compile_lists() {
  for (std::vector<std::string>* v :
       {&CFG->exclude_patterns, &CFG->include_patterns, &CFG->email_patterns, &CFG->news_patterns, &CFG->scan_select,
        &CFG->scan_skip, &CFG->scan_back, &CFG->pm_scan, &CFG->pm_scan_skip, &CFG->pm_scan_back}) {
    v->clear();
    v->shrink_to_fit();
  }
  CFG->renames.clear();
  CFG->renames.shrink_to_fit();
}

void report_write_failure(const std::string& path, const char* what) {
  LOG.printf("! The compiled configuration could not be written.");
  LOG.printf(": %s: %s", path.c_str(), what);
  CfgPrintf("\n\376 The compiled configuration %s could not be written: %s.", path.c_str(), what);
}

// The bytes of the header, the dependency list and the record. False (with
// the reason) when a text does not fit its field.
bool encode_front(std::string& out, std::string& problem) {
  KestroCfg& c = *CFG;
  std::string header;
  Encoder henc(header);
  encode_header(header, c, henc);
  if (!henc.ok()) {
    problem = henc.problem();
    return false;
  }
  out += header;
  const std::vector<FileDependency>& deps = CfgDependencies();
  put_u32(out, static_cast<uint32_t>(deps.size()));
  for (const FileDependency& d : deps)
    if (!encode_dependency(out, d)) {
      problem = "the path of a file it depends on is longer than 259 characters: " + d.path.substr(0, 80) + "...";
      return false;
    }
  std::string record = header;
  Encoder enc(record);
  VisitCfgRecord(enc, c);
  if (!enc.ok()) {
    problem = enc.problem();
    return false;
  }
  if (record.size() > kCfgRecordBytes) {
    problem = "the record does not fit its block";
    return false;
  }
  record.append(kCfgRecordBytes - record.size(), '\0');
  out += record;
  std::string lists;
  Encoder lenc(lists);
  VisitCfgLists(lenc, c);
  if (!lenc.ok()) {
    problem = lenc.problem();
    return false;
  }
  out += lists;
  return true;
}

}  // namespace

uint32_t ConfigImageChecksum(const void* bytes, size_t size) {
  return crc32_run(0xFFFFFFFFu, static_cast<const unsigned char*>(bytes), size) ^ 0xFFFFFFFFu;
}

std::string ConfigImagePath() { return CfgFullPath(CfgOwnFileName(CFG->image_file, "KESTRO.KSO").c_str()); }

std::string ConfigImageNameFor(const std::string& cfg_path) {
  const size_t slash = cfg_path.find_last_of("/\\");
  const size_t dot = cfg_path.find_last_of('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? cfg_path.substr(0, dot) : cfg_path) + platform::generated_name(".KSO");
}

bool LoadConfigImage(int* force) {
  int unused = 0;
  if (!force) force = &unused;
  auto img = std::make_unique<LoadedImage>(GRP ? GRP->types() : 53, GRP ? GRP->name_size() : 81);
  if (read_image(ConfigImagePath(), force, *img) != Verdict::load) return false;
  take_image(*img);
  return true;
}

int ReadConfig(int* force) {
  if (LoadConfigImage(force)) return 0;
  compile();
  return 1;
}

bool WriteConfig() {
  derive_scan_flags();
  free_compile_lists();
  const std::string path = ConfigImagePath();
  if (!CfgGroupImageOk()) {
    report_write_failure(path, "the group items of this compile could not be written");
    CfgDiscardGroupImage();
    return false;
  }
  if (LANG) SetStatusLine((*LANG)[LANG_WRITING_CONFIG] + 1);

  std::string front;
  std::string problem;
  if (!encode_front(front, problem)) {
    report_write_failure(path, problem.c_str());
    CfgDiscardGroupImage();
    return false;
  }

  BesideFile out;
  bool ok = out.create(path.c_str(), 0600);
  kfile& f = out.file();
  ok = ok && store_write_bytes(f, front.data(), front.size());
  ok = ok && SaveKeyBindings(f, CFG->key_bindings) && SaveKeyMacros(f, CFG->key_macros);
  if (ok) {
    std::string tables;
    Encoder tenc(tables);
    VisitCfgTables(tenc, *CFG, NODE_FLAG_NAMES);
    if (!tenc.ok()) {
      out.discard();
      report_write_failure(path, tenc.problem().c_str());
      CfgDiscardGroupImage();
      return false;
    }
    ok = store_write_bytes(f, tables.data(), tables.size());
  }
  ok = ok && (!EDIT || EDIT->write_cfg(f));
  Grp empty_groups(53, 81);
  ok = ok && (GRP ? GRP : &empty_groups)->save(f);
  if (ok) {
    uint32_t crc = 0;
    int64_t size = 0;
    if (CfgGroupImagePending())
      CfgGroupImageSum(crc, size);
    else if (GRP && GRP->item_count() > 0)
      CfgFileSum(group_image_path().c_str(), crc, size);
    std::string sum;
    put_u32(sum, crc);
    put_u64(sum, static_cast<uint64_t>(size));
    ok = store_write_bytes(f, sum.data(), sum.size());
  }
  Qwk empty_qwk;
  ok = ok && (QWK ? QWK : &empty_qwk)->save(f);
  ok = ok && AREAS.write_cfg(f);
  if (ok) {
    // The checksum of what lies on the disk, read back.
    uint32_t crc = 0;
    const int64_t size = f.fflush() == 0 ? f.ftell() : -1;
    kfile back;
    ok = size >= 0 && back.fopen(out.scratch().c_str(), "rb", platform::share_deny_none) &&
         back.filelength() == size && sum_of_start(back, size, crc);
    std::string sum;
    put_u32(sum, crc);
    ok = ok && store_write_bytes(f, sum.data(), sum.size());
  }
  ok = ok && out.finish();
  // The group items first: an image in place always finds the items it
  // describes, and an image that fails to go into place leaves a group file
  // that the old image sees is not its own.
  ok = ok && CfgInstallGroupImage();
  ok = ok && out.install();
  if (!ok) {
    const int code = out.error() ? out.error() : f.status();
    report_write_failure(path, code ? os_error_string(os_error_from_errno(code)) : "write error");
    out.discard();
    CfgDiscardGroupImage();
    return false;
  }
  return true;
}

void FreeConfigDependencies() {
  CfgDependencies().clear();
  CfgDependencies().shrink_to_fit();
}
