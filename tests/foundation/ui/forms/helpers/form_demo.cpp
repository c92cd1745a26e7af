// Runs a form of two fields on the real terminal and writes the texts it
// gave back (or that it was cancelled) into the file named by the argument.
// It follows the terminal's size, writing each size it takes to that name
// with ".sizes" added.
#include <cstdio>
#include <string>

#include "foundation/ui/input_form.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"
#include "tests/support/follow_terminal_size.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (!kvid.start(platform::ConsoleKind::kTerminal)) return 3;
  ktr_test::follow_terminal_size(std::string(argv[1]) + ".sizes");
  vid_clear(0x07);
  int32_t w = win_open(4, 10, 9, 50, 0, 0x1F, 0x1F, -1, -1);
  win_print(0, 0, 0x1F, "Name:");
  win_print(1, 0, 0x1F, "Node:");
  char name[5] = "";
  char node[20] = "2:240/1";
  kwindow owner(w);
  winput form(&owner);
  form.set_colors(0x1F, 0x1E, 0x70, ' ');
  form.add_field(1, 0, 6, 10, name, 5, winput::CASE_PROPER, winput::MODE_EMPTY);
  form.add_field(2, 1, 6, 12, node, 20, winput::CASE_NONE, winput::MODE_REPLACE);
  int32_t ok = form.run(0);
  win_close();
  kvid.stop();
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "ok=%d name=%s node=%s\n", ok, name, node);
    std::fclose(f);
  }
  return 0;
}
