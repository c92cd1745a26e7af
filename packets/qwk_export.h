// The QWK export: the reply packets, one per configured BBS with waiting
// messages, of the unsent messages that the export list "ZODIVIR.LST"
// names in the areas of that BBS's conferences.
#pragma once

#include <cstdint>
#include <string>

struct ReaderMsg;
struct ExportXlat;

// Writes the reply packets into QWK->reply_path() and returns the number of
// messages exported. A BBS's packet is "<id>.MSG" (block 0 its id, then per
// message a header block and its text blocks, lines ended by 0xE3); a
// packet already there and not yet uploaded is added to, never cut. Only
// conferences that a packet has mapped (a number from the conference map
// file) take messages. The packet is written beside its place, synced and
// renamed in; only then are its messages marked sent. Unsent means unsent
// and not sent: a message that was exported and changed since goes out
// once. The export list loses the lines dealt with (exported, or naming a
// message that is gone or sent, or no QWK area) and keeps the rest for the
// next export. Nothing waiting: no packet is written.
int ExportQwkPacket();

// The options of a BBS that shape its messages (Qwk::kKludges ...), and
// whether the area is an e-mail or news area and has the plain-header
// setting on.
struct QwkReplyShape {
  uint32_t options = 0;
  bool internet_area = false;
  bool plain_header = false;
};

// The blocks of one message of a reply packet: its header block
// (conference `conf`, running number `running`) and its text blocks.
std::string BuildQwkReplyMessage(const ReaderMsg& msg, uint16_t conf, uint16_t running, const QwkReplyShape& shape,
                                 const ExportXlat& xlat);
