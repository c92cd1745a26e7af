// What the message-base fuzz targets share: a scratch directory removed at
// exit, hooks that let a fatal report return and give up every retry at
// once (so a lock or open that cannot succeed ends the operation rather
// than the run), writing the input's pieces into files, and a save with a
// text of the target's choosing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/util/app_hooks.h"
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

// Gives `m` a copy of `text` (its old text freed) and saves it in `mode`.
template <class Area>
void save_with(Area& area, KMsg& m, const std::string& text, int mode) {
  kmsg_free_text(m.text);
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
  area.save_msg(mode, &m);
}

}  // namespace ktr_fuzz
