/*
 * Binds the reader's packet actions to their QWK and SOUP functions; must run before those table
 * entries are called.
 */
#include "packets/packet_commands.h"

#include "packets/qwk_export.h"
#include "packets/qwk_import.h"
#include "packets/soup_export.h"
#include "packets/soup_import.h"
#include "reader/packet_entries.h"

void InstallPacketEntries() {
  PacketEntries& e = packet_entries();
  e.import_qwk = ImportQwkPacket;
  e.export_qwk = ExportQwkPacket;
  e.import_soup = ImportSoupPacket;
  e.export_soup = ExportSoupPacket;
}
