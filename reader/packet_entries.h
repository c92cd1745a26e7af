// The entries through which the area selection screen, its semaphores and
// the start-up option "-IMPORTSOUP" reach the offline packets. The packet
// imports and exports build their texts through writing's services, so
// they sit above the reader: they fill this table once at start-up
// (InstallPacketEntries, packets/packet_commands.h) and the reader calls
// through it. Tests put their own functions in its slots.
#pragma once

struct PacketEntries {
  // Each returns what its run did: the messages saved (QWK import), the
  // message files read (SOUP import) or the messages exported.
  int (*import_qwk)() = nullptr;
  int (*export_qwk)() = nullptr;
  int (*import_soup)() = nullptr;
  int (*export_soup)() = nullptr;
};

// The table of this run; empty slots mean the run is not available.
PacketEntries& packet_entries();

// Runs a slot of the table: its result, or -1 (nothing done) while it is
// empty.
inline int RunPacketEntry(int (*entry)()) { return entry ? entry() : -1; }
