// The last-read files of the single-area formats: one uint32 per user at a
// position the format gives (see driver_conventions.h).
#include <cerrno>
#include <cstdio>

#include "foundation/util/byte_order.h"
#include "foundation/util/kfile.h"
#include "msgbase/driver_conventions.h"
#include "platform/file.h"

uint32_t kmb_read_lastread(const std::string& path, uint64_t offset, const char* what) {
  kfile f;
  if (f.open(path.c_str(), platform::open_rdonly | platform::open_binary, kmb_settings.share_mode) < 0) {
    // No file yet is a base nobody has read; anything else is worth a line.
    if (f.status() != ENOENT) kmb_report_file_error(what, path, f.status());
    return 0;
  }
  uint8_t b[4] = {0, 0, 0, 0};
  if (f.lseek(int64_t(offset), SEEK_SET) < 0 || f.read(b, 4) != 4) return 0;
  return get_le32(b);
}

bool kmb_write_lastread(const std::string& path, uint64_t offset, uint32_t value,
                        const char* what, const char* write_what) {
  kfile f;
  if (f.open(path.c_str(), platform::open_rdwr | platform::open_creat | platform::open_binary,
             kmb_settings.share_mode) < 0) {
    kmb_report_file_error(what, path, f.status());
    return false;
  }
  uint8_t b[4];
  put_le32(b, value);
  if (f.lseek(int64_t(offset), SEEK_SET) < 0 || f.write(b, 4) != 4) {
    kmb_report_file_error(write_what, path, f.status());
    return false;
  }
  return true;
}
