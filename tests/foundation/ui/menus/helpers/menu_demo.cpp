// Runs a menu bar with pull-downs on the real terminal and writes the tag
// that the run ended with, and how often the Help handler ran, into the file
// named by the first argument. It follows the terminal's size, writing each
// size it takes to that name with ".sizes" added.
#include <cstdio>
#include <string>

#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_builder.h"
#include "tests/support/follow_terminal_size.h"

namespace {
int g_help_calls = 0;
void help_handler() { ++g_help_calls; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (!kvid.start(platform::ConsoleKind::kTerminal)) return 3;
  ktr_test::follow_terminal_size(std::string(argv[1]) + ".sizes");
  vid_clear(0x07);
  KMnu m;
  m.set_border(5, 0x70);
  m.set_colors(0x70, 0x74, 0x78, 0x1F, 0x08);
  m.set_position(0, 0, 80, 1);
  m.set_item_flags(ITEM_CLOSES_TREE);
  m.begin(MENU_BAR);
  m.item(1, "F File ");
  m.set_border(0, 0x70);
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(11, "O Open ");
  m.item_flags(12, "S Save ", ITEM_CLOSES_TREE | ITEM_DISABLED);
  m.item(13, "X Exit ");
  m.end();
  m.item(2, "E Edit ");
  m.set_border(0, 0x70);
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(21, "C Copy ");
  m.item(22, "P Paste ");
  m.end();
  m.item_full(3, "H Help ", 0, help_handler, 0x3C00);
  m.end();
  int tag = m.start();
  kvid.stop();
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "tag=%d calls=%d\n", tag, g_help_calls);
    std::fclose(f);
  }
  return 0;
}
