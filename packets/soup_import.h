// The SOUP import: an unpacked SOUP packet (AREAS and one message file per
// newsgroup or mailbox in the configured SOUP import folder) read into the
// e-mail area, the newsgroups' areas, the mailing lists' areas or the
// fallback area.
#pragma once

#include <cstdint>
#include <string>

class Area;
struct ReaderMsg;

// Imports the packet in the SOUP import folder and returns the number of
// message files read. Each AREAS line names a file prefix (only a bare
// name of the import folder is taken: any other line is reported and
// passed over, its files untouched), an area name and a kind: mail ('b',
// 'm', 'u' with 'm' third) goes into the SOUP e-mail area, news ('B', 'u')
// into the area of the newsgroup's echo id, and what has no area into the
// fallback area with "AREA:<NAME>" as its first line. A message file goes
// only when each of its messages was saved; what was not (no area at all,
// a kind the import does not read, a failed save, a message too long,
// bytes that are no message) is first kept as a packet of its own
// (packets/kept_packet.h) and reported. AREAS goes at the end. Then the
// areas that got messages are appended to the SOUP toss log and, when
// messages were saved, the SOUP reply linker runs.
int ImportSoupPacket();

// One message of a message file (`text`: header lines, an empty line, the
// body; LF line ends) in the record `msg`, which is reset first: the names,
// subject and written time of its header, control lines of its header
// lines (and MSGID, REPLY, REPLYTO and REPLYADDR made of them), its body.
// `target` is the area the file's messages go into; `fallback` puts the
// line "AREA:<name>" first. Returns the id of the area the message belongs
// in: that of the mailing list its Sender names, else `target`'s.
uint32_t ConvertSoupMessage(const std::string& text, ReaderMsg& msg, const Area& target, const std::string& name,
                            bool fallback);

// The written time of an RFC-822 Date value, as seconds (0 when it gives
// none): "[Www, ]DD Mon YY[YY] HH:MM[:SS]", the zone not read; a year below
// 80 is 20xx, one below 1000 counts from 1900, a four-digit one stands.
uint32_t SoupDateToUnix(const char* value);
