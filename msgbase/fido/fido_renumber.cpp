// Renumbering a *.MSG area to 1..n.
//
// A tosser may be writing into the directory while we rename, so no rename
// ever replaces an existing file: a file that cannot be renamed stops the run
// where it is, with a report, and every number, link and mark is then made
// to follow the files as they really are.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/error_text.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "platform/file.h"

int FidoArea::renumber() {
  if (!data) return 1;
  save_lastread();
  scan();
  if (!msgno_list || msgno_list->count() == 0) return 1;

  const uint32_t count = msgno_list->count();
  const std::vector<uint32_t> old(msgno_list->entries(), msgno_list->entries() + count);
  // 1.msg keeps its number (a tosser's high-water mark); no other message
  // is given it, so that no tosser takes a message for its mark. Netmail
  // starts at 1 unless marks are on (see save_new).
  const bool keep_one_free = !is_net() || (wide && wide->highwater);
  const uint32_t start = (old[0] == 1 || !keep_one_free) ? 1 : 2;
  std::vector<uint32_t> now = old;  // the number each message's file really has

  // First the files, lowest first: every new number is at most the old one,
  // so a rename never needs a name that a later message still holds.
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t n = old[j], i = start + j;
    if (n == i) continue;
    std::string from = msg_path(n), to = msg_path(i);
    platform::path_info info;
    bool locked = platform::stat_path(from.c_str(), &info) == 0 && info.read_only;
    char status[128];
    std::snprintf(status, sizeof status, "%s: %u.MSG -> %u.MSG%s", "Renumbering", n, i,
                  locked ? " (locked)" : "");
    RenumberStatus(status);
    // Held deny-write while it moves, so a program of ours that is writing it
    // keeps it under its old name.
    if (locked) platform::set_read_only(from.c_str(), false);
    int fd = FidoTestOpen(from, platform::open_rdwr, platform::share_deny_write, false);
    int e = errno;
    bool moved = false;
    if (fd >= 0) {
      moved = platform::rename_noreplace(from.c_str(), to.c_str()) == 0;
      e = errno;
      platform::close_file(fd);
    }
    if (locked) platform::set_read_only(moved ? to.c_str() : from.c_str(), true);
    if (!moved) {
      errno = e;
      save_os_error();
      kmb_log("! The renumbering of " + echo_id() + " stopped: a message file could not be " +
              (fd >= 0 ? "renamed." : "opened."));
      kmb_log(": " + from + " -> " + to + ".");
      kmb_log(": " + os_error_text());
      std::snprintf(status, sizeof status, "Renumbering stopped: %u.MSG -> %u.MSG failed", n, i);
      RenumberStatus(status);
      break;
    }
    now[j] = i;
  }

  auto new_number = [&](uint32_t n) -> uint32_t {
    auto it = std::lower_bound(old.begin(), old.end(), n);
    return (it != old.end() && *it == n) ? now[size_t(it - old.begin())] : 0;
  };

  // Then the links, in every file: they name old numbers whether or not
  // their own file moved.
  const bool mark_in_first = !is_net() && old[0] == 1;
  for (uint32_t j = 0; j < count; ++j) {
    std::string path = msg_path(now[j]);
    platform::path_info info;
    if (platform::stat_path(path.c_str(), &info) != 0) continue;
    if (info.read_only) platform::set_read_only(path.c_str(), false);
    int fd = FidoTestOpen(path, platform::open_rdwr, platform::share_deny_write, false);
    if (fd >= 0) {
      uint8_t raw[FIDO_HDR_SIZE];
      if (platform::read_file(fd, raw, sizeof raw) == static_cast<int64_t>(sizeof raw)) {
        uint16_t reply = get_le16(raw + 184), next = get_le16(raw + 188);
        uint32_t new_reply = reply, new_next = next;
        if (j == 0 && mark_in_first) {
          // The high-water mark of 1.msg: the highest message at or below it
          // keeps it, so nothing is exported twice and nothing never.
          uint32_t mark = 0;
          for (uint32_t k = 0; k < count && old[k] <= reply; ++k) mark = now[k];
          new_reply = reply ? mark : 0;
        } else if (reply) {
          new_reply = new_number(reply);
        }
        if (next) new_next = new_number(next);
        if (new_reply != reply || new_next != next) {
          put_le16(raw + 184, static_cast<uint16_t>(new_reply));
          put_le16(raw + 188, static_cast<uint16_t>(new_next));
          if (platform::seek_file(fd, 0, SEEK_SET) != 0 ||
              platform::write_file(fd, raw, sizeof raw) != static_cast<int64_t>(sizeof raw)) {
            save_os_error();
            report("! The reply links of a Fido message file could not be updated.", path,
                   os_error_text());
          }
        }
      }
      platform::close_file(fd);
    }
    if (info.read_only) platform::set_read_only(path.c_str(), true);
  }

  if (pm_list)
    for (uint32_t p = 1; p <= pm_list->count(); ++p)
      pm_list->entries()[p - 1] = new_number(pm_list->entries()[p - 1]);
  if (lastread_msgno) lastread_msgno = new_number(lastread_msgno);
  std::copy(now.begin(), now.end(), msgno_list->entries());
  data->highwater_mark = read_highwater_mark();
  return 1;
}
