// The FidoNet form of an RFC Message-ID, for the MSGID and REPLY control
// lines of messages that came from the Internet.
#pragma once

#include <string>

// The complete control line: ^A, `kludge_name`, ": " and the value. An id
// that begins with "<MSGID_" (any case) carries an FTN MSGID: from its 8th
// character to the first '@' or its end, "=" and two hexadecimal digits
// give that byte and '_' a blank. Any other id is copied (in double quotes,
// each inner one doubled, when it holds a blank) and followed by " %08lx" of
// the zlib CRC-32 of the id's characters and then the echo id's characters
// upper-cased. Control characters (below 0x20, and 0x7F) never reach the
// line: an escape of one ("=0D", "=00", "=01") stays as its text, and one
// that stands in the id as it arrived is dropped (from the checksum too).
std::string MessageIdToMsgid(const char* id, const char* echoid, const char* kludge_name);
