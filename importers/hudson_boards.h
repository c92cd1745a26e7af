// The boards of one Hudson message base as QuickBBS, RemoteAccess and
// SuperBBS describe them: a board-kind byte and a message-kinds byte per
// board, and CONFIG.BBS, the file QuickBBS and SuperBBS share (SuperBBS
// takes its origin line and, in version 1.16, its address numbers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/area_defs.h"
#include "foundation/util/ftn_addr.h"

class ImportRun;

struct ConfigBbs {
  static constexpr size_t kBoards = 200;
  static constexpr size_t kAddresses = 6;  // the main address and five more

  struct Board {
    std::string name;
    uint8_t kind = 0;       // board kind
    uint8_t msg_kinds = 0;  // message kinds
    uint8_t address = 0;    // address number, 0 the main address
    bool damaged = false;   // its name runs past its field
  };

  std::string path;
  std::array<ftn_addr, kAddresses> aka{};
  std::string origin;
  std::array<Board, kBoards> boards;

  // Address n: 0 the main address, 1 to 5 the others; none past them.
  ftn_addr address(size_t n) const { return n < kAddresses ? aka[n] : ftn_addr{}; }
};

// Reads CONFIG.BBS of `dir` into `out` (progress line and dependency).
// False when it does not open. A file shorter than its 9711 bytes is
// reported and what it lacks reads as empty; an origin line that runs past
// its field is reported and left empty; a board whose name runs past its
// field is reported once and marked damaged.
[[nodiscard]] bool ReadConfigBbs(ImportRun& run, const std::string& dir, ConfigBbs& out);

// A reset definition of one board: the kind by the board-kind byte (0
// local, 1 net, any other echo) with that kind's default attributes, and
// the message-kinds byte on top (1 sets private, 0 and 2 clear it, 3 sets
// read-only, other values change nothing).
AreaDef BoardArea(const ImportRun& run, uint8_t board_kind, uint8_t msg_kinds);
