// The packet runs the reader starts: start-up fills the reader's table of
// packet entries (reader/packet_entries.h) with the four imports and
// exports of this folder.
#pragma once

// Fills packet_entries() with ImportQwkPacket, ExportQwkPacket,
// ImportSoupPacket and ExportSoupPacket. Calling it again does no harm.
void InstallPacketEntries();
