// The names of the flag bits and modem-type bits of Version 7 nodelist
// entries, from which the index reader builds a node's flag text. The
// configuration names them (NODEFLAGNAME, NODEMODEMNAME); the compiled
// configuration image stores them with the configuration record.
#pragma once

#include <array>
#include <string>

struct NodeFlagNames {
  // Each at most 8 characters: a name and its comma.
  std::array<std::string, 16> flags{"Hub", "Host", "Region", "Zone", "CM,"};
  std::array<std::string, 8> modems{};
  bool operator==(const NodeFlagNames&) const = default;
};

// The names of this run.
inline NodeFlagNames NODE_FLAG_NAMES;
