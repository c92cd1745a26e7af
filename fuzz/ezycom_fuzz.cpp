// libFuzzer target: an Ezycom installation made of hostile bytes is
// started, a board of it scanned, opened, loaded, dumped and saved into.
// Nothing may crash, leak or read out of bounds.
//
// Input: one byte (bit 0: version 1.10; bit 1: a netmail area), a
// little-endian uint16 board number, four little-endian uint32 lengths (the
// board's header file, LASTCOMB.BBS, MSGCOUNT.BBS, USERS.BBS), then those
// files in that order (each cut to what is left); whatever remains is the
// board's text file.
// fuzz-max-len: 8192
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/util/byte_order.h"
#include "foundation/util/ktag.h"
#include "fuzz/driver_fuzz.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/ezycom/ezycom_area.h"

namespace {

std::string g_dir;

void setup() {
  g_dir = ktr_fuzz::start_driver_fuzzing("ezycom");
  kmb_settings.user_names = {"Sysop One", "Other Alias"};
  kmb_settings.max_msg_size = 65536;
  setenv("EZY", g_dir.c_str(), 1);
  unsetenv("TASK");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  if (size < 19) return 0;
  const bool v110 = data[0] & 1;
  const uint32_t board = get_le16(data + 1) % 1600;
  std::filesystem::remove_all(g_dir + "/msgbase");
  std::filesystem::remove_all(g_dir + "/userbase");
  std::filesystem::create_directories(g_dir + "/userbase");
  const std::string version = v110 ? "\x04" "1.10" : "\x04" "1.02";
  ktr_fuzz::put_file(g_dir + "/config.ezy", reinterpret_cast<const uint8_t*>(version.data()), version.size());
  EzyBoardFiles f = ezy_board_files(v110 ? 110 : 102, board);
  std::string area_dir = g_dir + "/msgbase/" + f.dir;
  for (char& c : area_dir) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::filesystem::create_directories(area_dir);
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string files[] = {area_dir + "/" + lower(f.header), g_dir + "/userbase/lastcomb.bbs",
                               g_dir + "/msgbase/msgcount.bbs", g_dir + "/userbase/users.bbs",
                               area_dir + "/" + lower(f.text)};
  size_t pos = 19;
  for (int i = 0; i < 5; ++i) {
    size_t n = i == 4 ? size - pos : std::min<size_t>(get_le32(data + 3 + 4 * i), size - pos);
    ktr_fuzz::put_file(files[i], data + pos, n);
    pos += n;
  }
  const std::string msgbase = g_dir + "/msgbase", userbase = g_dir + "/userbase";
  EzycomInit(msgbase.c_str(), userbase.c_str(), -1);
  EzycomArea area;
  KTag list, pm;
  ktr_fuzz::set_up_area(area, list, pm, std::to_string(board), MT_EZYCOM,
                        (data[0] & 2) ? AREA_NET : AREA_ECHO, board);
  area.scan_area_pm();
  area.open();
  ktr_fuzz::load_save_and_dump_first(area, list);
  KMsg fresh{};
  std::strcpy(fresh.to_name, "Sysop One");
  fresh.attr.word[0] = ATTR_UNS;
  fresh.text = kmsg_alloc_text(300);
  std::memset(fresh.text, 'x', 299);
  area.save_msg(KMSG_NEW, &fresh);
  kmsg_reset(fresh);
  area.lastread_index = list.count();
  if (area.refcount) area.close();
  EzycomExit();
  return 0;
}
