/*
 * Holds the one table in a static, made on first use.
 */
#include "reader/packet_entries.h"

PacketEntries& packet_entries() {
  static PacketEntries entries;
  return entries;
}
