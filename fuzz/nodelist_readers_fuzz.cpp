// libFuzzer target: nodelist indexes of hostile bytes, of each of the four
// kinds, are opened, searched by name and address, walked both ways and
// stepped through push and pop. Nothing may crash, read out of bounds or
// loop, whatever the files hold.
//
// Input: one byte choosing the kind (0 FrontDoor, 1 user list, 2 own kind,
// 3 Version 7), then for each file of that kind (kFiles below, in order) a
// little-endian uint16 length and that many bytes (cut to what is left).
// fuzz-max-len: 40000
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/nodelist/frontdoor_reader.h"
#include "msgbase/nodelist/own_index_reader.h"
#include "msgbase/nodelist/user_list_reader.h"
#include "msgbase/nodelist/version7_reader.h"

namespace {

const std::vector<std::vector<const char*>> kFiles = {
    {"NODELIST.FDX", "USERLIST.FDX", "NODELIST.001", "FDNET.PVT", "FDPOINT.PVT", "FDNODE.FDA"},
    {"USERS.LST"},
    {"KESTNODE.KXA", "KESTNODE.KXN", "DEVUVUZU.DEV", "NODELIST.001"},
    {"NODEX.NDX", "SYSOP.NDX", "NODEX.DAT"},
};

std::string g_dir;

void setup() {
  char tmpl[] = "/tmp/ktr_nodelist_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
}

void walk(KNLst& r, bool forward) {
  if (!(forward ? r.first() : r.last())) return;
  for (int i = 0; i < 200 && (forward ? r.next() : r.previous()); ++i) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  if (size < 1) return 0;
  const size_t kind = data[0] % kFiles.size();
  size_t at = 1;
  for (const auto& entry : std::filesystem::directory_iterator(g_dir))
    std::filesystem::remove(entry.path());
  for (const char* name : kFiles[kind]) {
    size_t n = 0;
    if (at + 2 <= size) n = data[at] | (data[at + 1] << 8), at += 2;
    if (n > size - at) n = size - at;
    std::ofstream(g_dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(n));
    at += n;
  }
  std::unique_ptr<KNLst> r;
  switch (kind) {
    case 0: r = std::make_unique<KNLstFD>(); break;
    case 1: r = std::make_unique<KNLstFU>(); break;
    case 2: r = std::make_unique<KNLstKT>(); break;
    default: r = std::make_unique<KNLstV7>(); break;
  }
  r->set_nodelist_path(kind == 1 ? g_dir + "/USERS.LST" : g_dir);
  if (!r->open()) return 0;
  for (const char* name : {"John Doe", "J.Doe", "Zed", ""}) r->find_name(name);
  walk(*r, true);
  walk(*r, false);
  r->push_state();
  r->next();
  r->pop_state();
  for (ftn_addr a : {ftn_addr{1, 100, 1, 0}, ftn_addr{2, 240, 5000, 12}, ftn_addr{}}) r->find_address(a);
  walk(*r, true);
  walk(*r, false);
  r->index_name();
  r->nodelist_name();
  return 0;
}
