// Runs a pick list ("pick") or the file picker ("file <path>") on the real
// terminal and writes what was chosen into the file named by the second
// argument. It follows the terminal's size, writing each size it takes to
// that name with ".sizes" added.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/ui/file_picker.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/pick_list.h"
#include "tests/support/follow_terminal_size.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  if (!kvid.start(platform::ConsoleKind::kTerminal)) return 3;
  ktr_test::follow_terminal_size(std::string(argv[2]) + ".sizes");
  vid_clear(0x07);
  std::string out;
  if (mode == "pick") {
    char s[7][10] = {" ALPHA", " BRAVO", " CHARLIE", " DELTA", " ECHO", " FOXTROT", " GOLF"};
    char* list[8];
    for (int i = 0; i < 7; ++i) list[i] = s[i];
    list[7] = nullptr;
    pick_marking = 1;
    // Box columns 0-39 with a border: an interior of 38 columns.
    int32_t chosen = pick_string(3, 0, 8, 39, 0, 0x1F, 0x17, 0x70, list, 0, nullptr);
    pick_marking = 0;
    out = "index=" + std::to_string(chosen) + " marks=";
    for (int i = 0; i < 7; ++i) out.push_back(s[i][0] == '+' ? '+' : '.');
  } else if (mode == "file" && argc > 3) {
    auto before = std::filesystem::current_path();
    const char* got = pick_file(2, 0, 20, -1, 0, 0x1F, 0x17, 0x70, 1, argv[3], nullptr);
    out = got ? std::string("path=") + got : "none error=" + std::to_string(kwin.error);
    out += std::filesystem::current_path() == before ? " cwd=same" : " cwd=changed";
  }
  kvid.stop();
  if (FILE* f = std::fopen(argv[2], "w")) {
    std::fprintf(f, "%s\n", out.c_str());
    std::fclose(f);
  }
  return 0;
}
