// What the message-base fuzz targets share: a scratch directory removed at
// exit, hooks that let a fatal report return and give up every retry at
// once (so a lock or open that cannot succeed ends the operation rather
// than the run), writing the input's pieces into files, the fuzzed area,
// loading and dumping its messages, and a save with a text of the target's
// choosing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"

namespace ktr_fuzz {

// Makes the scratch directory (`tag` names it), installs the hooks and
// returns the directory's path.
inline std::string start_driver_fuzzing(const char* tag) {
  std::string tmpl = std::string("/tmp/ktr_") + tag + "_fuzz_XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  static std::string dir;
  dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  app_hooks().error_exit = [](int) {};
  app_hooks().retry_locked_file = [](uint32_t attempt, int, const char*) { return attempt == 0 ? 1 : 0; };
  return dir;
}

// Replaces the file `path` with the `n` bytes at `data`.
inline void put_file(const std::string& path, const uint8_t* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

// Makes `area` the fuzzed area "FUZZ", stored at `path` as base type `type`
// and of area kind `kind` (board `board` of a shared base), over `list` and
// `pm`, which the caller keeps alive as long as the area.
inline void set_up_area(kmb_area& area, KTag& list, KTag& pm, const std::string& path,
                        uint32_t type, uint32_t kind, uint32_t board = 0) {
  area.strings = {"FUZZ", "", path};
  area.area_kind = kind;
  area.msgbase_type = type;
  area.board = board;
  area.msgno_list = &list;
  area.pm_list = &pm;
}

// Loads the header of message `msgno` of `area`, then the whole message, and
// dumps it.
template <class Area>
void load_and_dump(Area& area, uint32_t msgno) {
  KMsg m{};
  m.msgno = msgno;
  area.load_hdr(&m);
  kmsg_reset(m);
  m.msgno = msgno;
  area.load_msg(&m);
  area.dump_lines(&m);
  kmsg_reset(m);
}

// Loads each of the first 32 messages of `area` (listed in `list`): the
// first is saved back as loaded, the second's header rewritten, the third
// deleted; then each is dumped from a fresh record.
template <class Area>
void load_save_and_dump_first(Area& area, const KTag& list) {
  const uint32_t n = list.count() < 32 ? list.count() : 32;
  for (uint32_t p = 1; p <= n; ++p) {
    KMsg m{};
    m.msgno = list.at(p);
    if (area.load_msg(&m)) {
      if (p == 1) area.save_msg(KMSG_KEEP, &m);
      if (p == 2) area.save_hdr(KMSG_KEEP, &m);
      if (p == 3) area.del_msg(&m);
    }
    kmsg_reset(m);
    m.msgno = list.at(p);
    area.dump_lines(&m);
    kmsg_reset(m);
  }
}

// Gives `m` a copy of `text` (its old text freed) and saves it in `mode`.
template <class Area>
void save_with(Area& area, KMsg& m, const std::string& text, int mode) {
  kmsg_free_text(m.text);
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
  area.save_msg(mode, &m);
}

}  // namespace ktr_fuzz
