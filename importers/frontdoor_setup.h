// The FrontDoor setup file (SETUP.FD, or FD.SYS): the netmail directory and
// attributes, the Hudson base directory, the eleven own addresses and the
// origin lines. FrontDoor itself and the tossers of FrontDoor systems keep
// their folders or areas elsewhere and take these from here, so every
// importer of such a system reads the file through this one reader.
//
// Layout: the 5 bytes "JoHo" and a zero, 2 and 4 bytes not used, 5078
// skipped, the 4317-byte setup block, then the 2137-byte shared block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/ftn_addr.h"

class ImportRun;
struct AreaDef;

struct FrontDoorSetup {
  static constexpr size_t kAddresses = 11;
  static constexpr size_t kOrigins = 46;  // whole 61-byte lines in the setup block

  uint16_t netmail_attr = 0;  // 0x1 private, 0x2 crash, 0x80 kill/sent
  uint32_t netmail_flags = 0; // 0x20: the netmail folder is read-only
  std::string hudson_dir;
  std::string netmail_dir;
  std::array<ftn_addr, kAddresses> aka{};
  std::array<std::string, kOrigins> origins;

  // Table entry n (counted from 0); a zero address past the table.
  ftn_addr address(size_t n) const { return n < kAddresses ? aka[n] : ftn_addr{}; }
  // Origin line n (counted from 0); empty past the setup block.
  std::string origin(size_t n) const { return n < kOrigins ? origins[n] : std::string(); }
  // Sets or clears, on top of the definition's attributes, read-only by the
  // netmail flags and private, crash and kill/sent by the netmail
  // attributes.
  void apply_netmail_attributes(AreaDef& def) const;
  // The netmail folder as an area of the configured *.MSG type: the net
  // areas' default attributes with apply_netmail_attributes on top, the
  // netmail directory, "FrontDoor Netmail Area", the echo id "NETMAIL"
  // (none when the configuration makes echo ids up). No address.
  AreaDef netmail_area(const ImportRun& run) const;
};

// Reads the setup file of `dir`: SETUP.FD when it exists there, else FD.SYS
// (with the progress line and the dependency). True when it opened, began
// with the signature and was whole; `out` is then filled. A file that does
// not open is passed over silently, one without the signature is not used,
// and one cut short is reported through `run` and not used either (a path
// cut inside names another directory).
[[nodiscard]] bool ReadFrontDoorSetup(ImportRun& run, const std::string& dir, FrontDoorSetup& out);
